// The PreferencesInterface operation: the host hands the instance its preference store.
#pragma once

#include "host/stores.h"

struct ImporterInstance;

// The key the option record is stored under, as bytes: all sizeof(ImportOptions) of them, so a
// record of another size is not read.
constexpr const char* kOptionsKey = "myData";

// The update flag's key: one byte, 1 for on; anything else, or another size, reads as off.
constexpr const char* kUpdateMembersKey = "updateMembers";
// "Import Linked Pages", stored as the update flag is: one byte, 1 for on.
constexpr const char* kLinkedPagesKey = "linkedPages";

// Reads the stored options, then the update flag, into the module-wide defaults and the instance,
// and holds the store
// for the import to write back to. Always answers 0.
ResultCode SetPreferenceStore(ImporterInstance* instance, PreferenceStore* store);

// Writes the options back, and the update flag when it is on or the store already holds it, so
// that a store which never saw the flag on stays as it was. Host results are not examined.
void SavePreferences(ImporterInstance* instance);
