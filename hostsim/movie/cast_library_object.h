// The CastLibrary host object: free member numbers, members by number, and new empty members of
// the "bitmap" or "script" type.
#pragma once

#include "host/movie.h"
#include "hostsim/core/host.h"
#include "hostsim/core/host_object.h"
#include "hostsim/movie/movie_model.h"

namespace hostsim {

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

}  // namespace hostsim
