#include "png_file.h"

#include <spng.h>

#include <cstdlib>
#include <memory>
#include <string_view>

#include "hostsim/files/replace_file.h"

bool WritePngFile(const std::string& path, const std::vector<uint8_t>& rgb, int32_t width,
                  int32_t height, std::string* error, hostsim::LinkAtPath link) {
  std::unique_ptr<spng_ctx, void (*)(spng_ctx*)> ctx(spng_ctx_new(SPNG_CTX_ENCODER), spng_ctx_free);
  if (!ctx) {
    *error = "no PNG encoder";
    return false;
  }
  spng_set_option(ctx.get(), SPNG_ENCODE_TO_BUFFER, 1);
  spng_ihdr ihdr{};
  ihdr.width = static_cast<uint32_t>(width);
  ihdr.height = static_cast<uint32_t>(height);
  ihdr.bit_depth = 8;
  ihdr.color_type = SPNG_COLOR_TYPE_TRUECOLOR;
  spng_set_ihdr(ctx.get(), &ihdr);
  if (int code = spng_encode_image(ctx.get(), rgb.data(), rgb.size(), SPNG_FMT_PNG,
                                   SPNG_ENCODE_FINALIZE)) {
    *error = std::string("PNG encoding failed: ") + spng_strerror(code);
    return false;
  }
  size_t size = 0;
  int code = 0;
  void* png = spng_get_png_buffer(ctx.get(), &size, &code);
  if (png == nullptr) {
    *error = std::string("PNG encoding failed: ") + spng_strerror(code);
    return false;
  }
  // Through the same safe replace as the movie document: a FIFO, a device or a folder named as the
  // picture is refused, not opened, and an interrupted run never leaves half a file.
  const bool written = hostsim::ReplaceFileContents(
      path, std::string_view(static_cast<const char*>(png), size), error, link);
  std::free(png);
  return written;
}
