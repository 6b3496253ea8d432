// Bytes as hex text and back, for the files and documents the stand-in writes: the preference
// store's records and the movie document's "preferences". One spelling everywhere, upper-case
// digits; reading takes either case, so files written with lower-case digits still load.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace hostsim {

// "0A1B": two upper-case digits per byte.
std::string Hex(const std::vector<uint8_t>& bytes);

// The bytes of an even number of hex digits; false, with *bytes unspecified, for any other text.
bool FromHex(const std::string& text, std::vector<uint8_t>* bytes);

}  // namespace hostsim
