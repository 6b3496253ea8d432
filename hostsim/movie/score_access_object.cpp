/*
 * Keeps one editing session as a small state: whether it is open, which frame is edited, a private
 * copy of that frame and a generation number. Loading the copy and ending the session raise the
 * generation, which is how sprites handed out earlier learn that they are stale. Frame and channel
 * numbers above the model's limits are recorded in the model as well as refused; those below 1 are
 * only refused.
 */
#include "hostsim/movie/score_access_object.h"

#include "hostsim/core/operation_table.h"
#include "hostsim/movie/score_sprite_object.h"

namespace hostsim {
namespace {

// Built at compile time and shared: the constructor hands the base class just the address of this
// one table.
constexpr ScoreAccessOps kScoreAccessOps = [] {
  ScoreAccessOps ops = OperationTable<ScoreAccessOps>();
  Bind<&ScoreAccessObject::CommitScoreEdits>(ops.CommitScoreEdits);
  Bind<&ScoreAccessObject::BeginFrameEdits>(ops.BeginFrameEdits);
  Bind<&ScoreAccessObject::EndFrameEdits>(ops.EndFrameEdits);
  Bind<&ScoreAccessObject::SetEditFrame>(ops.SetEditFrame);
  Bind<&ScoreAccessObject::SetScoreEditOption>(ops.SetScoreEditOption);
  Bind<&ScoreAccessObject::StoreFrame>(ops.StoreFrame);
  Bind<&ScoreAccessObject::GetScriptSprite>(ops.GetScriptSprite);
  Bind<&ScoreAccessObject::GetChannelSprite>(ops.GetChannelSprite);
  return ops;
}();

}  // namespace

ScoreAccessObject::ScoreAccessObject(Host& host, MovieModel& model)
    : HostObjectBase(&kScoreAccessOps, "ScoreAccess"), host_(host), model_(model),
      editFrame_(model.frame) {}

// A frame the score does not hold loads as an empty one. The dirty flag is cleared here, so a
// caller that gives up unsaved changes must count them before the call.
void ScoreAccessObject::LoadBuffer() {
  auto found = model_.frames.find(editFrame_);
  buffer_ = found == model_.frames.end() ? FrameData{} : found->second;
  dirty_ = false;
  ++generation_;
}

ResultCode ScoreAccessObject::CommitScoreEdits() {
  HOSTSIM_GATE("ScoreAccess.CommitScoreEdits");
  ++model_.scoreCommits;
  return kOk;
}

ResultCode ScoreAccessObject::BeginFrameEdits() {
  HOSTSIM_GATE("ScoreAccess.BeginFrameEdits");
  // A second call during a session changes nothing: the buffer keeps its unsaved changes and its
  // sprites stay current.
  if (!editing_) {
    editing_ = true;
    LoadBuffer();
  }
  return kOk;
}

ResultCode ScoreAccessObject::EndFrameEdits() {
  HOSTSIM_GATE("ScoreAccess.EndFrameEdits");
  if (!editing_) return kErrMovieNotEditing;
  if (dirty_) ++model_.droppedCellEdits;
  editing_ = false;
  dirty_ = false;
  ++generation_;
  return kOk;
}

ResultCode ScoreAccessObject::SetEditFrame(int32_t frame) {
  HOSTSIM_GATE("ScoreAccess.SetEditFrame");
  if (frame < 1 || frame > model_.maxFrames) {
    if (frame > model_.maxFrames) model_.refusedFrames.insert(frame);
    return kErrMovieBadNumber;
  }
  // Choosing the same frame again also reloads it: with frame 5 changed but not stored, setting 5
  // counts one dropped edit and reads 5 afresh. Outside a session the number is only kept for
  // BeginFrameEdits.
  if (editing_ && dirty_) ++model_.droppedCellEdits;
  editFrame_ = frame;
  if (editing_) LoadBuffer();
  return kOk;
}

ResultCode ScoreAccessObject::SetScoreEditOption(const int32_t* option) {
  if (option == nullptr) return kHostErrBadArgument;
  HOSTSIM_GATE("ScoreAccess.SetScoreEditOption");
  model_.scoreEditOption = *option;
  return kOk;
}

ResultCode ScoreAccessObject::StoreFrame() {
  HOSTSIM_GATE("ScoreAccess.StoreFrame");
  if (!editing_) return kErrMovieNotEditing;
  // The edit frame moves past the last frame after storing it; that frame has no place.
  if (editFrame_ > model_.maxFrames) {
    model_.refusedFrames.insert(editFrame_);
    return kErrMovieBadNumber;
  }
  // An empty frame is removed instead of stored. The test looks at entries, not at what they hold:
  // a channel set to member 0 still has its entry and keeps the frame in the score.
  if (buffer_.script.member == 0 && buffer_.sprites.empty()) {
    model_.frames.erase(editFrame_);
  } else {
    model_.frames[editFrame_] = buffer_;
  }
  // With 100 frames at most, storing frame 100 moves on to 101, and the next StoreFrame is refused
  // by the check above.
  ++editFrame_;
  LoadBuffer();
  return kOk;
}

ResultCode ScoreAccessObject::MakeSprite(int32_t channel, ScoreSprite** out) {
  // The sprite shares ownership of this object, so the buffer it points into outlives the module's
  // own reference. This needs the object to be held by a shared_ptr already.
  auto self = std::static_pointer_cast<ScoreAccessObject>(shared_from_this());
  *out = MakeObject<ScoreSpriteObject>(host_, self, channel, generation_)->Handout<ScoreSprite>();
  return kOk;
}

ResultCode ScoreAccessObject::GetScriptSprite(ScoreSprite** out) {
  if (out == nullptr) return kHostErrBadArgument;
  *out = nullptr;
  HOSTSIM_GATE("ScoreAccess.GetScriptSprite");
  if (!editing_) return kErrMovieNotEditing;
  return MakeSprite(0, out);
}

ResultCode ScoreAccessObject::GetChannelSprite(int32_t channel, ScoreSprite** out) {
  if (out == nullptr) return kHostErrBadArgument;
  *out = nullptr;
  HOSTSIM_GATE("ScoreAccess.GetChannelSprite");
  if (!editing_) return kErrMovieNotEditing;
  // Channel 0 is refused because it stands for the frame script, which GetScriptSprite hands out.
  if (channel < 1 || channel > model_.maxChannels) {
    if (channel > model_.maxChannels) model_.refusedChannels.insert(channel);
    return kErrMovieBadNumber;
  }
  return MakeSprite(channel, out);
}

}  // namespace hostsim
