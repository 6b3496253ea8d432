#include "png_file.h"

#include <spng.h>

#include <cstdlib>
#include <memory>

bool EncodePng(const std::vector<uint8_t>& pixels, int32_t width, int32_t height, bool alpha,
               PngCompression compression, std::string* png, std::string* error) {
  std::unique_ptr<spng_ctx, void (*)(spng_ctx*)> ctx(spng_ctx_new(SPNG_CTX_ENCODER), spng_ctx_free);
  if (!ctx) {
    *error = "no PNG encoder";
    return false;
  }
  spng_set_option(ctx.get(), SPNG_ENCODE_TO_BUFFER, 1);
  if (compression == PngCompression::kSmallest) {
    spng_set_option(ctx.get(), SPNG_IMG_COMPRESSION_LEVEL, 9);
    spng_set_option(ctx.get(), SPNG_FILTER_CHOICE, SPNG_FILTER_CHOICE_NONE);
  }
  spng_ihdr ihdr{};
  ihdr.width = static_cast<uint32_t>(width);
  ihdr.height = static_cast<uint32_t>(height);
  ihdr.bit_depth = 8;
  ihdr.color_type = alpha ? SPNG_COLOR_TYPE_TRUECOLOR_ALPHA : SPNG_COLOR_TYPE_TRUECOLOR;
  spng_set_ihdr(ctx.get(), &ihdr);
  if (int code = spng_encode_image(ctx.get(), pixels.data(), pixels.size(), SPNG_FMT_PNG,
                                   SPNG_ENCODE_FINALIZE)) {
    *error = std::string("PNG encoding failed: ") + spng_strerror(code);
    return false;
  }
  size_t size = 0;
  int code = 0;
  void* encoded = spng_get_png_buffer(ctx.get(), &size, &code);
  if (encoded == nullptr) {
    *error = std::string("PNG encoding failed: ") + spng_strerror(code);
    return false;
  }
  png->assign(static_cast<const char*>(encoded), size);
  std::free(encoded);
  return true;
}
