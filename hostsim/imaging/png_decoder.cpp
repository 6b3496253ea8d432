// PNG through libspng: rows decoded one by one straight into their place, in RGB8 or RGBA8 as the
// image is delivered; an interlaced image is decoded whole, since its passes fill every row.
#include <memory>

#include <spng.h>

#include "hostsim/core/host_codes.h"
#include "hostsim/imaging/decoders.h"
#include "hostsim/imaging/formats.h"
#include "hostsim/imaging/image_structure.h"

namespace hostsim {
namespace {

struct SpngFree {
  void operator()(spng_ctx* ctx) const { spng_ctx_free(ctx); }
};

int SamplesPerPixel(uint8_t colourType) {
  switch (colourType) {
    case SPNG_COLOR_TYPE_TRUECOLOR: return 3;
    case SPNG_COLOR_TYPE_GRAYSCALE_ALPHA: return 2;
    case SPNG_COLOR_TYPE_TRUECOLOR_ALPHA: return 4;
    default: return 1;  // greyscale and indexed
  }
}

}  // namespace

ResultCode DecodePngRows(const uint8_t* bytes, size_t size, bool alwaysRgba, DecodedRows* rows) {
  rows->width = rows->height = rows->channels = 0;
  rows->hasAlpha = false;
  if (bytes == nullptr || IdentifyFormat(bytes, size) != kPngFormatId) return kHostErrNotAnImage;
  // The damage the library would let through (a failing CRC in the last image data chunk) is
  // refused by the rules both back ends share.
  ImageStructure structure;
  if (ResultCode code = ReadPngStructure(bytes, size, &structure)) return code;
  std::unique_ptr<spng_ctx, SpngFree> ctx(spng_ctx_new(0));
  if (!ctx) return kHostErrCorruptImage;
  // Ancillary chunks are not needed to learn pixels; keep a hostile file from making the
  // decoder hold large ones.
  spng_set_chunk_limits(ctx.get(), 1u << 20, 1u << 24);
  if (spng_set_png_buffer(ctx.get(), bytes, size) != 0) return kHostErrCorruptImage;

  spng_ihdr ihdr{};
  if (spng_get_ihdr(ctx.get(), &ihdr) != 0) return kHostErrCorruptImage;
  if (ResultCode code = SizeCode(ihdr.width, ihdr.height)) return code;
  if (!PngDataCanFit(ihdr.width, ihdr.height, SamplesPerPixel(ihdr.color_type) * ihdr.bit_depth,
                     size)) {
    return kHostErrCorruptImage;
  }

  spng_trns trns{};
  const bool alpha = PngHasAlpha(ihdr.color_type == SPNG_COLOR_TYPE_GRAYSCALE_ALPHA ||
                                     ihdr.color_type == SPNG_COLOR_TYPE_TRUECOLOR_ALPHA,
                                 spng_get_trns(ctx.get(), &trns) == 0);
  const int channels = alpha || alwaysRgba ? 4 : 3;
  const int format = channels == 4 ? SPNG_FMT_RGBA8 : SPNG_FMT_RGB8;
  // A tRNS colour becomes alpha 0; an opaque image decoded to RGBA has alpha 255 everywhere.
  const int flags = channels == 4 ? SPNG_DECODE_TRNS : 0;
  size_t needed = 0;
  if (spng_decoded_image_size(ctx.get(), format, &needed) != 0) return kHostErrCorruptImage;
  if (needed != static_cast<size_t>(ihdr.width) * ihdr.height * channels) {
    return kHostErrCorruptImage;
  }
  rows->width = static_cast<int32_t>(ihdr.width);
  rows->height = static_cast<int32_t>(ihdr.height);
  rows->channels = channels;
  rows->hasAlpha = alpha;

  if (ihdr.interlace_method != SPNG_INTERLACE_NONE) {
    if (!rows->pixels.Reserve(needed, 0)) return kHostErrNoMemory;
    if (spng_decode_image(ctx.get(), rows->pixels.data(), needed, format, flags) != 0) {
      return kHostErrCorruptImage;
    }
    return kOk;
  }
  if (spng_decode_image(ctx.get(), nullptr, 0, format, flags | SPNG_DECODE_PROGRESSIVE) != 0) {
    return kHostErrCorruptImage;
  }
  const size_t rowBytes = rows->rowBytes();
  for (int32_t y = 0; y < rows->height; ++y) {
    if (!rows->MakeRoomForRow(y)) return kHostErrNoMemory;
    const int error = spng_decode_row(ctx.get(), rows->pixels.data() + y * rowBytes, rowBytes);
    // The last row answers "end of image"; any other answer, or the end before the last row,
    // is damage.
    if (error != (y + 1 == rows->height ? SPNG_EOI : 0)) return kHostErrCorruptImage;
  }
  return kOk;
}

}  // namespace hostsim
