// The five exports the host looks up in the module, the class-table record DllGetClassInfo hands
// out, and the start-up and shutdown callbacks DllGetClassForm gives for each class.
//
// The thread rule: the host makes every call into the module, the exports, the operations and the
// pixel receiver's callbacks during DecodeInto alike, on its one thread and one at a time, so the
// module-wide variables that rely on this take no lock.
#pragma once

#include "host/abi.h"
#include "host/host_callback.h"

constexpr uint32_t kClassTableVersion = 0x01000043;

// One element of the table DllGetClassInfo hands out.
#pragma pack(push, 4)
struct ClassInfoRecord {
  Guid classId;
  uint32_t classVersion;
  Guid interfaceId;
  uint32_t interfaceVersion;
};
#pragma pack(pop)
static_assert(sizeof(ClassInfoRecord) == 40);
static_assert(offsetof(ClassInfoRecord, interfaceId) == 20);
static_assert(offsetof(ClassInfoRecord, interfaceVersion) == 36);

using StartUpCallback = ResultCode(HOSTCALL*)(void* instance);
using ShutdownCallback = void(HOSTCALL*)(void* instance);
using InterfaceConstructor = ResultCode(HOSTCALL*)(void* instance, void** out);

// The five exports. The table DllGetClassInfo writes to *out is a block of `allocator`, which the
// host owns from then on and gives back through the same allocator; the interface DllGetInterface
// writes to *out holds one reference for the host.
using DllGetClassInfoFn = ResultCode(HOSTCALL*)(HostAllocator* allocator, ClassInfoRecord** out);
using DllGetClassFormFn = ResultCode(HOSTCALL*)(const Guid* classId, uint32_t* instanceSize,
                                                StartUpCallback* startUp,
                                                ShutdownCallback* shutdown);
using DllGetInterfaceFn = ResultCode(HOSTCALL*)(void* instance, const Guid* classId,
                                                const Guid* iid, void** out);
using DllGetClassObjectFn = ResultCode(HOSTCALL*)(const void* a, const void* b, void** c);
using DllCanUnloadNowFn = ResultCode(HOSTCALL*)();
