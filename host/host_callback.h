// The HostCallback of an instance (header word 2) and the HostAllocator (header word 3, and the
// argument of DllGetClassInfo). Services and host objects are obtained through the callback.
#pragma once

#include "host/abi.h"

struct HostCallback;
struct HostCallbackOps {
  // Position 0 doubles as the service lookup: gives the service named by `id`. The service holds
  // one reference for the caller, who releases it. On failure *out is none.
  ResultCode(HOSTCALL* GetService)(HostCallback* self, const Guid* id, void** out);
  uint32_t(HOSTCALL* AddRef)(HostCallback* self);
  uint32_t(HOSTCALL* Release)(HostCallback* self);
  // Makes a new object of host class `classId` and gives its interface `iid`, holding one
  // reference for the caller. On failure *out is none.
  ResultCode(HOSTCALL* CreateObject)(HostCallback* self, const Guid* classId, const Guid* iid,
                                     void** out);
};
struct HostCallback {
  const HostCallbackOps* ops;
};
LM_SLOT(HostCallbackOps, GetService, 0);
LM_SLOT(HostCallbackOps, CreateObject, 3);

// Gives the service T, holding one reference for the caller. On failure *out is none.
template <class T>
ResultCode GetService(HostCallback* callback, T** out) {
  return callback->ops->GetService(callback, &IidOf<T>::value,
                                   host_query_detail::OutLocation(out));
}

// Makes a new object of host class `classId` and gives its interface T, holding one reference
// for the caller. On failure *out is none.
template <class T>
ResultCode CreateObject(HostCallback* callback, const Guid& classId, T** out) {
  return callback->ops->CreateObject(callback, &classId, &IidOf<T>::value,
                                     host_query_detail::OutLocation(out));
}

struct HostAllocator;
struct HostAllocatorOps {
  LM_OBJECT_OPS(HostAllocator);
  // Gives a block of `size` bytes, or none in *out with a failure code.
  ResultCode(HOSTCALL* AllocBlock)(HostAllocator* self, uint32_t size, void** out);
  // Gives back a block that AllocBlock gave.
  ResultCode(HOSTCALL* FreeBlock)(HostAllocator* self, void* block);
};
struct HostAllocator {
  const HostAllocatorOps* ops;
};
LM_SLOT(HostAllocatorOps, AllocBlock, 3);
LM_SLOT(HostAllocatorOps, FreeBlock, 4);
