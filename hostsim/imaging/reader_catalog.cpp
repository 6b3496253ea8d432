#include "hostsim/imaging/reader_catalog.h"

#include "host/plugin_abi.h"
#include "hostsim/core/host_codes.h"

namespace hostsim {
namespace {

ResultCode HOSTCALL EnumerateReadersOp(ReaderCatalog* self, int32_t, int32_t count,
                                       const Guid* ids, ReaderEnumerator** out) {
  if (out != nullptr) *out = nullptr;
  HOSTSIM_GATE("ReaderCatalog.EnumerateReaders");
  return HostObjectBase::As<ReaderCatalogObject>(self)->Enumerate(count, ids, out);
}

constexpr ReaderCatalogOps kCatalogOps = {HOSTSIM_OBJECT_OPS(ReaderCatalog), nullptr,
                                          EnumerateReadersOp};

ResultCode HOSTCALL NextReaderOp(ReaderEnumerator* self, uint32_t count, ImageReader** readers,
                                 uint32_t* fetched) {
  if (readers != nullptr) {
    for (uint32_t i = 0; i < count; ++i) readers[i] = nullptr;
  }
  if (fetched != nullptr) *fetched = 0;
  HOSTSIM_GATE("ReaderEnumerator.NextReader");
  return HostObjectBase::As<ReaderEnumeratorObject>(self)->Next(count, readers, fetched);
}

ResultCode HOSTCALL ResetEnumerationOp(ReaderEnumerator* self) {
  HOSTSIM_GATE("ReaderEnumerator.ResetEnumeration");
  return HostObjectBase::As<ReaderEnumeratorObject>(self)->Reset();
}

constexpr ReaderEnumeratorOps kEnumeratorOps = {HOSTSIM_OBJECT_OPS(ReaderEnumerator),
                                                NextReaderOp, nullptr, ResetEnumerationOp};

}  // namespace

ReaderCatalogObject::ReaderCatalogObject(std::shared_ptr<const ReaderList> installed)
    : HostObjectBase(&kCatalogOps, "ReaderCatalog"), installed_(std::move(installed)) {}

ResultCode ReaderCatalogObject::Enumerate(int32_t count, const Guid* ids, ReaderEnumerator** out) {
  if (out == nullptr || count < 0 || (count > 0 && ids == nullptr)) return kHostErrBadArgument;
  // Every installed reader delivers pixels to a pixel receiver; a request that does not name
  // that interface finds none of them.
  bool deliverable = false;
  for (int32_t i = 0; i < count; ++i) {
    if (GuidEqual(ids[i], kPixelReceiverInterfaceId)) deliverable = true;
  }
  ReaderList listed;
  if (deliverable && installed_) listed = *installed_;
  *out = MakeObject<ReaderEnumeratorObject>(std::move(listed))->Handout<ReaderEnumerator>();
  return kOk;
}

ReaderEnumeratorObject::ReaderEnumeratorObject(ReaderList readers)
    : HostObjectBase(&kEnumeratorOps, "ReaderEnumerator"), readers_(std::move(readers)) {}

ResultCode ReaderEnumeratorObject::Next(uint32_t count, ImageReader** readers, uint32_t* fetched) {
  if (readers == nullptr && count > 0) return kHostErrBadArgument;
  uint32_t given = 0;
  while (given < count && next_ < readers_.size()) {
    readers[given++] = readers_[next_++]->Handout<ImageReader>();
  }
  if (fetched != nullptr) *fetched = given;
  return given == count && count > 0 ? kOk : kHostEnumerationEnd;
}

ResultCode ReaderEnumeratorObject::Reset() {
  next_ = 0;
  return kOk;
}

}  // namespace hostsim
