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
  uint8_t linked = 0;
  if (store->ops->GetPreference(store, kValueTypeBytes, &linked, sizeof(linked), kLinkedPagesKey) ==
      kOk) {
    defaultLinkedPages = linked == 1 ? 1 : 0;
    instance->linkedPages = defaultLinkedPages;
    instance->linkedPagesStored = 1;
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
  // Written only once it was on or the store held it, so a store from before the option existed
  // stays as it was.
  if (instance->linkedPages == 0 && instance->linkedPagesStored == 0) return;
  const uint8_t linked = instance->linkedPages != 0 ? 1 : 0;
  if (store->ops->SetPreference(store, kValueTypeBytes, &linked, sizeof(linked),
                                kLinkedPagesKey) == kOk) {
    instance->linkedPagesStored = 1;
  }
}
