#include "render.h"

#include <spng.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "hostsim/imaging/decoders.h"

using namespace hostsim;

namespace {

struct Placed {
  int32_t left = 0;
  int32_t top = 0;
  DecodedImage image;
};

}  // namespace

bool RenderFrame(const MovieModel& movie, const std::string& path, std::string* error) {
  std::vector<Placed> sprites;
  int32_t width = 640;
  int32_t height = 480;
  auto frame = movie.frames.find(movie.frame);
  if (frame != movie.frames.end()) {
    for (const auto& [channel, cell] : frame->second.sprites) {
      if (!cell.Occupied()) continue;
      const MemberData* member = movie.Member(cell.member);
      const MediaRecord* media = member ? movie.media->Get(member->media) : nullptr;
      if (media == nullptr || media->bytes.empty()) continue;
      Placed placed;
      if (DecodeImage(media->formatId, media->bytes.data(), media->bytes.size(), &placed.image)) {
        continue;
      }
      const HostPoint reg = member->regPoint.value_or(HostPoint{0, 0});
      placed.left = cell.loc.h - reg.h;
      placed.top = cell.loc.v - reg.v;
      width = std::max<int32_t>(width, placed.left + placed.image.width);
      height = std::max<int32_t>(height, placed.top + placed.image.height);
      sprites.push_back(std::move(placed));
    }
  }
  if (width > 8192 || height > 8192) {
    *error = "the frame's sprites reach beyond an 8192-pixel stage";
    return false;
  }
  std::vector<uint8_t> stage(static_cast<size_t>(width) * height * 3, 255);
  for (const Placed& p : sprites) {
    for (int32_t y = 0; y < p.image.height; ++y) {
      const int32_t sy = p.top + y;
      if (sy < 0 || sy >= height) continue;
      for (int32_t x = 0; x < p.image.width; ++x) {
        const int32_t sx = p.left + x;
        if (sx < 0 || sx >= width) continue;
        const uint8_t* src = &p.image.rgba[(static_cast<size_t>(y) * p.image.width + x) * 4];
        uint8_t* dst = &stage[(static_cast<size_t>(sy) * width + sx) * 3];
        const int alpha = src[3];
        for (int c = 0; c < 3; ++c) dst[c] = static_cast<uint8_t>((src[c] * alpha + dst[c] * (255 - alpha)) / 255);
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
  if (out != nullptr && std::fclose(out) != 0) *error = "cannot close " + path;
  std::free(png);
  if (!written) {
    *error = "cannot write " + path;
    return false;
  }
  return true;
}
