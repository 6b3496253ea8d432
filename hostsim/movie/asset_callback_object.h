// The AssetCallback the host hands an importer instance (SetAssetCallback). Its only use to the
// module is its interface lookup, which gives the ImportTarget.
#pragma once

#include "host/movie.h"
#include "hostsim/core/host.h"
#include "hostsim/core/host_object.h"
#include "hostsim/movie/movie_model.h"

namespace hostsim {

class AssetCallbackObject : public HostObjectBase {
 public:
  explicit AssetCallbackObject(const MovieModel& model);
  ResultCode Lookup(const Guid& iid, void** out) override;

 private:
  const MovieModel& model_;
};

}  // namespace hostsim
