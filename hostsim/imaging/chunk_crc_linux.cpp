// zlib is linked already for libspng; its CRC works on several bytes a step.
#include <zlib.h>

#include "hostsim/imaging/chunk_crc.h"

namespace hostsim {

uint32_t ChunkCrc32(const uint8_t* bytes, size_t size) {
  return static_cast<uint32_t>(crc32_z(crc32_z(0, nullptr, 0), bytes, size));
}

}  // namespace hostsim
