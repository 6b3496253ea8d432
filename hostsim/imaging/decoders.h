// The stand-in host's image decoders: PNG, GIF (first frame) and JPEG, from a file's bytes in
// memory to top-down rows of 8-bit pixels. Each decoder hands its rows to a RowSink as it decodes
// them: it tells the sink the image's size and whether it has alpha as soon as the header shows
// them, then passes each row on as soon as it is final. The reader jobs' sink drives the module's
// pixel receiver with them; DecodeRows collects them into one buffer that the caller keeps from
// image to image; DecodeImage gives RGBA always, for callers that look at pixels (the renderer,
// tests). Every decoder refuses an absurd declared size, or one its file cannot hold, before the
// sink hears of the image, and answers an error code for a corrupt or truncated file, which may
// come after some rows were passed on when the damage lies inside the image data. The checks and
// rules they share are in image_checks.h.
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

// What a decoder writes an image's rows into and passes them on to.
class RowSink {
 public:
  // Once, before any row, with what the header says: the image's size and whether it has alpha.
  // Sets `channels` to the bytes per pixel the rows are wanted in: 4 (red, green, blue, alpha;
  // opaque is 255) or 3 (no alpha; an image with alpha loses it). A nonzero answer ends the decode
  // with that code.
  virtual ResultCode Begin(int32_t width, int32_t height, bool hasAlpha, int32_t* channels) = 0;
  // Room for row `y`, one row of the chosen channels; nullptr when memory is refused.
  virtual uint8_t* RowRoom(int32_t y) = 0;
  // Room for every row at once, top first, for a frame whose rows are final only when all of it
  // is decoded (an interlaced one); nullptr when memory is refused.
  virtual uint8_t* FrameRoom() = 0;
  // Row `y` is final at `pixels`; rows come once each, top first. A nonzero answer ends the decode
  // with that code.
  virtual ResultCode TakeRow(int32_t y, const uint8_t* pixels) = 0;

 protected:
  ~RowSink() = default;
};

// Decodes with the decoder of a host format id (kPngFormatId, ...) into `sink`;
// kHostErrNotAnImage for others, before the sink hears anything.
ResultCode DecodeToSink(uint16_t formatId, const uint8_t* bytes, size_t size, RowSink* sink);
ResultCode DecodePngToSink(const uint8_t* bytes, size_t size, RowSink* sink);
// The first frame, placed on the logical screen at its offset and clipped to it; the screen
// outside the frame is transparent.
ResultCode DecodeGifToSink(const uint8_t* bytes, size_t size, RowSink* sink);
ResultCode DecodeJpegToSink(const uint8_t* bytes, size_t size, RowSink* sink);

// The whole image into `rows`, in RGB for an opaque image and RGBA for one with alpha, or RGBA
// always with `alwaysRgba`.
ResultCode DecodeRows(uint16_t formatId, const uint8_t* bytes, size_t size, bool alwaysRgba,
                      DecodedRows* rows);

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
