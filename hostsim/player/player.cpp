/*
 * Runs a movie step by step. Each input call goes through Step, which enters the frame that is
 * due, applies the input, follows a jump it caused, plays the frame and returns a snapshot. The
 * sprite map ties this together: entering a frame adds and removes entries, messages go to the
 * behaviours held in them, and scripts read and change the same entries through the property
 * calls. A jump asked for by a script only sets goFrame_, which Step or PlayFrame takes up later.
 * Script errors are gathered and do not stop the step.
 */
#include "hostsim/player/player.h"

namespace hostsim {

using norvo::Fail;
using norvo::InstanceRef;
using NorvoValue = norvo::Value;

Player::Player(MovieModel& movie, int32_t startFrame)
    : MovieWorld(movie), interpreter_(*this), startFrame_(startFrame) {}

Player::~Player() = default;

PlayStep Player::Start() {
  // The input is empty because Step itself enters the start frame on the first step. On a player
  // already under way, this plays one more frame just as Frame does.
  return Step("start", [] {});
}

PlayStep Player::Move(int32_t x, int32_t y) {
  return Step("move " + std::to_string(x) + "," + std::to_string(y), [&] {
    // HostPoint takes the vertical coordinate first, so Move(30, 40) stores {40, 30}. No message
    // is sent here; PlayFrame finds which sprites were entered or left.
    pointer_ = HostPoint{y, x};
  });
}

PlayStep Player::Down() {
  return Step("down", [&] {
    mouseDown_ = true;
    // The rollover is found afresh, because the last one was decided before that frame's handlers
    // ran and they may have moved or hidden sprites, and a new frame may have been entered since.
    rollover_ = FindRollover();
    // A press on no sprite stores 0, so the release that follows sends nothing.
    pressed_ = rollover_;
    if (pressed_ > 0) Send(pressed_, "mouseDown");
  });
}

PlayStep Player::Up() {
  return Step("up", [&] {
    mouseDown_ = false;
    rollover_ = FindRollover();
    // The press is over whatever follows, so it is cleared even when its sprite has gone and no
    // message is sent. What is kept is a channel number: if another span has begun there since the
    // press, its sprite gets the message.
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
  // RanDo and Unanswered write into this local step through the pointer, so it is set before any
  // handler can run and cleared before the step is returned.
  step_ = &step;
  // The step is one event: every handler it runs shares one budget, however many sprites and
  // copies of a script answer.
  interpreter_.BeginEvent();
  // Frame 0 means no frame has been entered yet, so whichever input comes first also enters the
  // start frame.
  if (frame_ == 0) {
    EnterFrame(startFrame_);
  } else if (nextFrame_) {
    EnterFrame(*nextFrame_);
  }
  // The frame chosen at the end of the last step is entered only now. The snapshot of that step
  // thus showed its own sprites, before any span of the next frame began.
  nextFrame_.reset();
  input();
  // A `go` from an input handler takes the playhead there at once, so the frame played is the
  // one the click chose, and a frame script's `go the frame` then holds it there.
  if (goFrame_) {
    // The request is copied and cleared before the entry, because an endSprite or beginSprite
    // handler run by it may ask for another frame. That newer request must survive until PlayFrame
    // reads it.
    const int32_t chosen = *goFrame_;
    goFrame_.reset();
    EnterFrame(chosen);
  }
  PlayFrame();
  step.frame = frame_;
  step.rollover = rollover_;
  step.mouseDown = mouseDown_;
  step.sprites = Sprites();
  interpreter_.EndEvent();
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
  // What counts is whether the span holds the next frame, not the direction of travel. A jump back
  // inside the span, or staying on the frame, keeps the sprite and whatever scripts set on it.
  for (const auto& [channel, sprite] : sprites_) {
    if (!sprite.span.Holds(next)) ending.push_back(channel);
  }
  // All endSprite messages go out before any sprite is erased and before frame_ changes, so a
  // handler still sees the old frame and the other sprites that are ending.
  for (int32_t channel : ending) Send(channel, "endSprite");
  for (int32_t channel : ending) sprites_.erase(channel);
  frame_ = next;

  std::vector<int32_t> beginning;
  auto frame = model_.frames.find(frame_);
  if (frame != model_.frames.end()) {
    for (const auto& [channel, cell] : frame->second.sprites) {
      // A channel still in the map is going on with its span, so its cell is not read again; that
      // would overwrite what scripts set.
      if (!cell.Occupied() || sprites_.count(channel) != 0) continue;
      std::optional<SpriteSpan> span = model_.SpanAt(frame_, channel);
      if (!span) continue;
      Sprite sprite;
      sprite.span = *span;
      sprite.member = cell.member;
      sprite.loc = cell.loc;
      // What a script set on the channel while it was empty is forgotten, so once this span ends
      // the empty channel reads as visible again.
      emptyChannelVisible_.erase(channel);
      sprites_[channel] = std::move(sprite);
      beginning.push_back(channel);
    }
  }
  // Every beginning sprite has its behaviours before the first beginSprite runs, so a roll call
  // sent from one reaches them all.
  for (int32_t channel : beginning) {
    // The list is copied because scripts may change the score, and the instances are made from the
    // list as it stood at this point.
    std::vector<MemberRef> scripts = model_.Cell(frame_, channel)->scriptList;
    sprites_[channel].behaviours = MakeBehaviours(scripts, channel);
  }
  for (int32_t channel : beginning) Send(channel, "beginSprite");
}

// Makes one instance per usable entry, in list order. An entry that is no script or does not
// compile is recorded in errors_ and skipped, so the result can be shorter than the list. Channel
// 0 is passed for a frame script, which belongs to no sprite.
std::vector<InstanceRef> Player::MakeBehaviours(const std::vector<MemberRef>& scripts,
                                                int32_t channel) {
  std::vector<InstanceRef> behaviours;
  for (const MemberRef& ref : scripts) {
    const MemberData* member = model_.Member(ref);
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
  // The loop runs over its own copy of the list, so it does not depend on the map entry while
  // handlers run. An error in one behaviour is recorded and the next one still gets the message.
  const std::vector<InstanceRef> behaviours = found->second.behaviours;
  for (const InstanceRef& behaviour : behaviours) {
    norvo::Interpreter::Outcome outcome = interpreter_.Send(behaviour, handler, {});
    if (outcome.error) errors_.push_back(*outcome.error);
  }
}

void Player::SendToFrameScript(const std::string& handler) {
  const auto frame = model_.frames.find(frame_);
  const MemberRef cell = frame == model_.frames.end() ? MemberRef{0, 0} : frame->second.script;
  if (cell.member <= 0) return;
  // The instance is kept while the same member is met, so its properties last from frame to frame.
  // A frame without a script returns above and leaves it in place: with script A on frames 3 and 5
  // and none on 4, frame 5 uses the instance from frame 3. Meeting another member replaces it.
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
  const MemberData* member = model_.Member(sprite.member);
  if (member == nullptr || member->type != "bitmap") return false;
  const MediaRecord* media = model_.media->Get(member->media);
  if (media == nullptr) return false;
  const HostPoint reg = member->regPoint.value_or(HostPoint{0, 0});
  // The edges are worked out in 64 bits so that extreme positions cannot overflow. With loc.h 100,
  // regPoint.h 20 and width 50, the left edge is 80 and the sprite holds 80 to 129.
  const int64_t left = int64_t{sprite.loc.h} - reg.h;
  const int64_t top = int64_t{sprite.loc.v} - reg.v;
  return pointer_->h >= left && pointer_->h < left + media->width && pointer_->v >= top &&
         pointer_->v < top + media->height;
}

int32_t Player::FindRollover() const {
  // The map is in channel order, so walking it backwards meets the highest channel first; 0 stands
  // for none.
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
    // Channels rise through the list, so the last one written is the highest, the same answer
    // FindRollover would give.
    if (now) rollover_ = channel;
  }
  // Leave and enter messages go out in one pass by channel, so channel 2 can get mouseEnter before
  // channel 5 gets mouseLeave. A new sprite starts with wasUnder false, so one that begins beneath
  // a resting pointer gets mouseEnter in its first frame.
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
  // Both running off the end and a jump past it lead to frame 1: with 10 frames, 11 and 15 each
  // become 1. The choice is only stored here; the next step enters it.
  if (next > model_.LastFrame()) next = 1;
  nextFrame_ = next;
}

// ---- what scripts see

NorvoValue Player::SpriteProperty(int32_t channel, const std::string& property) {
  auto found = sprites_.find(channel);
  if (found != sprites_.end()) return SpritePropertyOf(found->second, property);
  // An empty channel is a sprite with no member; only its visibility can be set.
  SpriteView empty;
  auto set = emptyChannelVisible_.find(channel);
  empty.visible = set == emptyChannelVisible_.end() || set->second;
  return SpritePropertyOf(empty, property);
}

void Player::SetSpriteProperty(int32_t channel, const std::string& property,
                               const NorvoValue& value) {
  auto found = sprites_.find(channel);
  if (found != sprites_.end()) {
    SetSpritePropertyOf(found->second, property, value);
    return;
  }
  if (property == "visible" || property == "visibility") {
    // The setting is held apart from the sprites and lasts until a span begins on the channel.
    emptyChannelVisible_[channel] = norvo::Truth(value);
  } else if (property == "member") {
    Fail("sprite " + std::to_string(channel) + " has no span to show a member in");
  } else if (property == "loc" || property == "loch" || property == "locv") {
    Fail("sprite " + std::to_string(channel) + " has no span to move");
  } else {
    Fail("cannot set a sprite's " + property);
  }
}

std::vector<InstanceRef> Player::Behaviours(int32_t channel) {
  auto found = sprites_.find(channel);
  return found == sprites_.end() ? std::vector<InstanceRef>{} : found->second.behaviours;
}

std::vector<int32_t> Player::Channels() {
  std::vector<int32_t> channels;
  for (const auto& [channel, sprite] : sprites_) channels.push_back(channel);
  // PlayFrame gets its channel lists here too, so its own walks are counted along with those of
  // scripts.
  Walked(channels.size());
  return channels;
}

void Player::RanDo(int32_t channel, const std::string& statement) {
  // Outside a step there is no result to record into, so the statement is dropped.
  if (!step_) return;
  // Every statement is kept for the whole play, so they share one budget.
  if (recordedBytes_ + statement.size() > norvo::Interpreter::kMemoryBudget) {
    Fail("the statements run with do in this play hold more than " +
         std::to_string(norvo::Interpreter::kMemoryBudget >> 20) + " MiB");
  }
  // The record's own size is charged along with its text, so even a flood of empty statements uses
  // up the budget.
  recordedBytes_ += statement.size() + sizeof(DoneStatement);
  step_->done.push_back(DoneStatement{channel, statement});
}

void Player::Unanswered(const std::string& message) {
  if (step_) step_->unanswered.push_back(message);
}

}  // namespace hostsim
