// The decoders on stb_image, for the Windows build, behind the same DecodeRows interface as
// png_decoder.cpp, gif_decoder.cpp and jpeg_decoder.cpp. What a file's members, alpha flags and
// messages come out as is decided by image_structure.cpp, with the shared rules of
// image_checks.h, before stb sees the bytes; stb only delivers the pixels, which are then put in
// the same form as the other back end's: RGB for an opaque image, RGBA for one with alpha, and
// a GIF's screen outside its first frame and its transparent colour read 0, 0, 0, 0.
//
// stb refuses a GIF frame that does not lie within the screen, which the format allows (the
// frame is clipped). So stb decodes the frame alone, from a copy whose screen is the frame and
// whose frame sits at 0, 0, and the frame is then placed on the screen here.
#include <climits>
#include <cstring>
#include <memory>
#include <vector>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_GIF
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#define STBI_MAX_DIMENSIONS 30000
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#endif
#include <stb/stb_image.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

#include "hostsim/imaging/decoders.h"
#include "hostsim/imaging/image_structure.h"

namespace hostsim {
namespace {

struct StbFree {
  void operator()(stbi_uc* pixels) const { stbi_image_free(pixels); }
};
using StbPixels = std::unique_ptr<stbi_uc, StbFree>;

// RGBA of exactly the size the structure declared; none for anything else, which is damage stb
// did not report.
StbPixels DecodeRgba(const uint8_t* bytes, size_t size, int64_t width, int64_t height) {
  if (size > static_cast<size_t>(INT_MAX)) return nullptr;
  int decodedWidth = 0;
  int decodedHeight = 0;
  int channels = 0;
  StbPixels pixels(stbi_load_from_memory(bytes, static_cast<int>(size), &decodedWidth,
                                         &decodedHeight, &channels, 4));
  if (!pixels || decodedWidth != width || decodedHeight != height) return nullptr;
  return pixels;
}

void ClearRows(DecodedRows* rows) {
  rows->width = rows->height = rows->channels = 0;
  rows->hasAlpha = false;
}

// Takes the size and alpha flag from the structure and makes room for the rows.
ResultCode StartRows(const ImageStructure& structure, bool alwaysRgba, DecodedRows* rows) {
  rows->width = static_cast<int32_t>(structure.width);
  rows->height = static_cast<int32_t>(structure.height);
  rows->hasAlpha = structure.hasAlpha;
  rows->channels = structure.hasAlpha || alwaysRgba ? 4 : 3;
  if (!rows->pixels.Reserve(rows->rowBytes() * static_cast<size_t>(rows->height), 0)) {
    ClearRows(rows);
    return kHostErrNoMemory;
  }
  return kOk;
}

// Copies RGBA pixels into the rows in their channel count.
void StoreRgba(const stbi_uc* rgba, DecodedRows* rows) {
  const size_t count = static_cast<size_t>(rows->width) * static_cast<size_t>(rows->height);
  uint8_t* out = rows->pixels.data();
  if (rows->channels == 4) {
    std::memcpy(out, rgba, count * 4);
    return;
  }
  for (size_t i = 0; i < count; ++i) std::memcpy(out + i * 3, rgba + i * 4, 3);
}

ResultCode DecodeWhole(const uint8_t* bytes, size_t size, const ImageStructure& structure,
                       bool alwaysRgba, DecodedRows* rows) {
  StbPixels rgba = DecodeRgba(bytes, size, structure.width, structure.height);
  if (!rgba) return kHostErrCorruptImage;
  if (ResultCode code = StartRows(structure, alwaysRgba, rows)) return code;
  StoreRgba(rgba.get(), rows);
  return kOk;
}

void Put16(std::vector<uint8_t>& bytes, size_t at, int64_t value) {
  bytes[at] = static_cast<uint8_t>(value & 0xFF);
  bytes[at + 1] = static_cast<uint8_t>((value >> 8) & 0xFF);
}

}  // namespace

ResultCode DecodePngRows(const uint8_t* bytes, size_t size, bool alwaysRgba, DecodedRows* rows) {
  ClearRows(rows);
  ImageStructure structure;
  if (ResultCode code = ReadPngStructure(bytes, size, &structure)) return code;
  const ResultCode code = DecodeWhole(bytes, size, structure, alwaysRgba, rows);
  if (code != kOk) ClearRows(rows);
  return code;
}

ResultCode DecodeJpegRows(const uint8_t* bytes, size_t size, bool alwaysRgba, DecodedRows* rows) {
  ClearRows(rows);
  ImageStructure structure;
  if (ResultCode code = ReadJpegStructure(bytes, size, &structure)) return code;
  const ResultCode code = DecodeWhole(bytes, size, structure, alwaysRgba, rows);
  if (code != kOk) ClearRows(rows);
  return code;
}

ResultCode DecodeGifRows(const uint8_t* bytes, size_t size, bool alwaysRgba, DecodedRows* rows) {
  ClearRows(rows);
  ImageStructure structure;
  if (ResultCode code = ReadGifStructure(bytes, size, &structure)) return code;
  std::vector<uint8_t> frameOnly(bytes, bytes + size);
  Put16(frameOnly, 6, structure.frameWidth);
  Put16(frameOnly, 8, structure.frameHeight);
  Put16(frameOnly, structure.frameDescriptorAt + 1, 0);
  Put16(frameOnly, structure.frameDescriptorAt + 3, 0);
  StbPixels frame =
      DecodeRgba(frameOnly.data(), frameOnly.size(), structure.frameWidth, structure.frameHeight);
  if (!frame) return kHostErrCorruptImage;
  if (ResultCode code = StartRows(structure, alwaysRgba, rows)) return code;

  // The screen starts fully transparent; the frame is clipped to it. An opaque image is one
  // whose frame covers the screen without a transparent colour, so every pixel is written.
  const size_t channels = static_cast<size_t>(rows->channels);
  std::memset(rows->pixels.data(), 0, rows->rowBytes() * static_cast<size_t>(rows->height));
  for (int64_t row = 0; row < structure.frameHeight; ++row) {
    const int64_t y = structure.frameTop + row;
    if (y >= structure.height) break;
    for (int64_t column = 0; column < structure.frameWidth; ++column) {
      const int64_t x = structure.frameLeft + column;
      if (x >= structure.width) break;
      const stbi_uc* from = frame.get() + (row * structure.frameWidth + column) * 4;
      if (from[3] == 0) continue;  // the transparent colour stays 0, 0, 0, 0
      std::memcpy(rows->pixels.data() + (y * structure.width + x) * channels, from, channels);
    }
  }
  return kOk;
}

}  // namespace hostsim
