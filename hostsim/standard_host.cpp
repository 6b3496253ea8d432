/*
 * Assembles a host from its options in a fixed order: the named readers, the core services and
 * imaging classes, the module loader, and last the caller's part installers. Shared services are
 * registered through makers that hand out new references to one object, while the imaging classes
 * build a new object on each request. Interfaces whose real implementation lives elsewhere get an
 * operation table of refusing functions, carried by one small generic object.
 */
#include "hostsim/standard_host.h"

#include <stdexcept>

#include "host/host_classes.h"
#include "host/imaging.h"
#include "host/media_utilities.h"
#include "hostsim/format_registry.h"
#include "hostsim/formats.h"
#include "hostsim/host_codes.h"

namespace hostsim {
namespace {

// ---- Stand-ins for parts installed elsewhere: references like the real objects, and every
// operation answers kHostErrNotInstalled, so a module path that reaches them fails visibly.

ResultCode HOSTCALL MemberRefFromValueNone(MediaUtilities*, const HostValue*, MemberRef* out) {
  if (out != nullptr) *out = MemberRef{0, 0};
  HOSTSIM_GATE("MediaUtilities.MemberRefFromValue");
  return kHostErrNotInstalled;
}
ResultCode HOSTCALL ValueFromMemberRefNone(MediaUtilities*, const MemberRef*, HostValue* out) {
  if (out != nullptr) *out = HostValue{};
  HOSTSIM_GATE("MediaUtilities.ValueFromMemberRef");
  return kHostErrNotInstalled;
}
ResultCode HOSTCALL MediaFromFileDataNone(MediaUtilities*, HostSymbol, uint32_t, HostHandle,
                                          uint32_t, const MediaParams*, HostValue* media) {
  if (media != nullptr) *media = HostValue{};
  HOSTSIM_GATE("MediaUtilities.MediaFromFileData");
  return kHostErrNotInstalled;
}
// The entries are matched to the table's slots by position, so their order must follow the
// declaration of MediaUtilitiesOps.
constexpr MediaUtilitiesOps kMediaStandInOps = {HOSTSIM_OBJECT_OPS(MediaUtilities),
                                                MemberRefFromValueNone, ValueFromMemberRefNone,
                                                MediaFromFileDataNone};

ResultCode HOSTCALL NewDataSourceNone(DataSourceFactory*, DataSource** out) {
  if (out != nullptr) *out = nullptr;
  HOSTSIM_GATE("DataSourceFactory.NewDataSource");
  return kHostErrNotInstalled;
}
ResultCode HOSTCALL OpenFileSourceNone(DataSourceFactory*, DataSource*, const SourceFormat*,
                                       const char*, int32_t) {
  HOSTSIM_GATE("DataSourceFactory.OpenFileSource");
  return kHostErrNotInstalled;
}
constexpr DataSourceFactoryOps kFactoryStandInOps = {HOSTSIM_OBJECT_OPS(DataSourceFactory),
                                                     NewDataSourceNone, nullptr,
                                                     OpenFileSourceNone};

// Adds no state or behaviour of its own: the operation table passed in decides which interface the
// object presents, so this class serves for both MediaUtilities and DataSourceFactory.
class StandIn : public HostObjectBase {
 public:
  StandIn(const void* operations, std::string kind) : HostObjectBase(operations, std::move(kind)) {}
};

// A maker that hands out a shared service with a new reference each time.
template <class Abi, class Object>
Host::Maker Shared(std::shared_ptr<Object> object) {
  // The lambda holds its own shared_ptr, so the service lives at least as long as the maker does.
  return [object](void** out) {
    *out = object->template Handout<Abi>();
    return kOk;
  };
}

}  // namespace

// The match is exact: "PNG" or "jpg" gives 0, which MakeReader turns into no reader and the
// constructor into an exception.
uint16_t ReaderFormatId(const std::string& name) {
  if (name == "png") return kPngFormatId;
  if (name == "gif") return kGifFormatId;
  if (name == "jpeg") return kJpegFormatId;
  return 0;
}

StandardHost::StandardHost(StandardHostOptions options)
    : options_(std::move(options)), readers_(std::make_shared<ReaderList>()) {
  // Runs before anything is registered with host_, so an unknown name stops construction early.
  // MakeReader already depends on options_ here, for the decoders.
  for (const std::string& name : options_.readers) {
    std::shared_ptr<ImageReaderObject> reader = MakeReader(name);
    if (!reader) throw std::invalid_argument("unknown reader: " + name);
    readers_->push_back(std::move(reader));
  }
  InstallCore();
  loader_ = std::make_unique<ModuleLoader>(host_);
  // Parts come last because each receives this object and may call loader() or handles(), which
  // dereference pointers set just above.
  for (const auto& part : options_.parts) part(*this);
}

// Resetting the loader by hand makes it go while every other member is still alive, whatever the
// order of declaration.
StandardHost::~StandardHost() { loader_.reset(); }

void StandardHost::InstallCore() {
  handles_ = MakeObject<HandleAllocatorObject>();
  valueUtilities_ = MakeObject<ValueUtilitiesObject>(host_);
  registry_ = MakeObject<RegistryStoreObject>();
  // Without this option preferences_ stays null. Neither store is added to host_ here; both are
  // reached through the accessors.
  if (options_.preferenceStore) {
    preferences_ = options_.preferencesFile
                       ? MakeObject<PreferenceStoreObject>(*options_.preferencesFile)
                       : MakeObject<PreferenceStoreObject>();
  }
  host_.AddService(kHandleAllocatorId, Shared<HandleAllocator>(handles_));
  host_.AddService(kValueUtilitiesId, Shared<ValueUtilities>(valueUtilities_));

  mediaStandIn_ = MakeObject<StandIn>(&kMediaStandInOps, "MediaUtilities");
  host_.AddService(kMediaUtilitiesId, Shared<MediaUtilities>(mediaStandIn_));

  // Each CreateObject of the imaging class makes a new object, as the application does.
  host_.AddClass(kImagingServicesClassId, kFormatRegistryId, [](void** out) {
    *out = MakeObject<FormatRegistryObject>()->Handout<FormatRegistry>();
    return kOk;
  });
  // The maker captures the list itself, not a copy, so a catalogue created after InstallReader or
  // RemoveReaders is built from the changed list. The const view keeps catalogues from altering
  // it.
  std::shared_ptr<const ReaderList> installed = readers_;
  host_.AddClass(kImagingServicesClassId, kReaderCatalogId, [installed](void** out) {
    *out = MakeObject<ReaderCatalogObject>(installed)->Handout<ReaderCatalog>();
    return kOk;
  });
  // All three registrations share one class id and differ in the interface id, which selects the
  // object that is made.
  host_.AddClass(kImagingServicesClassId, kDataSourceFactoryId, [](void** out) {
    *out = MakeObject<StandIn>(&kFactoryStandInOps, "DataSourceFactory")
               ->Handout<DataSourceFactory>();
    return kOk;
  });
}

std::shared_ptr<ImageReaderObject> StandardHost::MakeReader(const std::string& name) {
  const uint16_t formatId = ReaderFormatId(name);
  if (formatId == 0) return nullptr;
  ImageReaderObject::JobMaker jobs;
  // With no decoders option, jobs stays empty and the reader is still made.
  if (options_.decoders) jobs = options_.decoders(formatId);
  return MakeObject<ImageReaderObject>(name, formatId, std::move(jobs));
}

// A null reader is ignored, so the result of MakeReader can be passed straight in. Duplicates are
// kept, and a new reader goes last.
void StandardHost::InstallReader(std::shared_ptr<ImageReaderObject> reader) {
  if (reader) readers_->push_back(std::move(reader));
}

// Empties the list in place: putting a new list in readers_ would leave the catalogue maker
// holding the old one.
void StandardHost::RemoveReaders() { readers_->clear(); }

}  // namespace hostsim
