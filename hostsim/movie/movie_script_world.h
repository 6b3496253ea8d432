// The movie as Norvo statements see it when they run through the movie's "do" handler while the
// movie is edited, not played: members of its cast libraries, the score's cells at the playhead
// as sprites (read-only: no sprite plays yet), no behaviours, the mouse up and outside the stage,
// and `go` moving the playhead.
#pragma once

#include "hostsim/movie/movie_model.h"
#include "hostsim/norvo/script_world.h"

namespace hostsim {

class MovieScriptWorld : public norvo::ScriptWorld {
 public:
  explicit MovieScriptWorld(MovieModel& model) : model_(model) {}

  int32_t ActiveCastLib() override;
  bool CastLibExists(int32_t number) override;
  int32_t MemberNamed(int32_t castLib, const std::string& name) override;
  norvo::Value MemberProperty(MemberRef member, const std::string& property) override;
  norvo::Value SpriteProperty(int32_t channel, const std::string& property) override;
  void SetSpriteProperty(int32_t channel, const std::string& property,
                         const norvo::Value& value) override;
  void SetScriptList(int32_t channel, const std::vector<MemberRef>& scripts) override;
  std::vector<norvo::InstanceRef> Behaviours(int32_t channel) override;
  std::vector<int32_t> Channels() override;
  norvo::Value The(const std::string& property) override;
  void Go(int32_t frame) override;

 private:
  MovieModel& model_;
};

// What scripts read of members, shared by the edited and the playing movie: the lowest member of
// `castLib` named `name` without regard to case (0 for none), and a member's "name" and "type".
int32_t FindMemberNamed(const MovieModel& model, int32_t castLib, const std::string& name);
norvo::Value MemberPropertyOf(const MovieModel& model, MemberRef member,
                              const std::string& property);

}  // namespace hostsim
