// The host's relocatable memory. A block may move while it is unlocked, so an address is valid
// only between HandleLock and the matching HandleUnlock.
#pragma once

#include "host/abi.h"

// {AB9D9921-7F02-2F99-487F-080007160DC3}
constexpr Guid kHandleAllocatorId = {0xAB9D9921, 0x7F02, 0x2F99,
                                     {0x48, 0x7F, 0x08, 0x00, 0x07, 0x16, 0x0D, 0xC3}};

struct HandleAllocator;
struct HandleAllocatorOps {
  LM_OBJECT_OPS(HandleAllocator);
  // Gives a new handle of `size` bytes in *out, owned by the caller until HandleFree; none with a
  // failure code when the host has no memory.
  ResultCode(HOSTCALL* HandleNew)(HandleAllocator* self, int32_t size, HostHandle* out);
  UnusedSlot slot4;
  // Frees a handle that is not locked.
  ResultCode(HOSTCALL* HandleFree)(HandleAllocator* self, HostHandle handle);
  UnusedSlot slot6;
  UnusedSlot slot7;
  // Locks the block in place and gives its address; every lock is given back with HandleUnlock.
  ResultCode(HOSTCALL* HandleLock)(HandleAllocator* self, HostHandle handle, void** address);
  // Gives back one lock; the handle stays the caller's.
  ResultCode(HOSTCALL* HandleUnlock)(HandleAllocator* self, HostHandle handle);
};
struct HandleAllocator {
  const HandleAllocatorOps* ops;
};
LM_SLOT(HandleAllocatorOps, HandleNew, 3);
LM_SLOT(HandleAllocatorOps, HandleFree, 5);
LM_SLOT(HandleAllocatorOps, HandleLock, 8);
LM_SLOT(HandleAllocatorOps, HandleUnlock, 9);
template <>
struct IidOf<HandleAllocator> {
  static constexpr Guid value = kHandleAllocatorId;
};
