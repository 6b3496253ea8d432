/*
 * Finds a code's table entry and formats codes as text.
 */
#include "hostsim/core/host_codes.h"

#include <cstdio>

namespace hostsim {

const HostCode* FindHostCode(ResultCode code) {
  for (const HostCode& entry : kHostCodes) {
    if (entry.code == code) return &entry;
  }
  return nullptr;
}

std::string ResultText(ResultCode code) {
  char text[16];
  // The unsigned cast makes a negative code print as eight digits; ten characters and the NUL fit
  // in text.
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(static_cast<uint32_t>(code)));
  return text;
}

}  // namespace hostsim
