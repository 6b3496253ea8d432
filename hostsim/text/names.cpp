#include "hostsim/text/names.h"

#include <cctype>

namespace hostsim {

std::string Lower(std::string text) {
  for (char& c : text) {
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return text;
}

}  // namespace hostsim
