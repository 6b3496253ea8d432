// The ScoreAccess host object: edits of the score, frame by frame.
//
// Score edits: BeginFrameEdits reads the edit frame's cells into an edit buffer; the sprites of
// GetChannelSprite and GetScriptSprite read and change that buffer; StoreFrame writes the buffer
// into the score (this is the moment a change becomes visible in the movie) and moves the edit
// frame on by one. EndFrameEdits drops a buffer that was changed but not stored (and counts it in
// the model), and CommitScoreEdits only counts: the score already holds every stored frame. A
// sprite is good for the frame it was given in; once that frame is stored or the edit frame
// changes, its operations answer kErrMovieStaleSprite.
#pragma once

#include "host/movie.h"
#include "hostsim/core/host.h"
#include "hostsim/core/host_object.h"
#include "hostsim/movie/movie_model.h"

namespace hostsim {

class ScoreSpriteObject;

class ScoreAccessObject : public HostObjectBase {
 public:
  ScoreAccessObject(Host& host, MovieModel& model);
  ResultCode CommitScoreEdits();
  ResultCode BeginFrameEdits();
  ResultCode EndFrameEdits();
  ResultCode SetEditFrame(int32_t frame);
  ResultCode SetScoreEditOption(const int32_t* option);
  ResultCode StoreFrame();
  ResultCode GetScriptSprite(ScoreSprite** out);
  ResultCode GetChannelSprite(int32_t channel, ScoreSprite** out);

  int32_t editFrame() const { return editFrame_; }

 private:
  friend class ScoreSpriteObject;
  void LoadBuffer();
  ResultCode MakeSprite(int32_t channel, ScoreSprite** out);

  Host& host_;
  MovieModel& model_;
  int32_t editFrame_;
  bool editing_ = false;
  bool dirty_ = false;
  uint64_t generation_ = 0;  // changes whenever the buffer stops being the one sprites were given
  FrameData buffer_;
};

}  // namespace hostsim
