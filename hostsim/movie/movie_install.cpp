/*
 * Ties a movie model to a host through a service factory that captures both by reference, so each
 * request builds an application object over the live model.
 */
#include "hostsim/movie/movie_install.h"

#include "hostsim/movie/host_application_object.h"

namespace hostsim {

void InstallMovie(Host& host, MovieModel& model) {
  host.AddService(kHostApplicationId, [&host, &model](void** out) -> ResultCode {
    *out = MakeObject<HostApplicationObject>(host, model)->Handout<HostApplication>();
    return kOk;
  });
}

std::shared_ptr<AssetCallbackObject> MakeAssetCallback(const MovieModel& model) {
  return MakeObject<AssetCallbackObject>(model);
}

}  // namespace hostsim
