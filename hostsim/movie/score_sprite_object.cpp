/*
 * Reads and changes one cell of the edit buffer that belongs to a ScoreAccessObject. Both
 * operations first make sure that the sprite still fits the loaded buffer, then branch on channel
 * 0 or a sprite channel, and then match the property name. A write finishes its checks before it
 * touches the buffer or the dirty flag, so a refused one leaves both as they were.
 */
#include "hostsim/movie/score_sprite_object.h"

#include "hostsim/core/operation_table.h"
#include "hostsim/movie/held_values.h"

namespace hostsim {
namespace {

constexpr ScoreSpriteOps kScoreSpriteOps = [] {
  ScoreSpriteOps ops = OperationTable<ScoreSpriteOps>();
  Bind<&ScoreSpriteObject::GetSpriteProp>(ops.GetSpriteProp);
  Bind<&ScoreSpriteObject::SetSpriteProp>(ops.SetSpriteProp);
  return ops;
}();

}  // namespace

ScoreSpriteObject::ScoreSpriteObject(Host& host, std::shared_ptr<ScoreAccessObject> access,
                                     int32_t channel, uint64_t generation)
    : HostObjectBase(&kScoreSpriteOps, "ScoreSprite"), host_(host), access_(std::move(access)),
      channel_(channel), generation_(generation) {}

// The generation is compared, not the frame number. A sprite given at generation 4 is stale once
// StoreFrame has made it 5, even if the edit frame later returns to the same number.
bool ScoreSpriteObject::Current() const {
  return access_->editing_ && access_->generation_ == generation_;
}

ResultCode ScoreSpriteObject::GetSpriteProp(HostSymbol name, HostValue* out) {
  if (out == nullptr) return kHostErrBadArgument;
  *out = HostValue{};
  HOSTSIM_GATE("ScoreSprite.GetSpriteProp");
  if (!Current()) return kErrMovieStaleSprite;
  ValueStore& values = host_.values();
  const FrameData& frame = access_->buffer_;
  // The frame-script cell holds a single member, which answers to both names.
  if (channel_ == 0) {
    if (!Named(host_, name, "script") && !Named(host_, name, "member")) {
      return kErrMovieNoSuchProperty;
    }
    *out = values.Make(frame.script);
    return kOk;
  }
  auto found = frame.sprites.find(channel_);
  // A channel without an entry reads as a default cell. The lookup uses find so that reading adds
  // no entry, which would keep StoreFrame from seeing the frame as empty.
  const SpriteCell cell = found == frame.sprites.end() ? SpriteCell{} : found->second;
  if (Named(host_, name, "member")) {
    *out = values.Make(cell.member);
  } else if (Named(host_, name, "loc")) {
    *out = values.Make(cell.loc);
  } else if (Named(host_, name, "size")) {
    *out = values.Make(cell.size);
  } else if (Named(host_, name, "tweened")) {
    *out = values.Make(cell.tweened);
  } else if (Named(host_, name, "scorecolor")) {
    *out = values.Make(cell.scorecolor);
  } else if (Named(host_, name, "script")) {
    *out = values.Make(cell.scriptList.empty() ? MemberRef{0, 0} : cell.scriptList.front());
  } else {
    return kErrMovieNoSuchProperty;
  }
  return kOk;
}

ResultCode ScoreSpriteObject::SetSpriteProp(HostSymbol name, const HostValue* value) {
  HOSTSIM_GATE("ScoreSprite.SetSpriteProp");
  if (!Current()) return kErrMovieStaleSprite;
  const Value* held = ValueOf(host_, value);
  if (held == nullptr) return kErrMovieBadValue;
  const MovieModel& model = access_->model_;
  auto ref = std::get_if<MemberRef>(held);
  // A member value must name an existing member, or member 0 to empty the cell.
  auto checkMember = [&](const char* wantType) -> ResultCode {
    // This test guards the later uses of ref: they follow only a kOk from here, so ref is not null
    // there.
    if (ref == nullptr) return kErrMovieBadValue;
    // Member 0 passes before the lookup and the type check, whatever its cast library. Callers
    // then store it as 0,0 or as an empty list.
    if (ref->member == 0) return kOk;
    const MemberData* member = model.Member(*ref);
    if (member == nullptr) return kErrMovieNoSuchMember;
    if (wantType != nullptr && member->type != wantType) return kErrMovieBadType;
    return kOk;
  };
  FrameData& frame = access_->buffer_;
  if (channel_ == 0) {
    if (!Named(host_, name, "script") && !Named(host_, name, "member")) {
      return kErrMovieNoSuchProperty;
    }
    if (ResultCode code = checkMember("script")) return code;
    frame.script = ref->member == 0 ? MemberRef{0, 0} : *ref;
    access_->dirty_ = true;
    return kOk;
  }
  auto point = std::get_if<HostPoint>(held);
  auto number = std::get_if<int32_t>(held);
  // The changes are made on a copy that is written back at the end, so a bad value or an unknown
  // property neither alters the cell nor creates an entry for the channel.
  SpriteCell cell = frame.sprites.count(channel_) ? frame.sprites[channel_] : SpriteCell{};
  if (Named(host_, name, "member")) {
    if (ResultCode code = checkMember(nullptr)) return code;
    cell.member = ref->member == 0 ? MemberRef{0, 0} : *ref;
  } else if (Named(host_, name, "loc") || Named(host_, name, "size")) {
    if (point == nullptr) return kErrMovieBadValue;
    (Named(host_, name, "loc") ? cell.loc : cell.size) = *point;
  } else if (Named(host_, name, "tweened")) {
    if (number == nullptr) return kErrMovieBadValue;
    cell.tweened = *number;
  } else if (Named(host_, name, "scorecolor")) {
    // The score has six cell colours.
    if (number == nullptr || *number < 0 || *number > 5) return kErrMovieBadValue;
    cell.scorecolor = *number;
  } else if (Named(host_, name, "script")) {
    if (ResultCode code = checkMember("script")) return code;
    // Setting one script replaces the whole list: a cell with three scripts is left with the new
    // one, or with none for member 0. Reading the property gives only the first of the list.
    cell.scriptList.clear();
    if (ref->member != 0) cell.scriptList.push_back(*ref);
  } else {
    return kErrMovieNoSuchProperty;
  }
  frame.sprites[channel_] = cell;
  access_->dirty_ = true;
  return kOk;
}

}  // namespace hostsim
