/*
 * Counts the module's references on an object and ties its lifetime to them. The first AddRef
 * stores a shared_ptr to the object in the object itself, the last Release gives it up, and
 * construction and destruction enter it in the ledger and take it out.
 */
#include "hostsim/core/host_object.h"

#include "hostsim/core/ledger.h"

namespace hostsim {

HostObjectBase::HostObjectBase(const void* operations, std::string kind)
    : head_{operations, this}, kind_(std::move(kind)) {
  Ledger::Register(this);
}

HostObjectBase::~HostObjectBase() { Ledger::Unregister(this); }

uint32_t HostObjectBase::AddRef() {
  if (references_ == 0) {
    // Needs an owning shared_ptr, as MakeObject gives; without one, shared_from_this throws.
    keepAlive_ = shared_from_this();
  }
  return static_cast<uint32_t>(++references_);
}

uint32_t HostObjectBase::Release() {
  // An extra release is noted and the count stays at 0 instead of going negative.
  if (references_ <= 0) {
    Ledger::NoteOverRelease(kind_);
    return 0;
  }
  const int32_t remaining = --references_;
  if (remaining == 0) {
    // May destroy this object; nothing of it is touched afterwards.
    std::shared_ptr<HostObjectBase> last = std::move(keepAlive_);
  }
  return static_cast<uint32_t>(remaining);
}

ResultCode HostObjectBase::Lookup(const Guid&, void**) { return ErrNoSuchInterface; }

ResultCode HostObjectBase::LookupOwn(const Guid& own, const Guid& iid, void** out) {
  if (!GuidEqual(iid, own)) return ErrNoSuchInterface;
  *out = Handout<void>();
  return kOk;
}

HostObjectBase* HostObjectBase::FromAbi(const void* abi) {
  return static_cast<const Head*>(abi)->self;
}

}  // namespace hostsim
