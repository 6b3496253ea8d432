// What a running Norvo script reaches outside itself: the movie's members, the sprites of the
// current frame with their behaviours, the mouse, the playhead, and the places where the host
// notes what scripts did. The player gives scripts the playing movie; the movie's "do" handler
// gives them the movie as it is being edited. A function that cannot do what it is asked calls
// Fail with the reason; the interpreter adds where it happened.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "hostsim/norvo/norvo_value.h"

namespace hostsim::norvo {

// The limits of the host's numbering that scripts run into.
constexpr int32_t kMaxMemberNumber = 32000;
constexpr int32_t kMaxChannel = 1000;

class ScriptWorld {
 public:
  virtual ~ScriptWorld() = default;

  // The cast library that member(n) and member("name") look in.
  virtual int32_t ActiveCastLib() = 0;
  virtual bool CastLibExists(int32_t number) = 0;
  // The lowest-numbered member of `castLib` with that name, compared without regard to case;
  // 0 when none has it.
  virtual int32_t MemberNamed(int32_t castLib, const std::string& name) = 0;
  // A member's "name" or "type" (lower-case `property`).
  virtual Value MemberProperty(MemberRef member, const std::string& property) = 0;

  // A sprite's property (lower-case: member, visible, visibility, loch, locv, loc).
  virtual Value SpriteProperty(int32_t channel, const std::string& property) = 0;
  virtual void SetSpriteProperty(int32_t channel, const std::string& property,
                                 const Value& value) = 0;
  virtual void SetScriptList(int32_t channel, const std::vector<MemberRef>& scripts) = 0;
  // The behaviours of the sprite in `channel`, in script-list order; none for an empty channel.
  virtual std::vector<InstanceRef> Behaviours(int32_t channel) = 0;
  // The channels that hold a sprite in the current frame, in channel order.
  virtual std::vector<int32_t> Channels() = 0;

  // "the rollover", "the mouseup", "the mousedown", "the frame", "the lastframe".
  virtual Value The(const std::string& property) = 0;
  // Sends the playhead to `frame` when the current frame is done.
  virtual void Go(int32_t frame) = 0;
  virtual void UpdateStage() {}

  // Notes: a statement run with `do` by the behaviour in `channel` (0 outside any sprite); a
  // sendAllSprites that no behaviour answered.
  virtual void RanDo(int32_t /*channel*/, const std::string& /*statement*/) {}
  virtual void Unanswered(const std::string& /*message*/) {}

  // The items (members, frames, channels) the world walked for scripts since the last call; the
  // interpreter charges them to the event's budget like the lists it walks itself.
  size_t TakeWalked() {
    const size_t walked = walked_;
    walked_ = 0;
    return walked;
  }

 protected:
  void Walked(size_t items) { walked_ += items; }

 private:
  size_t walked_ = 0;
};

}  // namespace hostsim::norvo
