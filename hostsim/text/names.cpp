/*
 * Case folding goes byte by byte through tolower, so the C locale in force decides which bytes
 * change.
 */
#include "hostsim/text/names.h"

#include <cctype>

namespace hostsim {

std::string Lower(std::string text) {
  for (char& c : text) {
    // tolower is undefined for negative char values, hence the unsigned cast.
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return text;
}

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

}  // namespace hostsim
