/*
 * Gives the module image readers in two stages: the catalogue copies the installed list into a new
 * enumerator, and the enumerator hands the readers out in batches from a cursor. Since the
 * enumerator owns its copy, a reader installed after that call shows up only in a later
 * enumeration. Both calls clear their results before the gate, so a call that ends there leaves
 * nulls and a zero count behind.
 */
#include "hostsim/imaging/reader_catalog.h"

#include "host/module_ids.h"
#include "hostsim/core/host_codes.h"
#include "hostsim/core/operation_table.h"

namespace hostsim {
namespace {

constexpr ReaderCatalogOps kReaderCatalogOps = [] {
  ReaderCatalogOps ops = OperationTable<ReaderCatalogOps>();
  Bind<&ReaderCatalogObject::EnumerateReaders>(ops.EnumerateReaders);
  return ops;
}();

constexpr ReaderEnumeratorOps kReaderEnumeratorOps = [] {
  ReaderEnumeratorOps ops = OperationTable<ReaderEnumeratorOps>();
  Bind<&ReaderEnumeratorObject::NextReader>(ops.NextReader);
  Bind<&ReaderEnumeratorObject::ResetEnumeration>(ops.ResetEnumeration);
  return ops;
}();

}  // namespace

ReaderCatalogObject::ReaderCatalogObject(std::shared_ptr<const ReaderList> installed)
    : HostObjectBase(&kReaderCatalogOps, "ReaderCatalog"), installed_(std::move(installed)) {}

ResultCode ReaderCatalogObject::EnumerateReaders(int32_t, int32_t count, const Guid* ids,
                                                 ReaderEnumerator** out) {
  if (out != nullptr) *out = nullptr;
  HOSTSIM_GATE("ReaderCatalog.EnumerateReaders");
  if (out == nullptr || count < 0 || (count > 0 && ids == nullptr)) return kHostErrBadArgument;
  // Every installed reader delivers pixels to a pixel receiver; a request that does not name
  // that interface finds none of them.
  bool deliverable = false;
  for (int32_t i = 0; i < count; ++i) {
    if (GuidEqual(ids[i], kPixelReceiverInterfaceId)) deliverable = true;
  }
  ReaderList listed;
  // A request naming no pixel receiver, or a catalogue without a list, still gets an enumerator
  // and kOk; that enumerator is simply empty.
  if (deliverable && installed_) listed = *installed_;
  *out = MakeObject<ReaderEnumeratorObject>(std::move(listed))->Handout<ReaderEnumerator>();
  return kOk;
}

ReaderEnumeratorObject::ReaderEnumeratorObject(ReaderList readers)
    : HostObjectBase(&kReaderEnumeratorOps, "ReaderEnumerator"), readers_(std::move(readers)) {}

ResultCode ReaderEnumeratorObject::NextReader(uint32_t count, ImageReader** readers,
                                              uint32_t* fetched) {
  if (readers != nullptr) {
    for (uint32_t i = 0; i < count; ++i) readers[i] = nullptr;
  }
  if (fetched != nullptr) *fetched = 0;
  HOSTSIM_GATE("ReaderEnumerator.NextReader");
  if (readers == nullptr && count > 0) return kHostErrBadArgument;
  uint32_t given = 0;
  while (given < count && next_ < readers_.size()) {
    readers[given++] = readers_[next_++]->Handout<ImageReader>();
  }
  if (fetched != nullptr) *fetched = given;
  // A short batch is still a valid one: with three readers and a count of 2, the first call gives
  // two and kOk, the second gives one and kHostEnumerationEnd. A count of 0 also answers
  // kHostEnumerationEnd.
  return given == count && count > 0 ? kOk : kHostEnumerationEnd;
}

ResultCode ReaderEnumeratorObject::ResetEnumeration() {
  HOSTSIM_GATE("ReaderEnumerator.ResetEnumeration");
  // The rewind covers the same copied list, so a second pass gives the same readers in the same
  // order.
  next_ = 0;
  return kOk;
}

}  // namespace hostsim
