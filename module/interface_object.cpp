// Construction, reference counting and destruction of interface objects.
#include "module/interface_object.h"

#include <new>

#include "host/result_codes.h"
#include "module/live_object_count.h"

namespace {

HostInstanceHeader* Header(void* instance) { return static_cast<HostInstanceHeader*>(instance); }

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

ResultCode NewInterfaceObject(void* instance, const void* operations, void** out) {
  HostInstanceHeader* owner = Header(instance);
  auto* object =
      static_cast<InterfaceObject*>(AllocObject(sizeof(InterfaceObject), owner->hostAllocator));
  if (object == nullptr) {
    *out = nullptr;
    return ErrOutOfMemory;
  }
  object->owner = owner;
  object->refCount = 1;
  // One reference for the object's life, one for the reference the caller now holds.
  AddRefOwner(owner);
  AddRefOwner(owner);
  ++liveObjectCount;
  object->operations = operations;
  *out = object;
  return kOk;
}

ResultCode HOSTCALL InterfaceLookup(void* self, const Guid* iid, void** out) {
  HostInstanceHeader* owner = static_cast<InterfaceObject*>(self)->owner;
  return owner->operations->Lookup(reinterpret_cast<HostObject*>(owner), iid, out);
}

uint32_t HOSTCALL InterfaceAddRef(void* self) {
  auto* object = static_cast<InterfaceObject*>(self);
  AddRefOwner(object->owner);
  ++object->refCount;
  return static_cast<uint32_t>(object->refCount);
}

uint32_t HOSTCALL InterfaceRelease(void* self) {
  auto* object = static_cast<InterfaceObject*>(self);
  // Read the owner first: the block may be gone before the owner is released.
  HostInstanceHeader* owner = object->owner;
  const int32_t remaining = --object->refCount;
  if (remaining == 0) {
    FreeObject(object, owner->hostAllocator);
    --liveObjectCount;
    ReleaseOwner(owner);
  }
  ReleaseOwner(owner);
  return static_cast<uint32_t>(remaining);
}
