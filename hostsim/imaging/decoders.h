// The stand-in host's image decoders: PNG, GIF (first frame) and JPEG, from a file's bytes in
// memory to top-down rows of 8-bit pixels. DecodeRows is what the reader jobs use: the rows come
// in the format a reader delivers them (RGB for an opaque image, RGBA for one with alpha), written
// straight by the library into one buffer that the caller keeps from image to image. DecodeImage
// gives RGBA always, for callers that look at pixels (the renderer, tests). Every decoder refuses
// an absurd declared size, or one its file cannot hold, before allocating, and answers an error
// code for a corrupt or truncated file. The checks and rules they share are in image_checks.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "host/abi.h"
#include "hostsim/imaging/image_checks.h"

namespace hostsim {

// Bytes that grow as they are needed and keep their room from one use to the next (a file's
// bytes, an image's rows); never filled, so only what was written is there.
class ScratchBuffer {
 public:
  // Room for `bytes`, with the first `keep` bytes kept; false when memory is refused.
  bool Reserve(size_t bytes, size_t keep);
  uint8_t* data() { return data_.get(); }
  const uint8_t* data() const { return data_.get(); }
  size_t capacity() const { return capacity_; }

 private:
  std::unique_ptr<uint8_t[]> data_;
  size_t capacity_ = 0;
};

struct DecodedRows {
  int32_t width = 0;
  int32_t height = 0;
  // The image has an alpha channel or a transparent colour, so a reader offers RGBA first.
  bool hasAlpha = false;
  // Bytes per pixel of the rows: 4 (red, green, blue, alpha; opaque is 255) or 3 (no alpha).
  int32_t channels = 0;
  ScratchBuffer pixels;

  size_t rowBytes() const { return static_cast<size_t>(width) * static_cast<size_t>(channels); }
  const uint8_t* Row(int32_t y) const {
    return pixels.data() + static_cast<size_t>(y) * rowBytes();
  }
  // Makes room for rows 0..y with the rows before kept, growing by doubling, so a file that fails
  // early has not cost the whole image; false when memory is refused.
  bool MakeRoomForRow(int32_t y);
};

// Decodes with the decoder of a host format id (kPngFormatId, ...); kHostErrNotAnImage for
// others. With `alwaysRgba` the rows are RGBA whether or not the image has alpha.
ResultCode DecodeRows(uint16_t formatId, const uint8_t* bytes, size_t size, bool alwaysRgba,
                      DecodedRows* rows);

ResultCode DecodePngRows(const uint8_t* bytes, size_t size, bool alwaysRgba, DecodedRows* rows);
// The first frame, placed on the logical screen at its offset and clipped to it; the screen
// outside the frame is transparent.
ResultCode DecodeGifRows(const uint8_t* bytes, size_t size, bool alwaysRgba, DecodedRows* rows);
ResultCode DecodeJpegRows(const uint8_t* bytes, size_t size, bool alwaysRgba, DecodedRows* rows);

struct DecodedImage {
  int32_t width = 0;
  int32_t height = 0;
  bool hasAlpha = false;
  // width * height pixels of red, green, blue, alpha; rows top first. Opaque pixels have 255.
  std::vector<uint8_t> rgba;
};

// The whole image as RGBA; on failure `image` is empty.
ResultCode DecodeImage(uint16_t formatId, const uint8_t* bytes, size_t size, DecodedImage* image);

}  // namespace hostsim
