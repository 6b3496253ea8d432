// PNG through libspng: rows decoded one by one, each passed on as soon as it is decoded, in RGB8 or
// RGBA8 as the sink wants them (libspng drops the alpha itself for RGB8, the very bytes RGBA8 has
// before its alpha); an interlaced image is decoded whole first, since its passes fill every row.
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

ResultCode DecodePngToSink(const uint8_t* bytes, size_t size, RowSink* sink) {
  if (bytes == nullptr || IdentifyFormat(bytes, size) != kPngFormatId) return kHostErrNotAnImage;
  // The damage the library would let through (a failing CRC in the last image data chunk) is
  // refused by the rules both back ends share. The library checks the CRC of every other image
  // data chunk as it reaches the next one, so those are not read twice.
  ImageStructure structure;
  if (ResultCode code =
          ReadPngStructure(bytes, size, &structure, PngDataCrc::kLastChunkOnly)) {
    return code;
  }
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

  // Asking for tRNS reads every chunk before the image data, so a broken one is refused here,
  // before the sink hears of the image.
  spng_trns trns{};
  const int trnsAnswer = spng_get_trns(ctx.get(), &trns);
  if (trnsAnswer != 0 && trnsAnswer != SPNG_ECHUNKAVAIL) return kHostErrCorruptImage;
  const bool alpha = PngHasAlpha(ihdr.color_type == SPNG_COLOR_TYPE_GRAYSCALE_ALPHA ||
                                     ihdr.color_type == SPNG_COLOR_TYPE_TRUECOLOR_ALPHA,
                                 trnsAnswer == 0);
  const int32_t width = static_cast<int32_t>(ihdr.width);
  const int32_t height = static_cast<int32_t>(ihdr.height);
  int32_t channels = 0;
  if (ResultCode code = sink->Begin(width, height, alpha, &channels)) return code;
  const int format = channels == 4 ? SPNG_FMT_RGBA8 : SPNG_FMT_RGB8;
  // A tRNS colour becomes alpha 0; an opaque image decoded to RGBA has alpha 255 everywhere.
  const int flags = channels == 4 ? SPNG_DECODE_TRNS : 0;
  size_t needed = 0;
  if (spng_decoded_image_size(ctx.get(), format, &needed) != 0) return kHostErrCorruptImage;
  const size_t rowBytes = static_cast<size_t>(width) * static_cast<size_t>(channels);
  if (needed != rowBytes * static_cast<size_t>(height)) return kHostErrCorruptImage;

  if (ihdr.interlace_method != SPNG_INTERLACE_NONE) {
    uint8_t* frame = sink->FrameRoom();
    if (frame == nullptr) return kHostErrNoMemory;
    if (spng_decode_image(ctx.get(), frame, needed, format, flags) != 0) {
      return kHostErrCorruptImage;
    }
    for (int32_t y = 0; y < height; ++y) {
      if (ResultCode code = sink->TakeRow(y, frame + static_cast<size_t>(y) * rowBytes)) {
        return code;
      }
    }
    return kOk;
  }
  if (spng_decode_image(ctx.get(), nullptr, 0, format, flags | SPNG_DECODE_PROGRESSIVE) != 0) {
    return kHostErrCorruptImage;
  }
  for (int32_t y = 0; y < height; ++y) {
    uint8_t* row = sink->RowRoom(y);
    if (row == nullptr) return kHostErrNoMemory;
    const int error = spng_decode_row(ctx.get(), row, rowBytes);
    // The last row answers "end of image"; any other answer, or the end before the last row,
    // is damage.
    if (error != (y + 1 == height ? SPNG_EOI : 0)) return kHostErrCorruptImage;
    if (ResultCode code = sink->TakeRow(y, row)) return code;
  }
  return kOk;
}

}  // namespace hostsim
