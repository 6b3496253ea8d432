// The ImportTarget host object, found through the asset callback: where the import's new members
// go (the model's target cast library and insertion member).
#pragma once

#include "host/movie.h"
#include "hostsim/core/host.h"
#include "hostsim/core/host_object.h"
#include "hostsim/movie/movie_model.h"

namespace hostsim {

class ImportTargetObject : public HostObjectBase {
 public:
  explicit ImportTargetObject(const MovieModel& model);
  ResultCode GetInsertionPoint(InsertionPoint* out);

 private:
  const MovieModel& model_;
};

}  // namespace hostsim
