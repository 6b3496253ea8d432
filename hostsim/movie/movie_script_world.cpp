#include "hostsim/movie/movie_script_world.h"

namespace hostsim {

using norvo::Fail;
using NorvoValue = norvo::Value;

int32_t FindMemberNamed(const MovieModel& model, int32_t castLib, const std::string& name) {
  const CastLibData* lib = model.CastLib(castLib);
  if (lib == nullptr) return 0;
  for (const auto& [number, member] : lib->members) {
    if (member.name && norvo::SameName(*member.name, name)) return number;
  }
  return 0;
}

NorvoValue MemberPropertyOf(const MovieModel& model, MemberRef ref, const std::string& property) {
  const MemberData* member = model.Member(ref);
  if (property == "name") return member && member->name ? *member->name : std::string();
  if (property == "type") return norvo::Symbol{member ? member->type : "empty"};
  Fail("a member has no property " + property + " here");
}

int32_t MovieScriptWorld::ActiveCastLib() { return model_.activeCastLib; }

bool MovieScriptWorld::CastLibExists(int32_t number) { return model_.CastLib(number) != nullptr; }

int32_t MovieScriptWorld::MemberNamed(int32_t castLib, const std::string& name) {
  return FindMemberNamed(model_, castLib, name);
}

NorvoValue MovieScriptWorld::MemberProperty(MemberRef member, const std::string& property) {
  return MemberPropertyOf(model_, member, property);
}

NorvoValue MovieScriptWorld::SpriteProperty(int32_t channel, const std::string& property) {
  const SpriteCell* cell = model_.Cell(model_.frame, channel);
  const bool occupied = cell != nullptr && cell->Occupied();
  if (property == "member") return norvo::MemberValue{occupied ? cell->member : MemberRef{0, 0}};
  if (property == "visible" || property == "visibility") return 1;
  const HostPoint loc = occupied ? cell->loc : HostPoint{0, 0};
  if (property == "loc") return norvo::PointValue{loc.h, loc.v};
  if (property == "loch") return loc.h;
  if (property == "locv") return loc.v;
  Fail("a sprite has no property " + property);
}

void MovieScriptWorld::SetSpriteProperty(int32_t, const std::string& property, const NorvoValue&) {
  Fail("cannot set a sprite's " + property + " while the movie is not playing");
}

void MovieScriptWorld::SetScriptList(int32_t channel, const std::vector<MemberRef>& scripts) {
  if (std::optional<std::string> reason = model_.SetScriptList(channel, scripts)) Fail(*reason);
}

std::vector<norvo::InstanceRef> MovieScriptWorld::Behaviours(int32_t) { return {}; }

std::vector<int32_t> MovieScriptWorld::Channels() {
  std::vector<int32_t> channels;
  auto frame = model_.frames.find(model_.frame);
  if (frame == model_.frames.end()) return channels;
  for (const auto& [channel, cell] : frame->second.sprites) {
    if (cell.Occupied()) channels.push_back(channel);
  }
  return channels;
}

NorvoValue MovieScriptWorld::The(const std::string& property) {
  if (property == "frame") return model_.frame;
  if (property == "lastframe") return model_.LastFrame();
  if (property == "mouseup") return 1;
  return 0;  // the rollover, the mouseDown
}

void MovieScriptWorld::Go(int32_t frame) {
  if (frame < 1 || frame > model_.maxFrames) {
    Fail("frame " + std::to_string(frame) + " is outside 1.." + std::to_string(model_.maxFrames));
  }
  model_.frame = frame;
}

}  // namespace hostsim
