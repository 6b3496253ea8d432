/*
 * Assembles a complete host for tools and tests. The constructor makes the readers, installs the
 * core services and classes, creates the loader over the finished host and then runs the caller's
 * parts, so a part can use everything before it. Services are single objects shared by those who
 * ask, while the imaging classes make a new object for each request. The reader list is shared
 * between this object and the catalogue maker.
 */
#include "hostsim/session/standard_host.h"

#include <stdexcept>

#include "host/host_classes.h"
#include "host/imaging.h"
#include "hostsim/imaging/format_registry.h"
#include "hostsim/imaging/formats.h"
#include "hostsim/core/host_codes.h"
#include "hostsim/imaging/imaging_install.h"
#include "hostsim/movie/movie_install.h"

namespace hostsim {
namespace {

// A maker that hands out a shared service with a new reference each time.
template <class Abi, class Object>
Host::Maker Shared(std::shared_ptr<Object> object) {
  // The lambda keeps its own shared pointer, so the service lives as long as the maker does.
  return [object](void** out) {
    *out = object->template Handout<Abi>();
    return kOk;
  };
}

}  // namespace

uint16_t ReaderFormatId(const std::string& name) {
  if (name == "png") return kPngFormatId;
  if (name == "gif") return kGifFormatId;
  if (name == "jpeg") return kJpegFormatId;
  return 0;
}

StandardHost::StandardHost(StandardHostOptions options)
    : options_(std::move(options)),
      readers_(std::make_shared<ReaderList>()),
      movie_(std::make_unique<MovieModel>()) {
  for (const std::string& name : options_.readers) {
    std::shared_ptr<ImageReaderObject> reader = MakeReader(name);
    // An unknown name stops construction before any service is installed or the loader exists.
    if (!reader) throw std::invalid_argument("unknown reader: " + name);
    readers_->push_back(std::move(reader));
  }
  InstallCore();
  loader_ = std::make_unique<ModuleLoader>(host_);
  for (const auto& part : options_.parts) part(*this);
}

// The loader goes first because unloading calls into the module, which may still use the host's
// services.
StandardHost::~StandardHost() { loader_.reset(); }

void StandardHost::InstallCore() {
  handles_ = MakeObject<HandleAllocatorObject>();
  valueUtilities_ = MakeObject<ValueUtilitiesObject>(host_);
  registry_ = MakeObject<RegistryStoreObject>();
  if (options_.preferenceStore) {
    preferences_ = options_.preferencesFile
                       ? MakeObject<PreferenceStoreObject>(*options_.preferencesFile)
                       : MakeObject<PreferenceStoreObject>();
  }
  host_.AddService(kHandleAllocatorId, Shared<HandleAllocator>(handles_));
  host_.AddService(kValueUtilitiesId, Shared<ValueUtilities>(valueUtilities_));

  // Media utilities and files get the same log, so they must be installed with this one object.
  auto reads = std::make_shared<FileReadLog>();
  InstallMediaUtilities(host_, media_, handles_, reads);
  InstallFiles(host_, reads);
  InstallDataSources(host_);
  // Members take their media from the same table MediaFromFileData fills.
  movie_->media = std::shared_ptr<MediaTable>(&media_, [](MediaTable*) {});
  InstallMovie(host_, *movie_);

  // Each CreateObject of the imaging class makes a new object, as the application does.
  host_.AddClass(kImagingServicesClassId, kFormatRegistryId, [](void** out) {
    *out = MakeObject<FormatRegistryObject>()->Handout<FormatRegistry>();
    return kOk;
  });
  // The maker captures the list itself, not a copy, so readers installed or removed later show up
  // in catalogues made afterwards.
  std::shared_ptr<const ReaderList> installed = readers_;
  host_.AddClass(kImagingServicesClassId, kReaderCatalogId, [installed](void** out) {
    *out = MakeObject<ReaderCatalogObject>(installed)->Handout<ReaderCatalog>();
    return kOk;
  });
}

std::shared_ptr<ImageReaderObject> StandardHost::MakeReader(const std::string& name) {
  if (name == "png") return MakePngReader();
  if (name == "gif") return MakeGifReader();
  if (name == "jpeg") return MakeJpegReader();
  return nullptr;
}

std::shared_ptr<AssetCallbackObject> StandardHost::MakeAssetCallback() {
  // The qualifier is needed: inside the class, the plain name would find this member, which takes
  // no argument.
  return hostsim::MakeAssetCallback(*movie_);
}

void StandardHost::InstallReader(std::shared_ptr<ImageReaderObject> reader) {
  // A null reader is ignored, so the result of MakeReader for an unknown name can be passed
  // straight in.
  if (reader) readers_->push_back(std::move(reader));
}

// The list is emptied in place. Putting a new list in readers_ would leave the catalogue maker
// with the old one.
void StandardHost::RemoveReaders() { readers_->clear(); }

}  // namespace hostsim
