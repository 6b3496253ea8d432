#include "stage_png.h"

#include <algorithm>

#include "png_file.h"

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
  return WritePngFile(path, stage, static_cast<int32_t>(width), static_cast<int32_t>(height),
                      error);
}
