/*
 * Answers Norvo statements out of the movie model and turns refusals into script errors through
 * Fail. The shared class checks frames, names members and maps property names to values; for the
 * playhead, the rollover and the mouse it asks virtual hooks that the derived class fills in.
 * Sprite reads go through a temporary SpriteView, so the property code never touches a score cell.
 * Property names are compared exactly with lower-case literals, so they must arrive in lower case.
 */
#include "hostsim/movie/movie_script_world.h"

#include "hostsim/text/names.h"

namespace hostsim {

using norvo::Fail;
using NorvoValue = norvo::Value;

int32_t MovieWorld::ActiveCastLib() { return model_.activeCastLib; }

bool MovieWorld::CastLibExists(int32_t number) { return model_.CastLib(number) != nullptr; }

// The first member whose name matches wins, in the order the library holds them. A missing library
// and a missing name both answer 0. Walked is told how many members were looked at: 3 when the
// third one matches, 40 when none of 40 does.
int32_t MovieWorld::MemberNamed(int32_t castLib, const std::string& name) {
  const CastLibData* lib = model_.CastLib(castLib);
  if (lib == nullptr) return 0;
  size_t walked = 0;
  for (const auto& [number, member] : lib->members) {
    ++walked;
    if (member.name && SameName(*member.name, name)) {
      Walked(walked);
      return number;
    }
  }
  Walked(walked);
  return 0;
}

// A reference to no member is not an error: its name reads as an empty text and its type as
// #empty. An unnamed member also has an empty name, so only the type tells the two apart.
NorvoValue MovieWorld::MemberProperty(MemberRef ref, const std::string& property) {
  const MemberData* member = model_.Member(ref);
  if (property == "name") return member && member->name ? *member->name : std::string();
  if (property == "type") return norvo::Symbol{member ? member->type : "empty"};
  Fail("a member has no property " + property + " here");
}

void MovieWorld::SetScriptList(int32_t channel, const std::vector<MemberRef>& scripts) {
  // The list goes to every frame of the span.
  const std::optional<SpriteSpan> span = model_.SpanAt(model_.frame, channel);
  // The cost is one step per script and two per frame of the span: 3 scripts on frames 5 to 14
  // make 3 + 10 * 2 = 23. Without a span it is the scripts plus one.
  Walked(scripts.size() + (span ? static_cast<size_t>(span->last - span->first + 1) * 2 : 1));
  // The model answers with a reason when it refuses the list, and with nothing when it took it.
  if (std::optional<std::string> reason = model_.SetScriptList(channel, scripts)) Fail(*reason);
}

NorvoValue MovieWorld::The(const std::string& property) {
  if (property == "frame") return PlayheadFrame();
  if (property == "lastframe") return model_.LastFrame();
  if (property == "rollover") return Rollover();
  if (property == "mouseup") return MouseDown() ? 0 : 1;
  if (property == "mousedown") return MouseDown() ? 1 : 0;
  Fail("there is no \"the " + property + "\"");
}

// With a last frame of 20, frames 1 and 20 pass while 0 and 21 fail. SendPlayhead does no check of
// its own in the edited movie, so this one must come first.
void MovieWorld::Go(int32_t frame) {
  const int32_t last = model_.LastFrame();
  if (frame < 1 || frame > last) {
    Fail("frame " + std::to_string(frame) + " is outside the score's 1.." + std::to_string(last));
  }
  SendPlayhead(frame);
}

NorvoValue MovieWorld::SpritePropertyOf(const SpriteView& sprite, const std::string& property) {
  if (property == "member") return norvo::MemberValue{sprite.member};
  if (property == "visible" || property == "visibility") return sprite.visible ? 1 : 0;
  if (property == "loc") return norvo::PointValue{sprite.loc.h, sprite.loc.v};
  if (property == "loch") return sprite.loc.h;
  if (property == "locv") return sprite.loc.v;
  Fail("a sprite has no property " + property);
}

void MovieWorld::SetSpritePropertyOf(SpriteView& sprite, const std::string& property,
                                     const NorvoValue& value) {
  if (property == "visible" || property == "visibility") {
    sprite.visible = norvo::Truth(value);
  } else if (property == "member") {
    const auto* member = std::get_if<norvo::MemberValue>(&value);
    if (member == nullptr)
      Fail("a sprite's member must be a member, not #" + norvo::IlkName(value));
    sprite.member = member->ref;
  } else if (property == "loc") {
    const auto* point = std::get_if<norvo::PointValue>(&value);
    if (point == nullptr) Fail("a sprite's loc must be a point, not #" + norvo::IlkName(value));
    // HostPoint takes the vertical part first and PointValue the horizontal, hence the swap:
    // point(10, 20) is stored as HostPoint{20, 10}.
    sprite.loc = HostPoint{point->v, point->h};
  } else if (property == "loch") {
    sprite.loc.h = norvo::IntegerOf(value, "locH");
  } else if (property == "locv") {
    sprite.loc.v = norvo::IntegerOf(value, "locV");
  } else {
    Fail("cannot set a sprite's " + property);
  }
}

// An empty or absent cell reads as a default SpriteView: member 0, loc 0,0. Cells pass on no
// visibility, so every channel reads as visible here.
NorvoValue MovieScriptWorld::SpriteProperty(int32_t channel, const std::string& property) {
  const SpriteCell* cell = model_.Cell(model_.frame, channel);
  SpriteView view;
  if (cell != nullptr && cell->Occupied()) {
    view.member = cell->member;
    view.loc = cell->loc;
  }
  return SpritePropertyOf(view, property);
}

void MovieScriptWorld::SetSpriteProperty(int32_t, const std::string& property, const NorvoValue&) {
  Fail("cannot set a sprite's " + property + " while the movie is not playing");
}

std::vector<norvo::InstanceRef> MovieScriptWorld::Behaviours(int32_t) { return {}; }

std::vector<int32_t> MovieScriptWorld::Channels() {
  std::vector<int32_t> channels;
  auto frame = model_.frames.find(model_.frame);
  if (frame == model_.frames.end()) return channels;
  for (const auto& [channel, cell] : frame->second.sprites) {
    // A frame can keep an entry for a cell that holds nothing, so being in the map is not enough.
    // Such cells still count in the walk reported below.
    if (cell.Occupied()) channels.push_back(channel);
  }
  Walked(frame->second.sprites.size());
  return channels;
}

}  // namespace hostsim
