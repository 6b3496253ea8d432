#include "render.h"

#include "../common/stage_png.h"

using namespace hostsim;

bool RenderFrame(const MovieModel& movie, const std::string& path, std::string* error) {
  std::vector<PlacedImage> sprites;
  auto frame = movie.frames.find(movie.frame);
  if (frame != movie.frames.end()) {
    for (const auto& [channel, cell] : frame->second.sprites) {
      if (!cell.Occupied()) continue;
      const MemberData* member = movie.Member(cell.member);
      const MediaRecord* media = member ? movie.media->Get(member->media) : nullptr;
      if (media == nullptr || media->bytes.empty()) continue;
      PlacedImage placed;
      if (DecodeImage(media->formatId, media->bytes.data(), media->bytes.size(), &placed.image)) {
        continue;
      }
      const HostPoint reg = member->regPoint.value_or(HostPoint{0, 0});
      placed.left = int64_t{cell.loc.h} - reg.h;
      placed.top = int64_t{cell.loc.v} - reg.v;
      placed.width = placed.image.width;
      placed.height = placed.image.height;
      sprites.push_back(std::move(placed));
    }
  }
  return WriteStagePng(sprites, path, error);
}
