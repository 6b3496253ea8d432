#include "stage_png.h"

#include <spng.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

bool WriteStagePng(const std::vector<PlacedImage>& images, const std::string& path,
                   std::string* error) {
  int64_t width = 640;
  int64_t height = 480;
  for (const PlacedImage& p : images) {
    width = std::max<int64_t>(width, int64_t{p.left} + p.width);
    height = std::max<int64_t>(height, int64_t{p.top} + p.height);
  }
  if (width > 8192 || height > 8192) {
    *error = "the frame's sprites reach beyond an 8192-pixel stage";
    return false;
  }
  std::vector<uint8_t> stage(static_cast<size_t>(width * height * 3), 255);
  auto plot = [&](int64_t x, int64_t y, const uint8_t* rgba) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    uint8_t* dst = &stage[static_cast<size_t>((y * width + x) * 3)];
    const int alpha = rgba[3];
    for (int c = 0; c < 3; ++c)
      dst[c] = static_cast<uint8_t>((rgba[c] * alpha + dst[c] * (255 - alpha)) / 255);
  };
  static const uint8_t kOutline[4] = {160, 160, 160, 255};
  for (const PlacedImage& p : images) {
    if (p.image.rgba.empty()) {
      for (int32_t x = 0; x < p.width; ++x) {
        plot(int64_t{p.left} + x, p.top, kOutline);
        plot(int64_t{p.left} + x, int64_t{p.top} + p.height - 1, kOutline);
      }
      for (int32_t y = 0; y < p.height; ++y) {
        plot(p.left, int64_t{p.top} + y, kOutline);
        plot(int64_t{p.left} + p.width - 1, int64_t{p.top} + y, kOutline);
      }
      continue;
    }
    for (int32_t y = 0; y < p.image.height; ++y) {
      for (int32_t x = 0; x < p.image.width; ++x) {
        plot(int64_t{p.left} + x, int64_t{p.top} + y,
             &p.image.rgba[(static_cast<size_t>(y) * p.image.width + x) * 4]);
      }
    }
  }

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
  if (int code = spng_encode_image(ctx.get(), stage.data(), stage.size(), SPNG_FMT_PNG,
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
  std::FILE* out = std::fopen(path.c_str(), "wb");
  const bool written = out != nullptr && std::fwrite(png, 1, size, out) == size;
  const bool closed = out != nullptr && std::fclose(out) == 0;
  std::free(png);
  if (!written || !closed) {
    *error = "cannot write " + path;
    return false;
  }
  return true;
}
