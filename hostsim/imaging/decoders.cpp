/*
 * Chooses a decoder by format id and gathers the rows it emits into one growing buffer.
 * DecodeImage calls DecodeRows, which wraps the caller's rows in a RowCollector and passes that to
 * DecodeToSink; the decoder then calls back into the collector for the size and for room. Begin
 * must come before any room is asked for, since row offsets and the growth cap use the width,
 * height and channels it stores.
 */
#include "hostsim/imaging/decoders.h"

#include <cstring>
#include <new>

#include "hostsim/imaging/formats.h"

namespace hostsim {

bool ScratchBuffer::Reserve(size_t bytes, size_t keep) {
  if (bytes <= capacity_) return true;
  std::unique_ptr<uint8_t[]> grown(new (std::nothrow) uint8_t[bytes]);
  // The old buffer and capacity are still in place here, so a refusal loses nothing.
  if (!grown) return false;
  const size_t kept = keep < capacity_ ? keep : capacity_;
  if (kept > 0) std::memcpy(grown.get(), data_.get(), kept);
  data_ = std::move(grown);
  capacity_ = bytes;
  return true;
}

bool DecodedRows::MakeRoomForRow(int32_t y) {
  const size_t row = rowBytes();
  const size_t needed = (static_cast<size_t>(y) + 1) * row;
  if (needed <= pixels.capacity()) return true;
  // Doubling from a megabyte keeps the copies few and the first allocation small.
  const size_t whole = static_cast<size_t>(height) * row;
  // At 1000 x 1000 RGBA a row is 4000 bytes: row 0 gets 1048576 bytes, row 262 needs 1052000 and
  // doubles that, and row 524 doubles again but is capped at the whole 4000000. Growth moves the
  // buffer, so pointers to earlier rows go stale.
  size_t room = 2 * pixels.capacity();
  if (room < (size_t{1} << 20)) room = size_t{1} << 20;
  if (room > whole) room = whole;
  if (room < needed) room = needed;
  return pixels.Reserve(room, static_cast<size_t>(y) * row);
}

namespace {

// Keeps every row in `rows`, each written by the decoder straight into its place.
class RowCollector final : public RowSink {
 public:
  RowCollector(bool alwaysRgba, DecodedRows* rows) : alwaysRgba_(alwaysRgba), rows_(rows) {}

  ResultCode Begin(int32_t width, int32_t height, bool hasAlpha, int32_t* channels) override {
    rows_->width = width;
    rows_->height = height;
    rows_->hasAlpha = hasAlpha;
    rows_->channels = hasAlpha || alwaysRgba_ ? 4 : 3;
    *channels = rows_->channels;
    return kOk;
  }
  uint8_t* RowRoom(int32_t y) override {
    if (!rows_->MakeRoomForRow(y)) return nullptr;
    return rows_->pixels.data() + static_cast<size_t>(y) * rows_->rowBytes();
  }
  uint8_t* FrameRoom() override {
    // Asking for the last row reserves the whole image in one step.
    return rows_->MakeRoomForRow(rows_->height - 1) ? rows_->pixels.data() : nullptr;
  }
  // Every row was written into the room given out above, which is its place.
  ResultCode TakeRow(int32_t, const uint8_t*) override { return kOk; }

 private:
  bool alwaysRgba_;
  DecodedRows* rows_;
};

}  // namespace

ResultCode DecodeToSink(uint16_t formatId, const uint8_t* bytes, size_t size, RowSink* sink) {
  switch (formatId) {
    case kPngFormatId: return DecodePngToSink(bytes, size, sink);
    case kGifFormatId: return DecodeGifToSink(bytes, size, sink);
    case kJpegFormatId: return DecodeJpegToSink(bytes, size, sink);
    default: return kHostErrNotAnImage;
  }
}

ResultCode DecodeRows(uint16_t formatId, const uint8_t* bytes, size_t size, bool alwaysRgba,
                      DecodedRows* rows) {
  // The pixel buffer keeps its capacity, so a next image that fits allocates nothing.
  rows->width = rows->height = rows->channels = 0;
  rows->hasAlpha = false;
  RowCollector collector(alwaysRgba, rows);
  return DecodeToSink(formatId, bytes, size, &collector);
}

ResultCode DecodeImage(uint16_t formatId, const uint8_t* bytes, size_t size, DecodedImage* image) {
  *image = DecodedImage{};
  DecodedRows rows;
  if (ResultCode code = DecodeRows(formatId, bytes, size, true, &rows)) return code;
  image->width = rows.width;
  image->height = rows.height;
  image->hasAlpha = rows.hasAlpha;
  image->rgba.assign(rows.pixels.data(), rows.pixels.data() + rows.rowBytes() * rows.height);
  return kOk;
}

}  // namespace hostsim
