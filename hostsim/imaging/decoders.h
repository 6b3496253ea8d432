// The stand-in host's image decoders: PNG, GIF (first frame) and JPEG, from a file's bytes in
// memory to top-down rows of 8-bit RGBA. The reader jobs deliver these rows to the module's pixel
// receiver; MediaUtilities decodes media to learn its size. Every decoder refuses an absurd
// declared size before allocating, and answers an error code for a corrupt or truncated file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "host/abi.h"
#include "hostsim/core/host_codes.h"

namespace hostsim {

// The largest image the readers accept: no side over kMaxImageSide, at most kMaxImagePixels.
constexpr int64_t kMaxImageSide = 30000;
constexpr int64_t kMaxImagePixels = 100000000;

struct DecodedImage {
  int32_t width = 0;
  int32_t height = 0;
  // The image has an alpha channel or a transparent colour, so a reader offers RGBA first.
  bool hasAlpha = false;
  // width * height pixels of red, green, blue, alpha; rows top first. Opaque pixels have 255.
  std::vector<uint8_t> rgba;
};

// Whether a declared size is within the limits (positive sides included).
bool SizeAcceptable(int64_t width, int64_t height);

ResultCode DecodePng(const uint8_t* bytes, size_t size, DecodedImage* image);
// The first frame, placed on the logical screen at its offset and clipped to it; the screen
// outside the frame is transparent.
ResultCode DecodeGif(const uint8_t* bytes, size_t size, DecodedImage* image);
ResultCode DecodeJpeg(const uint8_t* bytes, size_t size, DecodedImage* image);
// Decodes with the decoder of a host format id (kPngFormatId, ...); kHostErrNotAnImage for others.
ResultCode DecodeImage(uint16_t formatId, const uint8_t* bytes, size_t size, DecodedImage* image);

}  // namespace hostsim
