// The host objects through which the module reads and changes the movie of movie_model.h: the
// host application, the movie (properties and the "String" and "do" handlers), cast libraries and
// members, score access with its sprite cells, and the asset callback with its import target.
// Each object is made fresh when the module asks for it and lives as long as the module's
// references; the movie model and the Host they serve must outlive them.
//
// Score edits: BeginFrameEdits reads the edit frame's cells into an edit buffer; the sprites of
// GetChannelSprite and GetScriptSprite read and change that buffer; StoreFrame writes the buffer
// into the score (this is the moment a change becomes visible in the movie) and moves the edit
// frame on by one. EndFrameEdits drops a buffer that was changed but not stored (and counts it in
// the model), and CommitScoreEdits only counts: the score already holds every stored frame. A
// sprite is good for the frame it was given in; once that frame is stored or the edit frame
// changes, its operations answer kErrMovieStaleSprite.
#pragma once

#include <memory>

#include "host/movie.h"
#include "hostsim/core/host.h"
#include "hostsim/core/host_object.h"
#include "hostsim/movie/movie_model.h"

namespace hostsim {

class HostApplicationObject : public HostObjectBase {
 public:
  HostApplicationObject(Host& host, MovieModel& model);
  ResultCode GetActiveMovie(Movie** out);

 private:
  Host& host_;
  MovieModel& model_;
};

class MovieObject : public HostObjectBase {
 public:
  MovieObject(Host& host, MovieModel& model);
  ResultCode GetMovieProp(HostSymbol name, HostValue* out);
  ResultCode SetMovieProp(HostSymbol name, const HostValue* value);
  ResultCode CallHandler(HostSymbol handler, int32_t count, const HostValue* arguments,
                         HostValue* result);
  ResultCode GetCastLibrary(int32_t number, CastLibrary** out);
  ResultCode GetScoreAccess(ScoreAccess** out);

 private:
  Host& host_;
  MovieModel& model_;
};

class CastLibraryObject : public HostObjectBase {
 public:
  CastLibraryObject(Host& host, MovieModel& model, int32_t number);
  ResultCode NextFreeMember(int32_t number, int32_t* next);
  ResultCode GetMember(int32_t number, CastMember** out);
  ResultCode CreateMember(int32_t number, HostSymbol type);

 private:
  Host& host_;
  MovieModel& model_;
  int32_t number_;
};

class CastMemberObject : public HostObjectBase {
 public:
  CastMemberObject(Host& host, MovieModel& model, MemberRef ref);
  ResultCode GetMemberProp(HostSymbol name, HostValue* out);
  ResultCode SetMemberProp(HostSymbol name, const HostValue* value);
  ResultCode AttachMedia(const HostValue* media);

 private:
  Host& host_;
  MovieModel& model_;
  MemberRef ref_;
};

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

// A cell of the edit frame: channel 1 and up, or 0 for the frame-script cell.
class ScoreSpriteObject : public HostObjectBase {
 public:
  ScoreSpriteObject(Host& host, std::shared_ptr<ScoreAccessObject> access, int32_t channel,
                    uint64_t generation);
  ResultCode GetSpriteProp(HostSymbol name, HostValue* out);
  ResultCode SetSpriteProp(HostSymbol name, const HostValue* value);

 private:
  bool Current() const;
  Host& host_;
  std::shared_ptr<ScoreAccessObject> access_;
  int32_t channel_;
  uint64_t generation_;
};

class ImportTargetObject : public HostObjectBase {
 public:
  explicit ImportTargetObject(const MovieModel& model);
  ResultCode GetInsertionPoint(InsertionPoint* out);

 private:
  const MovieModel& model_;
};

// The host's callback for an importer: its lookup gives the ImportTarget.
class AssetCallbackObject : public HostObjectBase {
 public:
  explicit AssetCallbackObject(const MovieModel& model);
  ResultCode Lookup(const Guid& iid, void** out) override;

 private:
  const MovieModel& model_;
};

}  // namespace hostsim
