// The importer's PreferencesInterface table.
#include "host/preferences_interface.h"
#include "importer/importer_instance.h"
#include "importer/preferences.h"
#include "module/object_ops.h"

namespace {

using Self = PreferencesInterface;

// The call arrives on the interface object, so the importer is reached through that object's
// owner; the result of SetPreferenceStore goes back unchanged.
ResultCode HOSTCALL SetPreferenceStoreOp(Self* self, PreferenceStore* store) {
  return SetPreferenceStore(AsImporter(OwnerOf(self)), store);
}

constexpr ModuleTable<PreferencesInterfaceOps> kPreferencesOpsTable =
    ModuleTable<PreferencesInterfaceOps>()
        .BindObjectOps<Self>()
        .Bind(&PreferencesInterfaceOps::SetPreferenceStore, SetPreferenceStoreOp);
// Three object slots and the one operation fill all four; a slot missed or bound twice stops the
// build here.
static_assert(kPreferencesOpsTable.Complete());
constexpr PreferencesInterfaceOps kPreferencesOps = kPreferencesOpsTable.ops();

}  // namespace

ResultCode HOSTCALL NewPreferencesInterface(void* instance, void** out) {
  return NewInterfaceObject<PreferencesInterface>(instance, &kPreferencesOps, out);
}
