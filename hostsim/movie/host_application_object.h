// The HostApplication service of the stand-in: the module's way to the movie being edited. Each
// GetService gives a fresh object; GetActiveMovie gives a fresh Movie over the same model.
#pragma once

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

}  // namespace hostsim
