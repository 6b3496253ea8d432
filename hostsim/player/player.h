// Plays a movie of the movie model with a mouse, the way the host's player does, so that the
// behaviours an import attached can be seen working. The host model it follows:
//
// - A sprite lives for its span (MovieModel::SpanAt). When the playhead comes to a frame from
//   outside a span (or at the start), the span begins: its cell is read once, its behaviours are
//   made (one per script-list entry, nothing set but spriteNum), and once every beginning sprite
//   has its behaviours, beginSprite goes to them in channel order. What scripts then set on the
//   sprite holds until the span ends; leaving a span's last frame sends endSprite.
// - A sprite is under the pointer when it is visible, its member is a bitmap and its rectangle
//   (loc minus the member's regPoint, at the member's size, half-open) holds the pointer. The
//   rollover is the highest such channel, found once per frame and again at a press and a
//   release.
// - One frame: mouseLeave and mouseEnter for sprites whose being under the pointer changed;
//   prepareFrame; the stage is drawn; exitFrame to the sprites, then to the frame script; the
//   playhead moves on (or to where `go` sent it; after the last frame to frame 1).
// - Input: one event, then one frame. A press sends mouseDown to the rollover; a release sends
//   mouseUp to the sprite that took the press when it is still the rollover, else mouseUpOutside.
//   A `go` run by an input handler is applied at once: the playhead enters that frame (spans
//   ending and beginning as for any entry) before the step's frame is played, so the frame script
//   of the frame it reaches acts there, and a `go the frame` holds on it rather than undoing the
//   click. A `go` from a frame's own handlers takes effect when the frame is done, as before.
//
// A script error ends the one handler call (and its callers) that led to it and is kept in
// errors(); the next message runs as usual. One step (its input and its frame) is one event of
// the interpreter, with one budget; the statements run with `do` are kept for the whole play,
// within the interpreter's memory budget.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "hostsim/movie/movie_model.h"
#include "hostsim/movie/movie_script_world.h"
#include "hostsim/norvo/interpreter.h"
#include "hostsim/norvo/script_world.h"

namespace hostsim {

struct PlayedSprite {
  int32_t channel = 0;
  MemberRef member{0, 0};
  HostPoint loc{0, 0};
  bool visible = true;
};

struct DoneStatement {
  int32_t channel = 0;
  std::string statement;
};

// What one step showed: the frame played, its rollover, the button, the sprites as they stand
// after exitFrame, the statements run with `do`, and each sendAllSprites nobody answered.
struct PlayStep {
  std::string event;
  int32_t frame = 0;
  int32_t rollover = 0;
  bool mouseDown = false;
  std::vector<PlayedSprite> sprites;
  std::vector<DoneStatement> done;
  std::vector<std::string> unanswered;
};

class Player : public MovieWorld {
 public:
  // The movie must outlive the player; scripts may change its score (setScriptList).
  Player(MovieModel& movie, int32_t startFrame);
  ~Player() override;

  // The entry into the start frame and that frame played.
  PlayStep Start();
  PlayStep Move(int32_t x, int32_t y);
  PlayStep Down();
  PlayStep Up();
  PlayStep Frame();

  const std::vector<norvo::ScriptError>& errors() const { return errors_; }
  norvo::Interpreter& interpreter() { return interpreter_; }
  // The current sprites, by channel.
  std::vector<PlayedSprite> Sprites() const;
  int32_t frame() const { return frame_; }

  // ScriptWorld; the rest are the movie's rules (MovieWorld)
  norvo::Value SpriteProperty(int32_t channel, const std::string& property) override;
  void SetSpriteProperty(int32_t channel, const std::string& property,
                         const norvo::Value& value) override;
  std::vector<norvo::InstanceRef> Behaviours(int32_t channel) override;
  std::vector<int32_t> Channels() override;
  void RanDo(int32_t channel, const std::string& statement) override;
  void Unanswered(const std::string& message) override;

 private:
  struct Sprite : SpriteView {
    SpriteSpan span;
    bool wasUnder = false;  // under the pointer at the previous frame
    std::vector<norvo::InstanceRef> behaviours;
  };

  int32_t PlayheadFrame() const override { return frame_; }
  int32_t Rollover() const override { return rollover_; }
  bool MouseDown() const override { return mouseDown_; }
  void SendPlayhead(int32_t frame) override { goFrame_ = frame; }

  PlayStep Step(const std::string& event, const std::function<void()>& input);
  void EnterFrame(int32_t next);
  void PlayFrame();
  std::vector<norvo::InstanceRef> MakeBehaviours(const std::vector<MemberRef>& scripts,
                                                 int32_t channel);
  void Send(int32_t channel, const std::string& handler);
  void SendToFrameScript(const std::string& handler);
  bool UnderPointer(const Sprite& sprite) const;
  int32_t FindRollover() const;

  norvo::Interpreter interpreter_;
  std::map<int32_t, Sprite> sprites_;
  std::map<int32_t, bool> emptyChannelVisible_;  // what scripts set on channels with no sprite
  MemberRef frameScriptMember_{0, 0};
  norvo::InstanceRef frameScript_;
  int32_t startFrame_;
  int32_t frame_ = 0;
  std::optional<int32_t> nextFrame_;  // where the playhead goes when this frame is done
  std::optional<int32_t> goFrame_;
  std::optional<HostPoint> pointer_;  // none: outside the stage
  bool mouseDown_ = false;
  int32_t pressed_ = 0;  // the channel that took the press
  int32_t rollover_ = 0;
  PlayStep* step_ = nullptr;
  size_t recordedBytes_ = 0;  // what step.done holds, over every step of the play
  std::vector<norvo::ScriptError> errors_;
};

}  // namespace hostsim
