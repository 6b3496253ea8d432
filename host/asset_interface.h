// The asset interface the module implements: the importer as the host's import menu reaches it.
// The argument counts are part of the contract.
#pragma once

#include "host/abi.h"
#include "host/module_ids.h"

struct AssetInterface;
struct AssetInterfaceOps {
  LM_OBJECT_OPS(AssetInterface);
  ResultCode(HOSTCALL* Slot3)(AssetInterface* self, UnreadArg a, UnreadArg b);
  ResultCode(HOSTCALL* Slot4)(AssetInterface* self, UnreadArg a, UnreadArg b);
  ResultCode(HOSTCALL* Slot5)(AssetInterface* self, UnreadArg a, UnreadArg b, UnreadArg c,
                              UnreadArg d);
  // The callback stays the host's; the module keeps the AssetCallback it looks up on it, one
  // reference of its own, given back when another callback is set or the instance shuts down.
  ResultCode(HOSTCALL* SetAssetCallback)(AssetInterface* self, HostObject* callback);
  ResultCode(HOSTCALL* Slot7)(AssetInterface* self, UnreadArg a, UnreadArg b);
  // Writes -16, -16, 16, 16 into the four fields, which are the caller's.
  ResultCode(HOSTCALL* GetDefaultRect)(AssetInterface* self, int32_t* rect);
  ResultCode(HOSTCALL* RunImport)(AssetInterface* self, UnreadArg a);
  ResultCode(HOSTCALL* Slot10)(AssetInterface* self, UnreadArg a);
  ResultCode(HOSTCALL* Slot11)(AssetInterface* self, UnreadArg a);
  ResultCode(HOSTCALL* Slot12)(AssetInterface* self);
  ResultCode(HOSTCALL* Slot13)(AssetInterface* self, int32_t* out);
  ResultCode(HOSTCALL* Slot14)(AssetInterface* self, int32_t* out);
  ResultCode(HOSTCALL* Slot15)(AssetInterface* self, UnreadArg a);
  ResultCode(HOSTCALL* Slot16)(AssetInterface* self, UnreadArg a);
  ResultCode(HOSTCALL* Slot17)(AssetInterface* self);
  ResultCode(HOSTCALL* Slot18)(AssetInterface* self, int32_t* out);
  ResultCode(HOSTCALL* Slot19)(AssetInterface* self, int32_t* out);
  ResultCode(HOSTCALL* Slot20)(AssetInterface* self, int32_t* out);
  ResultCode(HOSTCALL* Slot21)(AssetInterface* self, UnreadArg a);
  ResultCode(HOSTCALL* Slot22)(AssetInterface* self);
  ResultCode(HOSTCALL* Slot23)(AssetInterface* self, UnreadArg a, UnreadArg b);
  ResultCode(HOSTCALL* Slot24)(AssetInterface* self);
  ResultCode(HOSTCALL* Slot25)(AssetInterface* self, UnreadArg a, UnreadArg b);
  ResultCode(HOSTCALL* Slot26)(AssetInterface* self, UnreadArg a, UnreadArg b);
  ResultCode(HOSTCALL* Slot27)(AssetInterface* self, UnreadArg a, UnreadArg b);
  ResultCode(HOSTCALL* Slot28)(AssetInterface* self, UnreadArg a, UnreadArg b);
};
LM_SLOT(AssetInterfaceOps, SetAssetCallback, 6);
LM_SLOT(AssetInterfaceOps, GetDefaultRect, 8);
LM_SLOT(AssetInterfaceOps, RunImport, 9);
LM_SLOT(AssetInterfaceOps, Slot20, 20);
LM_SLOT(AssetInterfaceOps, Slot28, 28);
static_assert(sizeof(AssetInterfaceOps) == 29 * sizeof(void*));
struct AssetInterface {
  const AssetInterfaceOps* ops;
};
template <>
struct IidOf<AssetInterface> {
  static constexpr Guid value = kAssetInterfaceId;
};
