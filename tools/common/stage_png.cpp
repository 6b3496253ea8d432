/*
 * Paints a list of placed images over a white RGB buffer and hands the buffer to the PNG writer.
 * WriteStagePng calls DrawStage, which has StageSize settle the dimensions, fills the buffer and
 * then walks the list in order through Canvas. Canvas borrows the picture, so its size and buffer
 * must be set before anything is drawn. When the size is refused, no buffer is made and no file
 * written.
 */
#include "stage_png.h"

#include <algorithm>

#include "png_file.h"

namespace {

constexpr int64_t kMinWidth = 640;
constexpr int64_t kMinHeight = 480;
constexpr int64_t kMaxSide = 8192;

constexpr uint8_t kOutline[4] = {160, 160, 160, 255};

// Integer mix, rounded down: a source of 200 at alpha 128 over 255 gives (200 * 128 + 255 * 127) /
// 255 = 227. At alpha 0 the stage pixel stays as it was.
void Blend(uint8_t* dst, const uint8_t* rgba) {
  const int alpha = rgba[3];
  if (alpha == 255) {
    dst[0] = rgba[0];
    dst[1] = rgba[1];
    dst[2] = rgba[2];
    return;
  }
  for (int c = 0; c < 3; ++c)
    dst[c] = static_cast<uint8_t>((rgba[c] * alpha + dst[c] * (255 - alpha)) / 255);
}

// The part of the span [start, start + length) that lies in [0, limit), as [*first, *last).
// False when none does.
bool Clip(int64_t start, int64_t length, int64_t limit, int64_t* first, int64_t* last) {
  *first = std::max<int64_t>(start, 0);
  *last = std::min<int64_t>(start + length, limit);
  // Start -10, length 30 and limit 640 give [0, 20). Start 700 gives first 700 and last 640, hence
  // false, as does a length of zero.
  return *first < *last;
}

class Canvas {
 public:
  explicit Canvas(StagePicture* picture) : p_(picture) {}

  // A row of pixels from x0 to x1 (exclusive) at y, clipped.
  void Row(int64_t y, int64_t x0, int64_t x1) {
    int64_t first = 0;
    int64_t last = 0;
    if (y < 0 || y >= p_->height || !Clip(x0, x1 - x0, p_->width, &first, &last)) return;
    for (int64_t x = first; x < last; ++x) Blend(At(x, y), kOutline);
  }
  // A column of pixels from y0 to y1 (exclusive) at x, clipped.
  void Column(int64_t x, int64_t y0, int64_t y1) {
    int64_t first = 0;
    int64_t last = 0;
    if (x < 0 || x >= p_->width || !Clip(y0, y1 - y0, p_->height, &first, &last)) return;
    for (int64_t y = first; y < last; ++y) Blend(At(x, y), kOutline);
  }

  void Outline(const PlacedImage& p) {
    const int64_t right = p.left + p.width;
    const int64_t bottom = p.top + p.height;
    // The far edges are exclusive, so the last row and column lie one pixel inside them. Corners
    // are painted twice, which an opaque colour does not show.
    Row(p.top, p.left, right);
    Row(bottom - 1, p.left, right);
    Column(p.left, p.top, bottom);
    Column(right - 1, p.top, bottom);
  }

  // Only the image's pixels that fall on the stage are visited.
  void Image(const PlacedImage& p) {
    const hostsim::DecodedImage& image = *p.image;
    int64_t x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    if (!Clip(p.left, image.width, p_->width, &x0, &x1) ||
        !Clip(p.top, image.height, p_->height, &y0, &y1)) {
      return;
    }
    for (int64_t y = y0; y < y1; ++y) {
      // The source offset follows the clipping: with left at -10, x0 is 0 and reading begins at
      // the image's column 10.
      const uint8_t* src =
          &image.rgba[(static_cast<size_t>(y - p.top) * static_cast<size_t>(image.width) +
                       static_cast<size_t>(x0 - p.left)) * 4];
      uint8_t* dst = At(x0, y);
      for (int64_t x = x0; x < x1; ++x, src += 4, dst += 3) Blend(dst, src);
    }
  }

 private:
  uint8_t* At(int64_t x, int64_t y) {
    return &p_->rgb[static_cast<size_t>(y * p_->width + x) * 3];
  }
  StagePicture* p_;
};

// Image() indexes rgba from the width and height alone, so a buffer of another size is turned away
// here and falls back to the outline.
bool HasPixels(const PlacedImage& p) {
  return p.image != nullptr && p.image->width > 0 && p.image->height > 0 &&
         p.image->rgba.size() ==
             static_cast<size_t>(p.image->width) * static_cast<size_t>(p.image->height) * 4;
}

}  // namespace

bool StageSize(const std::vector<PlacedImage>& images, int32_t* width, int32_t* height,
               std::string* error) {
  int64_t w = kMinWidth;
  int64_t h = kMinHeight;
  for (const PlacedImage& p : images) {
    // Only right and bottom edges enlarge the stage: left -50 with width 700 needs 650, and the 50
    // columns before zero are cut.
    w = std::max<int64_t>(w, p.left + p.width);
    h = std::max<int64_t>(h, p.top + p.height);
  }
  // Tested in 64 bits, before the values are narrowed to 32.
  if (w > kMaxSide || h > kMaxSide) {
    *error = "the frame's sprites reach beyond an 8192-pixel stage";
    return false;
  }
  *width = static_cast<int32_t>(w);
  *height = static_cast<int32_t>(h);
  return true;
}

bool DrawStage(const std::vector<PlacedImage>& images, StagePicture* picture,
               std::string* error) {
  if (!StageSize(images, &picture->width, &picture->height, error)) return false;
  picture->rgb.assign(static_cast<size_t>(picture->width) * picture->height * 3, 255);
  Canvas canvas(picture);
  for (const PlacedImage& p : images) {
    if (HasPixels(p)) {
      canvas.Image(p);
    } else if (p.width > 0 && p.height > 0) {
      canvas.Outline(p);
    }
  }
  return true;
}

bool WriteStagePng(const std::vector<PlacedImage>& images, const std::string& path,
                   std::string* error, hostsim::LinkRule link) {
  StagePicture picture;
  if (!DrawStage(images, &picture, error)) return false;
  return WritePngFile(path, picture.rgb, picture.width, picture.height, error, link);
}
