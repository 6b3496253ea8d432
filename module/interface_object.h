// The interface object: three words through which the host reaches one interface of an instance.
// The first is the interface's own table, typed as the interface declares it; then the owner and
// the count. It holds references on its owner (one per reference on itself, plus one for its life)
// and counts in liveObjectCount while it exists.
#pragma once

#include <type_traits>

#include "host/instance_header.h"
#include "host/result_codes.h"

template <class Interface>
struct InterfaceObject {
  Interface face;  // what the host holds: its address is the object's
  HostInstanceHeader* owner;
  int32_t refCount;
};

// The object behind an interface pointer the host calls with.
template <class Interface>
InterfaceObject<Interface>* ObjectOf(Interface* self) {
  // The face is the first member of a standard-layout record, so the two share one address.
  static_assert(std::is_standard_layout_v<InterfaceObject<Interface>>);
  return reinterpret_cast<InterfaceObject<Interface>*>(self);
}

// The instance an interface object stands for.
template <class Interface>
void* OwnerOf(Interface* self) {
  return ObjectOf(self)->owner;
}

// Allocates through the host's allocator, calling the language run-time's new-handler while the
// allocator gives nothing and a handler is installed. Answers none when it gives up.
void* AllocObject(uint32_t byteCount, HostAllocator* allocator);
void FreeObject(void* block, HostAllocator* allocator);

// The owner's side of an object's life: a new object takes two references on its owner and is
// counted; the last release frees the block, uncounts it and gives back the life reference.
void AdoptOwner(HostInstanceHeader* owner);
ResultCode OwnerLookup(HostInstanceHeader* owner, const Guid* iid, void** out);
uint32_t ObjectAddRef(HostInstanceHeader* owner, int32_t& refCount);
uint32_t ObjectRelease(void* block, HostInstanceHeader* owner, int32_t& refCount);

// Makes an interface object with the given operation table for `instance` and writes it to *out;
// on failure writes none and answers ErrOutOfMemory.
template <class Interface>
ResultCode NewInterfaceObject(void* instance, decltype(Interface::ops) operations, void** out) {
  auto* owner = static_cast<HostInstanceHeader*>(instance);
  auto* object = static_cast<InterfaceObject<Interface>*>(
      AllocObject(sizeof(InterfaceObject<Interface>), owner->hostAllocator));
  if (object == nullptr) {
    *out = nullptr;
    return ErrOutOfMemory;
  }
  object->owner = owner;
  object->refCount = 1;
  AdoptOwner(owner);
  object->face.ops = operations;
  *out = &object->face;
  return kOk;
}

// The four constructors named in the class table.
ResultCode HOSTCALL NewRegisterInterface(void* instance, void** out);
ResultCode HOSTCALL NewPixelReceiverInterface(void* instance, void** out);
ResultCode HOSTCALL NewAssetInterface(void* instance, void** out);
ResultCode HOSTCALL NewPreferencesInterface(void* instance, void** out);
