// A Host with every part of the stand-in installed, as tools and tests start from: the memory and
// value services, the imaging objects (format registry, reader catalogue over the installed
// readers), the preference and registry stores, and the loader that brings the module in.
//
// Parts kept elsewhere plug in through StandardHostOptions: `decoders` gives the job maker of
// each installed reader (the real PNG, GIF and JPEG decoders), and each of `parts` is called once
// the core is in place, to install more services and classes (media, data sources, files, the
// movie). Until a part installs them, MediaUtilities and the DataSourceFactory are stand-ins that
// hold references like the real ones and answer kHostErrNotInstalled to every operation.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "hostsim/handle_allocator.h"
#include "hostsim/host.h"
#include "hostsim/image_reader.h"
#include "hostsim/loader.h"
#include "hostsim/reader_catalog.h"
#include "hostsim/stores.h"
#include "hostsim/value_utilities.h"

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
  // The decoding job maker for a reader of a format id; none leaves jobs answering
  // kHostErrNotInstalled.
  std::function<ImageReaderObject::JobMaker(uint16_t formatId)> decoders;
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

  // The installed readers, in catalogue order.
  const ReaderList& readers() const { return *readers_; }
  // A reader of a format name with the options' decoder, not yet installed; none for an unknown
  // name.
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
  std::shared_ptr<HostObjectBase> mediaStandIn_;
  // Last, so the module is unloaded before the services it may still point at go.
  std::unique_ptr<ModuleLoader> loader_;
};

// The format id of a reader name ("png" ...), 0 when unknown.
uint16_t ReaderFormatId(const std::string& name);

}  // namespace hostsim
