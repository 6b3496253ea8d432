// The stand-in host's image formats: names, 16-bit ids, and identification by magic bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace hostsim {

constexpr uint16_t kPngFormatId = 0x0A01;
constexpr uint16_t kGifFormatId = 0x0A02;
constexpr uint16_t kJpegFormatId = 0x0A03;

// The id of a format name ("kQonCfFormat_PNG", ...), 0 when unknown.
uint16_t FormatIdFromName(const std::string& name);
// The id of the format the bytes begin with, 0 when none is recognised.
uint16_t IdentifyFormat(const uint8_t* bytes, size_t size);
// "png", "gif", "jpeg" or "unknown".
const char* FormatName(uint16_t formatId);

}  // namespace hostsim
