/*
 * Plain arithmetic and flag tests, with no state, that turn declared dimensions, file size and
 * transparency facts into a result code, a yes or no, or a format list.
 */
#include "hostsim/imaging/image_checks.h"

#include "host/pixel_receiver_interface.h"

namespace hostsim {

bool SizeAcceptable(int64_t width, int64_t height) {
  // The sides are tested first, so the product is at most 900,000,000 and cannot overflow; 30000
  // by 4000 passes them but fails the pixel limit.
  return width > 0 && height > 0 && width <= kMaxImageSide && height <= kMaxImageSide &&
         width * height <= kMaxImagePixels;
}

ResultCode SizeCode(int64_t width, int64_t height) {
  if (width <= 0 || height <= 0) return kHostErrCorruptImage;
  return SizeAcceptable(width, height) ? kOk : kHostErrImageTooLarge;
}

// The sizes reaching these checks are within SizeAcceptable, so every product fits 64 bits.

bool PngDataCanFit(int64_t width, int64_t height, int bitsPerPixel, size_t fileSize) {
  // A partly filled byte counts whole: 10 pixels of 1 bit take 2 bytes, 3 with the filter byte.
  const int64_t rowBytes = 1 + (width * bitsPerPixel + 7) / 8;
  return rowBytes * height <= 1100 * static_cast<int64_t>(fileSize) + (int64_t{64} << 10);
}

bool GifDataCanFit(int64_t width, int64_t height, size_t fileSize) {
  return width * height <= 4096 * static_cast<int64_t>(fileSize) + (int64_t{64} << 10);
}

bool JpegDataCanFit(int64_t width, int64_t height, size_t fileSize) {
  // Partial blocks count whole: 17 by 9 pixels make 3 * 2 = 6.
  const int64_t blocks = ((width + 7) / 8) * ((height + 7) / 8);
  return blocks <= 16 * static_cast<int64_t>(fileSize) + 4096;
}

bool PngHasAlpha(bool colourTypeHasAlpha, bool hasTransparencyChunk) {
  return colourTypeHasAlpha || hasTransparencyChunk;
}

bool GifHasAlpha(bool hasTransparentIndex, bool frameCoversScreen) {
  return hasTransparentIndex || !frameCoversScreen;
}

int32_t OfferedPixelFormats(bool hasAlpha, int32_t formats[2]) {
  if (!hasAlpha) {
    formats[0] = PixelFormatRGB;
    return 1;
  }
  formats[0] = PixelFormatRGBA;
  formats[1] = PixelFormatRGB;
  return 2;
}

}  // namespace hostsim
