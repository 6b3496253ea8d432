// The CRC-32 of a PNG chunk's type and data (the polynomial zlib and PNG share), computed at the
// speed of a library where the build has one: it covers every byte of a file up to the end of its
// image data, so it costs as much as a pass of the decoder would if done a byte at a time.
#pragma once

#include <cstddef>
#include <cstdint>

namespace hostsim {

uint32_t ChunkCrc32(const uint8_t* bytes, size_t size);

}  // namespace hostsim
