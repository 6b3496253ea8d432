// Large images from small files for the tests of what a drawing costs: a PNG of one bit a pixel,
// all black, takes a few kilobytes on disk for millions of pixels.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

namespace lmtest {

// The PNG of `width` by `height` black pixels, grey of one bit.
inline std::vector<uint8_t> BlackPng(uint32_t width, uint32_t height) {
  auto be32 = [](std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
  };
  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  auto chunk = [&](const char* type, const std::vector<uint8_t>& data) {
    be32(png, static_cast<uint32_t>(data.size()));
    const size_t start = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data.begin(), data.end());
    be32(png, static_cast<uint32_t>(crc32(0, png.data() + start, png.size() - start)));
  };
  std::vector<uint8_t> ihdr;
  be32(ihdr, width);
  be32(ihdr, height);
  ihdr.insert(ihdr.end(), {1, 0, 0, 0, 0});  // depth 1, grey, no interlace
  chunk("IHDR", ihdr);
  const std::vector<uint8_t> raw(static_cast<size_t>(height) * (1 + (width + 7) / 8), 0);
  uLongf size = compressBound(raw.size());
  std::vector<uint8_t> packed(size);
  compress2(packed.data(), &size, raw.data(), raw.size(), 9);
  packed.resize(size);
  chunk("IDAT", packed);
  chunk("IEND", {});
  return png;
}

inline void WriteBlackPng(const std::filesystem::path& path, uint32_t width, uint32_t height) {
  const std::vector<uint8_t> png = BlackPng(width, height);
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
}

}  // namespace lmtest
