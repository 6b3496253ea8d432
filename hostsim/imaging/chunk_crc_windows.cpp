// The Windows build links no zlib, so the CRC is computed here, eight bytes a step from eight
// tables (each table the step of one more zero byte), which takes the loop's dependency on the
// previous byte out of seven of every eight lookups.
#include <array>

#include "hostsim/imaging/chunk_crc.h"

namespace hostsim {
namespace {

using CrcTables = std::array<std::array<uint32_t, 256>, 8>;

CrcTables MakeTables() {
  CrcTables tables{};
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    tables[0][n] = c;
  }
  for (uint32_t n = 0; n < 256; ++n) {
    for (size_t t = 1; t < 8; ++t) {
      const uint32_t previous = tables[t - 1][n];
      tables[t][n] = tables[0][previous & 0xFF] ^ (previous >> 8);
    }
  }
  return tables;
}

uint32_t LittleEndian32(const uint8_t* p) {
  return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}

}  // namespace

uint32_t ChunkCrc32(const uint8_t* bytes, size_t size) {
  static const CrcTables kTables = MakeTables();
  uint32_t crc = 0xFFFFFFFFu;
  size_t i = 0;
  for (; i + 8 <= size; i += 8) {
    const uint32_t low = LittleEndian32(bytes + i) ^ crc;
    const uint32_t high = LittleEndian32(bytes + i + 4);
    crc = kTables[7][low & 0xFF] ^ kTables[6][(low >> 8) & 0xFF] ^
          kTables[5][(low >> 16) & 0xFF] ^ kTables[4][low >> 24] ^ kTables[3][high & 0xFF] ^
          kTables[2][(high >> 8) & 0xFF] ^ kTables[1][(high >> 16) & 0xFF] ^ kTables[0][high >> 24];
  }
  for (; i < size; ++i) crc = kTables[0][(crc ^ bytes[i]) & 0xFF] ^ (crc >> 8);
  return crc ^ 0xFFFFFFFFu;
}

}  // namespace hostsim
