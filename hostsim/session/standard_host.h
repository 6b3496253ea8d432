// A Host with every part of the stand-in installed, as tools and tests start from: the memory and
// value services, the imaging objects (format registry, reader catalogue over the installed
// readers, data sources), files, media, the movie model with its HostApplication service, the
// preference and registry stores, and the loader that brings the module in.
//
// What a test or tool varies comes in StandardHostOptions: which readers are installed and in
// what order, the preference store's file or no store. Each of `parts` is called once everything
// else is in place, to add or replace services and classes (a service or class installed again
// replaces the earlier one).
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "hostsim/memory/handle_allocator.h"
#include "hostsim/core/host.h"
#include "hostsim/imaging/image_reader.h"
#include "hostsim/session/loader.h"
#include "hostsim/imaging/media_table.h"
#include "hostsim/movie/movie_model.h"
#include "hostsim/movie/asset_callback_object.h"
#include "hostsim/imaging/reader_catalog.h"
#include "hostsim/stores/stores.h"
#include "hostsim/values/value_utilities.h"

namespace hostsim {

class StandardHost;

struct StandardHostOptions {
  // Installed readers by format name ("png", "gif", "jpeg"), in catalogue order; a name may come
  // twice, and the later reader of a format then follows the earlier one.
  std::vector<std::string> readers = {"png", "gif", "jpeg"};
  // Whether the host has a preference store to hand the importer, and the file it is kept in
  // (none: kept in memory for the life of the host).
  bool preferenceStore = true;
  std::optional<std::filesystem::path> preferencesFile;
  // Installers of further parts, called in order after the core parts.
  std::vector<std::function<void(StandardHost&)>> parts;
};

class StandardHost {
 public:
  // Throws std::invalid_argument for a reader name it does not know.
  explicit StandardHost(StandardHostOptions options = {});
  ~StandardHost();
  StandardHost(const StandardHost&) = delete;
  StandardHost& operator=(const StandardHost&) = delete;

  Host& host() { return host_; }
  ModuleLoader& loader() { return *loader_; }
  HandleAllocatorObject& handles() { return *handles_; }
  ValueUtilitiesObject& valueUtilities() { return *valueUtilities_; }
  RegistryStoreObject& registry() { return *registry_; }
  // None when the options asked for no store.
  PreferenceStoreObject* preferences() { return preferences_.get(); }
  std::shared_ptr<PreferenceStoreObject> preferenceStore() { return preferences_; }
  MovieModel& movie() { return *movie_; }
  MediaTable& media() { return media_; }
  // The asset callback to hand an importer instance, over this host's movie.
  std::shared_ptr<AssetCallbackObject> MakeAssetCallback();

  // The installed readers, in catalogue order.
  const ReaderList& readers() const { return *readers_; }
  // A new reader of a format name ("png", "gif", "jpeg") with its real decoder, not yet
  // installed; none for an unknown name.
  std::shared_ptr<ImageReaderObject> MakeReader(const std::string& name);
  void InstallReader(std::shared_ptr<ImageReaderObject> reader);
  void RemoveReaders();

  const StandardHostOptions& options() const { return options_; }

 private:
  void InstallCore();

  StandardHostOptions options_;
  Host host_;
  std::shared_ptr<HandleAllocatorObject> handles_;
  std::shared_ptr<ValueUtilitiesObject> valueUtilities_;
  std::shared_ptr<RegistryStoreObject> registry_;
  std::shared_ptr<PreferenceStoreObject> preferences_;
  std::shared_ptr<ReaderList> readers_;
  std::unique_ptr<MovieModel> movie_;
  MediaTable media_;
  // Last, so the module is unloaded before the services it may still point at go.
  std::unique_ptr<ModuleLoader> loader_;
};

// The format id of a reader name ("png" ...), 0 when unknown.
uint16_t ReaderFormatId(const std::string& name);

}  // namespace hostsim
