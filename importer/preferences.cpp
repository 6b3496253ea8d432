#include "importer/preferences.h"

#include "support/host_ref.h"
#include "importer/importer_instance.h"
#include "importer/importer_lifecycle.h"

ResultCode SetPreferenceStore(ImporterInstance* instance, PreferenceStore* store) {
  if (store == nullptr) {
    return kOk;
  }
  // The record goes straight into the module-wide defaults, so the next instance of this load
  // starts from it too.
  if (store->ops->GetPreference(store, kValueTypeBytes, &defaultOptions, sizeof(ImportOptions),
                                kOptionsKey) == kOk) {
    instance->options = defaultOptions;
  }
  store->ops->AddRef(store);
  ReleaseField(instance->preferenceStore);
  instance->preferenceStore = store;
  return kOk;
}

void SavePreferences(ImporterInstance* instance) {
  PreferenceStore* store = instance->preferenceStore;
  if (store == nullptr) return;
  store->ops->SetPreference(store, kValueTypeBytes, &instance->options, sizeof(ImportOptions),
                            kOptionsKey);
}
