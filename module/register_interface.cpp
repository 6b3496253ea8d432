// The registration class's RegisterInterface table.
#include "importer/registration.h"
#include "module/object_ops.h"

namespace {

using Self = RegisterInterface;

ResultCode HOSTCALL WriteRegistryEntriesOp(Self*, RegistryStore* store, uint32_t moduleToken) {
  return WriteRegistryEntries(store, moduleToken);
}

constexpr RegisterInterfaceOps kRegisterOps = {LM_MODULE_OBJECT_OPS(Self), WriteRegistryEntriesOp};

}  // namespace

ResultCode HOSTCALL NewRegisterInterface(void* instance, void** out) {
  return NewInterfaceObject(instance, &kRegisterOps, out);
}
