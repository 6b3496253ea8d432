// The registration class's RegisterInterface table.
#include "host/register_interface.h"
#include "importer/registration.h"
#include "module/object_ops.h"

namespace {

using Self = RegisterInterface;

// Only the store and the module token are passed on; the interface object is not used, so no owner
// is looked up.
ResultCode HOSTCALL WriteRegistryEntriesOp(Self*, RegistryStore* store, uint32_t moduleToken) {
  return WriteRegistryEntries(store, moduleToken);
}

constexpr ModuleTable<RegisterInterfaceOps> kRegisterOpsTable =
    ModuleTable<RegisterInterfaceOps>()
        .BindObjectOps<Self>()
        .Bind(&RegisterInterfaceOps::WriteRegistryEntries, WriteRegistryEntriesOp);
static_assert(kRegisterOpsTable.Complete());
// A namespace-scope constant, so the address NewRegisterInterface passes on stays valid for as
// long as the module is loaded.
constexpr RegisterInterfaceOps kRegisterOps = kRegisterOpsTable.ops();

}  // namespace

ResultCode HOSTCALL NewRegisterInterface(void* instance, void** out) {
  return NewInterfaceObject<RegisterInterface>(instance, &kRegisterOps, out);
}
