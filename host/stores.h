// The host's preference store (one keyed record per plug-in) and registry store (what plug-ins
// offer), with the value type codes both take.
#pragma once

#include "host/abi.h"

// Value type codes.
constexpr int32_t kValueTypeInt32 = 3;
constexpr int32_t kValueTypeFlag = 6;
constexpr int32_t kValueTypeBytes = 8;
constexpr int32_t kValueTypeText = 9;

struct PreferenceStore;
struct PreferenceStoreOps {
  LM_OBJECT_OPS(PreferenceStore);
  UnusedSlot slot3, slot4;
  // Reads the record stored under `key` into `buffer` of `size` bytes. Fails, leaving the buffer
  // as it was, when no record of that type and size is stored.
  ResultCode(HOSTCALL* GetPreference)(PreferenceStore* self, int32_t type, void* buffer,
                                      int32_t size, const char* key);
  // Stores a copy of `size` bytes of `data` under `key`; both stay the caller's.
  ResultCode(HOSTCALL* SetPreference)(PreferenceStore* self, int32_t type, const void* data,
                                      int32_t size, const char* key);
};
struct PreferenceStore {
  const PreferenceStoreOps* ops;
};
LM_SLOT(PreferenceStoreOps, GetPreference, 5);
LM_SLOT(PreferenceStoreOps, SetPreference, 6);

struct RegistryEntry;
struct RegistryEntryOps {
  LM_OBJECT_OPS(RegistryEntry);
  UnusedSlot slot3, slot4, slot5;
  // Puts one keyed value of a type code; `size` as the type code says.
  ResultCode(HOSTCALL* PutEntryValue)(RegistryEntry* self, int32_t type, const void* value,
                                      int32_t size, const char* key);
};
struct RegistryEntry {
  const RegistryEntryOps* ops;
};
LM_SLOT(RegistryEntryOps, PutEntryValue, 6);

struct RegistryStore;
struct RegistryStoreOps {
  LM_OBJECT_OPS(RegistryStore);
  UnusedSlot slot3, slot4, slot5, slot6;
  // Gives the entry for (class, interface) of the plug-in named by `moduleToken`. The store
  // keeps the entry; the caller need not release it.
  ResultCode(HOSTCALL* AddRegistryEntry)(RegistryStore* self, uint32_t moduleToken,
                                         const Guid* classId, const Guid* iid,
                                         RegistryEntry** out);
};
struct RegistryStore {
  const RegistryStoreOps* ops;
};
LM_SLOT(RegistryStoreOps, AddRegistryEntry, 7);
