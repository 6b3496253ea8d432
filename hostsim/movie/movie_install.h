// Puts a movie model into a Host: the HostApplication service whose active movie is the model,
// and the AssetCallback object the host hands an importer instance (SetAssetCallback), whose
// ImportTarget gives the model's insertion point. The caller keeps the Host and the model alive
// for as long as the module may hold any of these objects.
#pragma once

#include <memory>

#include "host/movie.h"
#include "hostsim/core/host.h"
#include "hostsim/movie/movie_model.h"
#include "hostsim/movie/asset_callback_object.h"

namespace hostsim {

// Registers the HostApplication service (kHostApplicationId): each GetService gives a new
// application object with one reference for the caller.
void InstallMovie(Host& host, MovieModel& model);

// The asset callback for one importer instance. The host keeps the returned object; to hand it
// to the module, pass `callback->Borrow<AssetCallback>()` (the module takes its own reference)
// or `Handout<AssetCallback>()` when the module adopts a reference.
std::shared_ptr<AssetCallbackObject> MakeAssetCallback(const MovieModel& model);

}  // namespace hostsim
