// The decisions every image reader of the stand-in makes the same way whatever library decodes
// for it: the size limits, the bound that a file's size puts on the pixels it can declare, which
// images count as having alpha, and which pixel formats are offered for them (the readers' result
// codes are in core/host_codes.h).
// The decoders (decoders.h) call these around their library calls, so another back end reuses
// them and answers the same for the same file.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/abi.h"
#include "hostsim/core/host_codes.h"

namespace hostsim {

// The largest image the readers accept: no side over kMaxImageSide, at most kMaxImagePixels.
constexpr int64_t kMaxImageSide = 30000;
constexpr int64_t kMaxImagePixels = 100000000;

// Whether a declared size is within the limits (positive sides included).
bool SizeAcceptable(int64_t width, int64_t height);
// 0 for an acceptable size; kHostErrCorruptImage for a side that is not positive,
// kHostErrImageTooLarge beyond the limits.
ResultCode SizeCode(int64_t width, int64_t height);

// Whether a file of `fileSize` bytes can hold the pixels it declares, by the most its format's
// compression can expand, with a wide margin; a file that cannot is refused as corrupt before
// anything of the image's size is allocated, so a few bytes never cost hundreds of megabytes.
//   PNG: the filtered rows (one filter byte and the packed samples per row) against deflate's
//   limit of 1032 bytes out per byte in; allowed up to 1100 per byte of the file, plus 64 KiB.
bool PngDataCanFit(int64_t width, int64_t height, int bitsPerPixel, size_t fileSize);
//   GIF: the image as delivered, the logical screen, against LZW's limit: a code of at least
//   12 bits once the table is full gives at most 4096 pixels, under 2731 pixels per byte; allowed
//   up to 4096 pixels per byte of the file, plus 64 Ki pixels.
bool GifDataCanFit(int64_t width, int64_t height, size_t fileSize);
//   JPEG (Huffman coded): every 8 x 8 block of the image costs at least one bit of the first
//   scan; allowed up to 16 blocks per byte of the file, plus 4096 blocks. Arithmetic coding can
//   spend less than a bit on a block, so it is not bounded here.
bool JpegDataCanFit(int64_t width, int64_t height, size_t fileSize);

// The alpha rules: which images a reader offers RGBA for.
//   PNG: a colour type with alpha, or a tRNS chunk.
bool PngHasAlpha(bool colourTypeHasAlpha, bool hasTransparencyChunk);
//   GIF: a transparent colour index, or a first frame that leaves part of the screen uncovered.
bool GifHasAlpha(bool hasTransparentIndex, bool frameCoversScreen);
//   JPEG never has alpha.

// The pixel formats a reader offers, in its order of preference: RGBA then RGB for an image with
// alpha, RGB alone otherwise. Writes them into `formats` (room for 2) and gives their count.
int32_t OfferedPixelFormats(bool hasAlpha, int32_t formats[2]);

}  // namespace hostsim
