// The importer's PreferencesInterface table.
#include "importer/importer_instance.h"
#include "importer/preferences.h"
#include "module/object_ops.h"

namespace {

using Self = PreferencesInterface;

ResultCode HOSTCALL SetPreferenceStoreOp(Self* self, PreferenceStore* store) {
  return SetPreferenceStore(AsImporter(OwnerOf(self)), store);
}

constexpr PreferencesInterfaceOps kPreferencesOps = {LM_MODULE_OBJECT_OPS(Self),
                                                     SetPreferenceStoreOp};

}  // namespace

ResultCode HOSTCALL NewPreferencesInterface(void* instance, void** out) {
  return NewInterfaceObject(instance, &kPreferencesOps, out);
}
