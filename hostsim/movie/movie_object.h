// The Movie host object: the movie's properties ("frame", "activeCastLib", "scoreSelection"), its
// handlers ("String" gives a value's text, "do" runs a statement through the model), and the way
// to its cast libraries and its score.
#pragma once

#include "host/movie.h"
#include "hostsim/core/host.h"
#include "hostsim/core/host_object.h"
#include "hostsim/movie/movie_model.h"

namespace hostsim {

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

}  // namespace hostsim
