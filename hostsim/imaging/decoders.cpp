#include "hostsim/imaging/decoders.h"

#include <cstring>
#include <new>

#include "hostsim/imaging/formats.h"

namespace hostsim {

bool ScratchBuffer::Reserve(size_t bytes, size_t keep) {
  if (bytes <= capacity_) return true;
  std::unique_ptr<uint8_t[]> grown(new (std::nothrow) uint8_t[bytes]);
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
  size_t room = 2 * pixels.capacity();
  if (room < (size_t{1} << 20)) room = size_t{1} << 20;
  if (room > whole) room = whole;
  if (room < needed) room = needed;
  return pixels.Reserve(room, static_cast<size_t>(y) * row);
}

ResultCode DecodeRows(uint16_t formatId, const uint8_t* bytes, size_t size, bool alwaysRgba,
                      DecodedRows* rows) {
  switch (formatId) {
    case kPngFormatId: return DecodePngRows(bytes, size, alwaysRgba, rows);
    case kGifFormatId: return DecodeGifRows(bytes, size, alwaysRgba, rows);
    case kJpegFormatId: return DecodeJpegRows(bytes, size, alwaysRgba, rows);
    default: return kHostErrNotAnImage;
  }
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
