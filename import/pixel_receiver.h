// The receiving end of the host's image readers: turns the delivered rows into a bottom-up
// device-independent bitmap in movable global memory and records the image's size and whether it
// has alpha. The import run owns and frees the bitmap block.
#pragma once

#include "host/plugin_abi.h"

struct ImporterInstance;

// Takes the first acceptable format of the reader's list (RGB always, RGBA only with the
// "32-Bit with Alpha" option), writes it into formats[0] and 0 into *out.
ResultCode ChoosePixelFormat(ImporterInstance* instance, int32_t count, int32_t* formats,
                             int32_t* out);
// Sets up the bitmap block for the described image.
ResultCode BeginImage(ImporterInstance* instance, const ImageDescription* image);
// Stores one row, in order of arrival from the top of the image down.
ResultCode ReceiveRow(ImporterInstance* instance, int32_t row, const uint8_t* pixels);
// Frees the bitmap block the instance holds, if any, and forgets where rows would go, so that no
// row can reach the freed memory.
void FreeBitmapBlock(ImporterInstance* instance);

// The pixel kind that marks an agreed format.
constexpr uint16_t kPixelKindAgreed = 3;
// Alpha values from here up count as opaque.
constexpr uint8_t kOpaqueAlpha = 250;
