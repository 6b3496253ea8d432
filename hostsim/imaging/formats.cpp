/*
 * Matches exact, case-sensitive names and leading bytes to the same 16-bit ids, with 0 for no
 * match, and turns ids back into short lowercase names.
 */
#include "hostsim/imaging/formats.h"

#include <cstring>

namespace hostsim {

uint16_t FormatIdFromName(const std::string& name) {
  if (name == "kQonCfFormat_PNG") return kPngFormatId;
  if (name == "kQonCfFormat_GIF") return kGifFormatId;
  if (name == "kQonCfFormat_JPEG") return kJpegFormatId;
  return 0;
}

uint16_t IdentifyFormat(const uint8_t* bytes, size_t size) {
  static const uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  // Each size test comes before the comparison it guards, so input shorter than a signature, even
  // empty, falls through to 0.
  if (size >= 8 && std::memcmp(bytes, kPng, 8) == 0) return kPngFormatId;
  if (size >= 6 && (std::memcmp(bytes, "GIF87a", 6) == 0 || std::memcmp(bytes, "GIF89a", 6) == 0))
    return kGifFormatId;
  if (size >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF) return kJpegFormatId;
  return 0;
}

const char* FormatName(uint16_t formatId) {
  switch (formatId) {
    case kPngFormatId: return "png";
    case kGifFormatId: return "gif";
    case kJpegFormatId: return "jpeg";
    default: return "unknown";
  }
}

}  // namespace hostsim
