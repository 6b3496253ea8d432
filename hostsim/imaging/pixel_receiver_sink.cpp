/*
 * Carries decoded rows to the receiver through its ops table. Begin must succeed first, as it
 * reserves the row and sets the sizes FrameRoom multiplies; the decoder then fills a buffer and
 * passes each row to TakeRow, which forwards the pointer and returns the receiver's answer.
 */
#include "hostsim/imaging/pixel_receiver_sink.h"

#include "hostsim/core/host_codes.h"
#include "hostsim/imaging/image_checks.h"

namespace hostsim {

ResultCode PixelReceiverSink::Begin(int32_t width, int32_t height, bool hasAlpha,
                                    int32_t* channels) {
  *channels = 0;
  // Room for the widest row the receiver can choose, before it is asked anything.
  if (!rooms_->row.Reserve(static_cast<size_t>(width) * 4, 0)) return kHostErrNoMemory;
  const PixelReceiverInterfaceOps* ops = receiver_->ops;
  int32_t offered[2] = {};
  const int32_t offeredCount = OfferedPixelFormats(hasAlpha, offered);
  // The receiver overwrites offered[0], so the check below needs this copy.
  const int32_t original[2] = {offered[0], offered[1]};
  int32_t chosenOut = 0;
  if (ResultCode code =
          ops->ChoosePixelFormat(receiver_, offeredCount, offered, 0, 0, 0, 0, &chosenOut)) {
    return code;
  }
  // The receiver names its choice in the list's first entry; it must be one that was offered.
  const int32_t chosen = offered[0];
  // The second entry counts only when two formats were offered.
  if (chosen != original[0] && !(offeredCount == 2 && chosen == original[1])) {
    return kHostErrBadArgument;
  }

  ImageDescription description{};
  description.height = height;
  description.width = width;
  description.pixelFormat = static_cast<uint32_t>(chosen);
  description.bytesPerPixel = chosen == PixelFormatRGBA ? 4 : 3;
  if (ResultCode code = ops->BeginImage(receiver_, &description)) return code;
  *channels = description.bytesPerPixel;
  // A 100 pixel wide row takes 300 bytes as RGB and 400 as RGBA, within the width * 4 reserved
  // above.
  rowBytes_ = static_cast<size_t>(width) * static_cast<size_t>(*channels);
  width_ = width;
  height_ = height;
  return kOk;
}

// Every y gets the same buffer, so a row must be taken before the next is decoded.
uint8_t* PixelReceiverSink::RowRoom(int32_t) { return rooms_->row.data(); }

uint8_t* PixelReceiverSink::FrameRoom() {
  if (!rooms_->frame.Reserve(rowBytes_ * static_cast<size_t>(height_), 0)) return nullptr;
  return rooms_->frame.data();
}

ResultCode PixelReceiverSink::TakeRow(int32_t y, const uint8_t* pixels) {
  return receiver_->ops->ReceiveRow(receiver_, y, pixels, 0);
}

}  // namespace hostsim
