// The movie as Norvo statements see it. MovieWorld holds the rules every statement follows
// wherever it runs, so that a statement means the same during an import and in play: which
// members exist and what they are called, what a sprite's properties read as, which frames the
// playhead may go to (1 to the score's last frame) and what "the frame" and "the lastFrame"
// answer. The edited and the playing movie differ only in where the playhead, the sprites and the
// mouse come from.
//
// MovieScriptWorld is the movie while it is edited, not played, for the movie's "do" handler:
// the score's cells at the playhead as sprites (read-only: no sprite plays yet), no behaviours,
// the mouse up and outside the stage, and `go` moving the playhead.
#pragma once

#include "hostsim/movie/movie_model.h"
#include "hostsim/norvo/script_world.h"

namespace hostsim {

// What a sprite shows, as scripts read and write it.
struct SpriteView {
  MemberRef member{0, 0};
  HostPoint loc{0, 0};
  bool visible = true;
};

class MovieWorld : public norvo::ScriptWorld {
 public:
  explicit MovieWorld(MovieModel& model) : model_(model) {}

  int32_t ActiveCastLib() final;
  bool CastLibExists(int32_t number) final;
  int32_t MemberNamed(int32_t castLib, const std::string& name) final;
  norvo::Value MemberProperty(MemberRef member, const std::string& property) final;
  void SetScriptList(int32_t channel, const std::vector<MemberRef>& scripts) final;
  norvo::Value The(const std::string& property) final;
  // Frames 1 to the score's last frame; any other is a script error.
  void Go(int32_t frame) final;

  // A sprite's member, visible (visibility), loc, locH or locV.
  static norvo::Value SpritePropertyOf(const SpriteView& sprite, const std::string& property);
  // Sets one of those on `sprite`; a value of the wrong kind is a script error.
  static void SetSpritePropertyOf(SpriteView& sprite, const std::string& property,
                                  const norvo::Value& value);

 protected:
  virtual int32_t PlayheadFrame() const = 0;
  virtual int32_t Rollover() const = 0;
  virtual bool MouseDown() const = 0;
  // Called with a frame that Go checked.
  virtual void SendPlayhead(int32_t frame) = 0;

  MovieModel& model_;
};

class MovieScriptWorld : public MovieWorld {
 public:
  explicit MovieScriptWorld(MovieModel& model) : MovieWorld(model) {}

  norvo::Value SpriteProperty(int32_t channel, const std::string& property) override;
  void SetSpriteProperty(int32_t channel, const std::string& property,
                         const norvo::Value& value) override;
  std::vector<norvo::InstanceRef> Behaviours(int32_t channel) override;
  std::vector<int32_t> Channels() override;

 private:
  int32_t PlayheadFrame() const override { return model_.frame; }
  int32_t Rollover() const override { return 0; }
  bool MouseDown() const override { return false; }
  void SendPlayhead(int32_t frame) override { model_.frame = frame; }
};

}  // namespace hostsim
