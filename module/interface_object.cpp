// Construction, reference counting and destruction of interface objects.
#include "module/interface_object.h"

#include <new>

#include "module/live_object_count.h"

namespace {

void AddRefOwner(HostInstanceHeader* owner) {
  owner->operations->AddRef(reinterpret_cast<HostObject*>(owner));
}

void ReleaseOwner(HostInstanceHeader* owner) {
  owner->operations->Release(reinterpret_cast<HostObject*>(owner));
}

}  // namespace

void* AllocObject(uint32_t byteCount, HostAllocator* allocator) {
  for (;;) {
    void* block = nullptr;
    if (allocator->ops->AllocBlock(allocator, byteCount, &block) == kOk && block != nullptr) {
      return block;
    }
    // Reading the handler means swapping it out; put it straight back so it stays installed.
    std::new_handler handler = std::set_new_handler(nullptr);
    std::set_new_handler(handler);
    if (handler == nullptr) {
      return nullptr;
    }
    try {
      handler();
    } catch (...) {
      // A handler that throws std::bad_alloc means "give up"; no exception leaves the module.
      return nullptr;
    }
  }
}

void FreeObject(void* block, HostAllocator* allocator) { allocator->ops->FreeBlock(allocator, block); }

void AdoptOwner(HostInstanceHeader* owner) {
  // One reference for the object's life, one for the reference the caller now holds.
  AddRefOwner(owner);
  AddRefOwner(owner);
  ++liveObjectCount;
}

ResultCode OwnerLookup(HostInstanceHeader* owner, const Guid* iid, void** out) {
  return owner->operations->Lookup(reinterpret_cast<HostObject*>(owner), iid, out);
}

uint32_t ObjectAddRef(HostInstanceHeader* owner, int32_t& refCount) {
  AddRefOwner(owner);
  ++refCount;
  return static_cast<uint32_t>(refCount);
}

uint32_t ObjectRelease(void* block, HostInstanceHeader* owner, int32_t& refCount) {
  // The owner comes by value: the block may be gone before the owner is released.
  const int32_t remaining = --refCount;
  if (remaining == 0) {
    FreeObject(block, owner->hostAllocator);
    --liveObjectCount;
    ReleaseOwner(owner);
  }
  ReleaseOwner(owner);
  return static_cast<uint32_t>(remaining);
}
