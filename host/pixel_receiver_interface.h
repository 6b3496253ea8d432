// The pixel receiver the module implements and hands a reader's DecodeInto: the reader describes
// the image, then delivers its rows into it.
#pragma once

#include "host/abi.h"
#include "host/module_ids.h"

// Pixel formats the readers offer.
constexpr int32_t PixelFormatRGB = 0;
constexpr int32_t PixelFormatRGBA = 1;

// The reader's description of the image it is about to deliver.
struct ImageDescription {
  int32_t height;
  int32_t width;
  int32_t reserved[3];
  uint32_t pixelFormat;
  int16_t bytesPerPixel;
};
static_assert(offsetof(ImageDescription, pixelFormat) == 20);
static_assert(offsetof(ImageDescription, bytesPerPixel) == 24);
static_assert(sizeof(ImageDescription) == 28);

struct PixelReceiverInterface;
struct PixelReceiverInterfaceOps {
  LM_OBJECT_OPS(PixelReceiverInterface);
  ResultCode(HOSTCALL* Slot3)(PixelReceiverInterface* self, UnreadArg a);
  ResultCode(HOSTCALL* Slot4)(PixelReceiverInterface* self, UnreadArg a);
  // Takes the first acceptable format of the list, writes it into list[0] and 0 into *out. The
  // list and *out are the reader's, borrowed for the call.
  ResultCode(HOSTCALL* ChoosePixelFormat)(PixelReceiverInterface* self, int32_t count,
                                          int32_t* formats, int32_t a, int32_t b, int32_t c,
                                          int32_t d, int32_t* out);
  // The description is the reader's, read during the call and not kept.
  ResultCode(HOSTCALL* BeginImage)(PixelReceiverInterface* self, const ImageDescription* image);
  // Delivers one row, top row (0) first. The pixels are the reader's, copied during the call.
  ResultCode(HOSTCALL* ReceiveRow)(PixelReceiverInterface* self, int32_t row,
                                   const uint8_t* pixels, UnreadArg a);
  ResultCode(HOSTCALL* Slot8)(PixelReceiverInterface* self);
};
LM_SLOT(PixelReceiverInterfaceOps, ChoosePixelFormat, 5);
LM_SLOT(PixelReceiverInterfaceOps, BeginImage, 6);
LM_SLOT(PixelReceiverInterfaceOps, ReceiveRow, 7);
LM_SLOT(PixelReceiverInterfaceOps, Slot8, 8);
struct PixelReceiverInterface {
  const PixelReceiverInterfaceOps* ops;
};
template <>
struct IidOf<PixelReceiverInterface> {
  static constexpr Guid value = kPixelReceiverInterfaceId;
};
