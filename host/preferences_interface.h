// The preferences interface the module implements: the host hands the importer the store that
// keeps its options between imports.
#pragma once

#include "host/abi.h"
#include "host/module_ids.h"
#include "host/stores.h"

struct PreferencesInterface;
struct PreferencesInterfaceOps {
  LM_OBJECT_OPS(PreferencesInterface);
  // The store stays the host's; the module adds a reference of its own, which it gives back when
  // another store is set or the instance shuts down.
  ResultCode(HOSTCALL* SetPreferenceStore)(PreferencesInterface* self, PreferenceStore* store);
};
LM_SLOT(PreferencesInterfaceOps, SetPreferenceStore, 3);
struct PreferencesInterface {
  const PreferencesInterfaceOps* ops;
};
template <>
struct IidOf<PreferencesInterface> {
  static constexpr Guid value = kPreferencesInterfaceId;
};
