// The interface object: three words through which the host reaches one interface of an instance.
// It holds references on its owner (one per reference on itself, plus one for its life) and counts
// in liveObjectCount while it exists.
#pragma once

#include "host/plugin_abi.h"

struct InterfaceObject {
  const void* operations;
  HostInstanceHeader* owner;
  int32_t refCount;
};

// The instance an interface object stands for.
inline void* OwnerOf(const void* object) { return static_cast<const InterfaceObject*>(object)->owner; }

// Allocates through the host's allocator, calling the language run-time's new-handler while the
// allocator gives nothing and a handler is installed. Answers none when it gives up.
void* AllocObject(uint32_t byteCount, HostAllocator* allocator);
void FreeObject(void* block, HostAllocator* allocator);

// Makes an interface object with the given operation table for `instance` and writes it to *out;
// on failure writes none and answers ErrOutOfMemory.
ResultCode NewInterfaceObject(void* instance, const void* operations, void** out);

// Positions 0 to 2 shared by every table of the module.
ResultCode HOSTCALL InterfaceLookup(void* self, const Guid* iid, void** out);
uint32_t HOSTCALL InterfaceAddRef(void* self);
uint32_t HOSTCALL InterfaceRelease(void* self);

// The four constructors named in the class table.
ResultCode HOSTCALL NewRegisterInterface(void* instance, void** out);
ResultCode HOSTCALL NewPixelReceiverInterface(void* instance, void** out);
ResultCode HOSTCALL NewAssetInterface(void* instance, void** out);
ResultCode HOSTCALL NewPreferencesInterface(void* instance, void** out);
