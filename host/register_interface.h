// The registration interface the module implements: the host hands it the registry store to write
// the module's entries into.
#pragma once

#include "host/abi.h"
#include "host/module_ids.h"
#include "host/stores.h"

struct RegisterInterface;
struct RegisterInterfaceOps {
  LM_OBJECT_OPS(RegisterInterface);
  // The store is the host's and is borrowed for the call; the module keeps no reference to it.
  ResultCode(HOSTCALL* WriteRegistryEntries)(RegisterInterface* self, RegistryStore* store,
                                             uint32_t moduleToken);
};
LM_SLOT(RegisterInterfaceOps, WriteRegistryEntries, 3);
struct RegisterInterface {
  const RegisterInterfaceOps* ops;
};
template <>
struct IidOf<RegisterInterface> {
  static constexpr Guid value = kRegisterInterfaceId;
};
