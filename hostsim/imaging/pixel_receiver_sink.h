// The rows of a reader job's decode, handed to the module's pixel receiver as they are decoded:
// once the header is read the receiver chooses among the pixel formats offered for the image and
// hears its description, then each row as soon as it is final, top row first. The rows are
// decoded into one row buffer the reader keeps from image to image; only a frame that needs to
// be decoded whole (an interlaced one) takes room for the whole image.
#pragma once

#include <cstdint>

#include "host/pixel_receiver_interface.h"
#include "hostsim/imaging/decoders.h"

namespace hostsim {

// The room a reader keeps for the rows it decodes.
struct RowRooms {
  ScratchBuffer row;
  ScratchBuffer frame;
};

class PixelReceiverSink final : public RowSink {
 public:
  PixelReceiverSink(PixelReceiverInterface* receiver, RowRooms* rooms)
      : receiver_(receiver), rooms_(rooms) {}

  // Offers the formats for the image (RGBA then RGB with alpha, RGB alone without), checks that
  // the receiver chose one of them and describes the image in it. kHostErrNoMemory before the
  // receiver hears anything when there is no room for a row.
  ResultCode Begin(int32_t width, int32_t height, bool hasAlpha, int32_t* channels) override;
  uint8_t* RowRoom(int32_t y) override;
  uint8_t* FrameRoom() override;
  ResultCode TakeRow(int32_t y, const uint8_t* pixels) override;

  // The size of the image begun.
  int32_t width() const { return width_; }
  int32_t height() const { return height_; }

 private:
  PixelReceiverInterface* receiver_;
  RowRooms* rooms_;
  size_t rowBytes_ = 0;
  int32_t width_ = 0;
  int32_t height_ = 0;
};

}  // namespace hostsim
