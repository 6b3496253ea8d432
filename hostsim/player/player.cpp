#include "hostsim/player/player.h"

#include "hostsim/movie/movie_script_world.h"

namespace hostsim {

using norvo::Fail;
using norvo::InstanceRef;
using NorvoValue = norvo::Value;

Player::Player(MovieModel& movie, int32_t startFrame)
    : movie_(movie), interpreter_(*this), startFrame_(startFrame) {}

Player::~Player() = default;

PlayStep Player::Start() {
  return Step("start", [] {});
}

PlayStep Player::Move(int32_t x, int32_t y) {
  return Step("move " + std::to_string(x) + "," + std::to_string(y), [&] {
    pointer_ = HostPoint{y, x};
  });
}

PlayStep Player::Down() {
  return Step("down", [&] {
    mouseDown_ = true;
    rollover_ = FindRollover();
    pressed_ = rollover_;
    if (pressed_ > 0) Send(pressed_, "mouseDown");
  });
}

PlayStep Player::Up() {
  return Step("up", [&] {
    mouseDown_ = false;
    rollover_ = FindRollover();
    const int32_t pressed = pressed_;
    pressed_ = 0;
    if (pressed > 0 && sprites_.count(pressed) != 0) {
      Send(pressed, rollover_ == pressed ? "mouseUp" : "mouseUpOutside");
    }
  });
}

PlayStep Player::Frame() {
  return Step("frame", [] {});
}

PlayStep Player::Step(const std::string& event, const std::function<void()>& input) {
  PlayStep step;
  step.event = event;
  step_ = &step;
  if (frame_ == 0) {
    EnterFrame(startFrame_);
  } else if (nextFrame_) {
    EnterFrame(*nextFrame_);
  }
  nextFrame_.reset();
  input();
  PlayFrame();
  step.frame = frame_;
  step.rollover = rollover_;
  step.mouseDown = mouseDown_;
  step.sprites = Sprites();
  step_ = nullptr;
  return step;
}

std::vector<PlayedSprite> Player::Sprites() const {
  std::vector<PlayedSprite> out;
  for (const auto& [channel, sprite] : sprites_) {
    out.push_back(PlayedSprite{channel, sprite.member, sprite.loc, sprite.visible});
  }
  return out;
}

void Player::EnterFrame(int32_t next) {
  // Spans that do not go on into the next frame end first.
  std::vector<int32_t> ending;
  for (const auto& [channel, sprite] : sprites_) {
    if (!sprite.span.Holds(next)) ending.push_back(channel);
  }
  for (int32_t channel : ending) Send(channel, "endSprite");
  for (int32_t channel : ending) sprites_.erase(channel);
  frame_ = next;

  std::vector<int32_t> beginning;
  auto frame = movie_.frames.find(frame_);
  if (frame != movie_.frames.end()) {
    for (const auto& [channel, cell] : frame->second.sprites) {
      if (!cell.Occupied() || sprites_.count(channel) != 0) continue;
      std::optional<SpriteSpan> span = movie_.SpanAt(frame_, channel);
      if (!span) continue;
      Sprite sprite;
      sprite.span = *span;
      sprite.member = cell.member;
      sprite.loc = cell.loc;
      emptyChannelVisible_.erase(channel);
      sprites_[channel] = std::move(sprite);
      beginning.push_back(channel);
    }
  }
  // Every beginning sprite has its behaviours before the first beginSprite runs, so a roll call
  // sent from one reaches them all.
  for (int32_t channel : beginning) {
    std::vector<MemberRef> scripts = movie_.Cell(frame_, channel)->scriptList;
    sprites_[channel].behaviours = MakeBehaviours(scripts, channel);
  }
  for (int32_t channel : beginning) Send(channel, "beginSprite");
}

std::vector<InstanceRef> Player::MakeBehaviours(const std::vector<MemberRef>& scripts,
                                                int32_t channel) {
  std::vector<InstanceRef> behaviours;
  for (const MemberRef& ref : scripts) {
    const MemberData* member = movie_.Member(ref);
    if (member == nullptr || member->type != "script" || !member->scriptText) {
      errors_.push_back(norvo::ScriptError{ref, "", 0,
                                           "the script list of sprite " + std::to_string(channel) +
                                               " names a member that is no script"});
      continue;
    }
    std::optional<norvo::ScriptError> error;
    auto script = interpreter_.Compile(ref, *member->scriptText, &error);
    if (!script) {
      errors_.push_back(*error);
      continue;
    }
    behaviours.push_back(interpreter_.NewInstance(script, ref, channel));
  }
  return behaviours;
}

void Player::Send(int32_t channel, const std::string& handler) {
  auto found = sprites_.find(channel);
  if (found == sprites_.end()) return;
  const std::vector<InstanceRef> behaviours = found->second.behaviours;
  for (const InstanceRef& behaviour : behaviours) {
    norvo::Interpreter::Outcome outcome = interpreter_.Send(behaviour, handler, {});
    if (outcome.error) errors_.push_back(*outcome.error);
  }
}

void Player::SendToFrameScript(const std::string& handler) {
  const auto frame = movie_.frames.find(frame_);
  const MemberRef cell = frame == movie_.frames.end() ? MemberRef{0, 0} : frame->second.script;
  if (cell.member <= 0) return;
  if (!frameScript_ || cell.castLib != frameScriptMember_.castLib ||
      cell.member != frameScriptMember_.member) {
    frameScriptMember_ = cell;
    std::vector<InstanceRef> made = MakeBehaviours({cell}, 0);
    frameScript_ = made.empty() ? nullptr : made.front();
  }
  if (!frameScript_) return;
  norvo::Interpreter::Outcome outcome = interpreter_.Send(frameScript_, handler, {});
  if (outcome.error) errors_.push_back(*outcome.error);
}

bool Player::UnderPointer(const Sprite& sprite) const {
  if (!pointer_ || !sprite.visible) return false;
  const MemberData* member = movie_.Member(sprite.member);
  if (member == nullptr || member->type != "bitmap") return false;
  const MediaRecord* media = movie_.media->Get(member->media);
  if (media == nullptr) return false;
  const HostPoint reg = member->regPoint.value_or(HostPoint{0, 0});
  const int64_t left = int64_t{sprite.loc.h} - reg.h;
  const int64_t top = int64_t{sprite.loc.v} - reg.v;
  return pointer_->h >= left && pointer_->h < left + media->width && pointer_->v >= top &&
         pointer_->v < top + media->height;
}

int32_t Player::FindRollover() const {
  for (auto it = sprites_.rbegin(); it != sprites_.rend(); ++it) {
    if (UnderPointer(it->second)) return it->first;
  }
  return 0;
}

void Player::PlayFrame() {
  // (1) Who is under the pointer is decided once, before any handler changes a sprite.
  std::vector<std::pair<int32_t, bool>> under;
  for (const auto& [channel, sprite] : sprites_) under.emplace_back(channel, UnderPointer(sprite));
  rollover_ = 0;
  for (const auto& [channel, now] : under) {
    if (now) rollover_ = channel;
  }
  for (const auto& [channel, now] : under) {
    auto found = sprites_.find(channel);
    if (found == sprites_.end()) continue;
    const bool before = found->second.wasUnder;
    found->second.wasUnder = now;
    if (before && !now) Send(channel, "mouseLeave");
    if (!before && now) Send(channel, "mouseEnter");
  }
  // (2) prepareFrame; (3) the stage is drawn by whoever looks at the sprites after the step.
  std::vector<int32_t> channels = Channels();
  for (int32_t channel : channels) Send(channel, "prepareFrame");
  // (4) exitFrame.
  channels = Channels();
  for (int32_t channel : channels) Send(channel, "exitFrame");
  SendToFrameScript("exitFrame");
  // (5) where the playhead goes next.
  int32_t next = goFrame_ ? *goFrame_ : frame_ + 1;
  goFrame_.reset();
  if (next > movie_.LastFrame()) next = 1;
  nextFrame_ = next;
}

// ---- what scripts see

int32_t Player::ActiveCastLib() { return movie_.activeCastLib; }

bool Player::CastLibExists(int32_t number) { return movie_.CastLib(number) != nullptr; }

int32_t Player::MemberNamed(int32_t castLib, const std::string& name) {
  return FindMemberNamed(movie_, castLib, name);
}

NorvoValue Player::MemberProperty(MemberRef member, const std::string& property) {
  return MemberPropertyOf(movie_, member, property);
}

NorvoValue Player::SpriteProperty(int32_t channel, const std::string& property) {
  auto found = sprites_.find(channel);
  const Sprite* sprite = found == sprites_.end() ? nullptr : &found->second;
  if (property == "member") return norvo::MemberValue{sprite ? sprite->member : MemberRef{0, 0}};
  if (property == "visible" || property == "visibility") {
    if (sprite) return sprite->visible ? 1 : 0;
    auto set = emptyChannelVisible_.find(channel);
    return set == emptyChannelVisible_.end() || set->second ? 1 : 0;
  }
  const HostPoint loc = sprite ? sprite->loc : HostPoint{0, 0};
  if (property == "loc") return norvo::PointValue{loc.h, loc.v};
  if (property == "loch") return loc.h;
  if (property == "locv") return loc.v;
  Fail("a sprite has no property " + property);
}

void Player::SetSpriteProperty(int32_t channel, const std::string& property,
                               const NorvoValue& value) {
  auto found = sprites_.find(channel);
  Sprite* sprite = found == sprites_.end() ? nullptr : &found->second;
  if (property == "visible" || property == "visibility") {
    const bool visible = norvo::Truth(value);
    if (sprite) {
      sprite->visible = visible;
    } else {
      emptyChannelVisible_[channel] = visible;  // an empty channel is a sprite with no member
    }
    return;
  }
  if (property == "member") {
    if (!sprite) Fail("sprite " + std::to_string(channel) + " has no span to show a member in");
    const auto* member = std::get_if<norvo::MemberValue>(&value);
    if (member == nullptr)
      Fail("a sprite's member must be a member, not #" + norvo::IlkName(value));
    sprite->member = member->ref;
    return;
  }
  if (property == "loc" || property == "loch" || property == "locv") {
    if (!sprite) Fail("sprite " + std::to_string(channel) + " has no span to move");
    if (property == "loc") {
      const auto* point = std::get_if<norvo::PointValue>(&value);
      if (point == nullptr) Fail("a sprite's loc must be a point, not #" + norvo::IlkName(value));
      sprite->loc = HostPoint{point->v, point->h};
    } else if (property == "loch") {
      sprite->loc.h = norvo::IntegerOf(value, "locH");
    } else {
      sprite->loc.v = norvo::IntegerOf(value, "locV");
    }
    return;
  }
  Fail("cannot set a sprite's " + property);
}

void Player::SetScriptList(int32_t channel, const std::vector<MemberRef>& scripts) {
  if (std::optional<std::string> reason = movie_.SetScriptList(channel, scripts)) Fail(*reason);
}

std::vector<InstanceRef> Player::Behaviours(int32_t channel) {
  auto found = sprites_.find(channel);
  return found == sprites_.end() ? std::vector<InstanceRef>{} : found->second.behaviours;
}

std::vector<int32_t> Player::Channels() {
  std::vector<int32_t> channels;
  for (const auto& [channel, sprite] : sprites_) channels.push_back(channel);
  return channels;
}

NorvoValue Player::The(const std::string& property) {
  if (property == "rollover") return rollover_;
  if (property == "mouseup") return mouseDown_ ? 0 : 1;
  if (property == "mousedown") return mouseDown_ ? 1 : 0;
  if (property == "frame") return frame_;
  return movie_.LastFrame();
}

void Player::Go(int32_t frame) {
  if (frame < 1 || frame > movie_.LastFrame()) {
    Fail("frame " + std::to_string(frame) + " is outside the score's 1.." +
         std::to_string(movie_.LastFrame()));
  }
  goFrame_ = frame;
}

void Player::RanDo(int32_t channel, const std::string& statement) {
  if (step_) step_->done.push_back(DoneStatement{channel, statement});
}

void Player::Unanswered(const std::string& message) {
  if (step_) step_->unanswered.push_back(message);
}

}  // namespace hostsim
