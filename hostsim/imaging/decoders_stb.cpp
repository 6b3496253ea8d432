// The decoders on stb_image, for the Windows build, behind the same DecodeRows interface as
// png_decoder.cpp, gif_decoder.cpp and jpeg_decoder.cpp. What a file's members, alpha flags and
// messages come out as is decided by image_structure.cpp, with the shared rules of
// image_checks.h, before stb sees the bytes; the sink hears of the image then, as with the other
// back end. stb decodes the whole image into its own buffer, whose rows are then passed on one by
// one in the form the other back end gives: in the channels the sink wants, and a GIF's screen
// outside its first frame and its transparent colour read 0, 0, 0, 0.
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

// Tells the sink what the structure says, before stb decodes.
ResultCode BeginRows(const ImageStructure& structure, RowSink* sink, int32_t* channels) {
  return sink->Begin(static_cast<int32_t>(structure.width), static_cast<int32_t>(structure.height),
                     structure.hasAlpha, channels);
}

// Copies `count` RGBA pixels into pixels of `channels` bytes.
void StoreRgba(const stbi_uc* rgba, size_t count, int32_t channels, uint8_t* out) {
  if (channels == 4) {
    std::memcpy(out, rgba, count * 4);
    return;
  }
  for (size_t i = 0; i < count; ++i) std::memcpy(out + i * 3, rgba + i * 4, 3);
}

ResultCode DecodeWhole(const uint8_t* bytes, size_t size, const ImageStructure& structure,
                       RowSink* sink) {
  int32_t channels = 0;
  if (ResultCode code = BeginRows(structure, sink, &channels)) return code;
  StbPixels rgba = DecodeRgba(bytes, size, structure.width, structure.height);
  if (!rgba) return kHostErrCorruptImage;
  const size_t width = static_cast<size_t>(structure.width);
  for (int32_t y = 0; y < structure.height; ++y) {
    uint8_t* row = sink->RowRoom(y);
    if (row == nullptr) return kHostErrNoMemory;
    StoreRgba(rgba.get() + static_cast<size_t>(y) * width * 4, width, channels, row);
    if (ResultCode code = sink->TakeRow(y, row)) return code;
  }
  return kOk;
}

void Put16(std::vector<uint8_t>& bytes, size_t at, int64_t value) {
  bytes[at] = static_cast<uint8_t>(value & 0xFF);
  bytes[at + 1] = static_cast<uint8_t>((value >> 8) & 0xFF);
}

}  // namespace

ResultCode DecodePngToSink(const uint8_t* bytes, size_t size, RowSink* sink) {
  ImageStructure structure;
  if (ResultCode code = ReadPngStructure(bytes, size, &structure)) return code;
  return DecodeWhole(bytes, size, structure, sink);
}

ResultCode DecodeJpegToSink(const uint8_t* bytes, size_t size, RowSink* sink) {
  ImageStructure structure;
  if (ResultCode code = ReadJpegStructure(bytes, size, &structure)) return code;
  return DecodeWhole(bytes, size, structure, sink);
}

ResultCode DecodeGifToSink(const uint8_t* bytes, size_t size, RowSink* sink) {
  ImageStructure structure;
  if (ResultCode code = ReadGifStructure(bytes, size, &structure)) return code;
  int32_t channels = 0;
  if (ResultCode code = BeginRows(structure, sink, &channels)) return code;
  std::vector<uint8_t> frameOnly(bytes, bytes + size);
  Put16(frameOnly, 6, structure.frameWidth);
  Put16(frameOnly, 8, structure.frameHeight);
  Put16(frameOnly, structure.frameDescriptorAt + 1, 0);
  Put16(frameOnly, structure.frameDescriptorAt + 3, 0);
  StbPixels frame =
      DecodeRgba(frameOnly.data(), frameOnly.size(), structure.frameWidth, structure.frameHeight);
  if (!frame) return kHostErrCorruptImage;

  // The screen starts fully transparent; the frame is clipped to it. An opaque image is one
  // whose frame covers the screen without a transparent colour, so every pixel is written.
  const size_t pixelBytes = static_cast<size_t>(channels);
  const size_t rowBytes = static_cast<size_t>(structure.width) * pixelBytes;
  for (int64_t y = 0; y < structure.height; ++y) {
    uint8_t* out = sink->RowRoom(static_cast<int32_t>(y));
    if (out == nullptr) return kHostErrNoMemory;
    std::memset(out, 0, rowBytes);
    const int64_t row = y - structure.frameTop;
    if (row >= 0 && row < structure.frameHeight) {
      for (int64_t column = 0; column < structure.frameWidth; ++column) {
        const int64_t x = structure.frameLeft + column;
        if (x >= structure.width) break;
        const stbi_uc* from = frame.get() + (row * structure.frameWidth + column) * 4;
        if (from[3] == 0) continue;  // the transparent colour stays 0, 0, 0, 0
        std::memcpy(out + static_cast<size_t>(x) * pixelBytes, from, pixelBytes);
      }
    }
    if (ResultCode code = sink->TakeRow(static_cast<int32_t>(y), out)) return code;
  }
  return kOk;
}

}  // namespace hostsim
