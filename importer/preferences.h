// The PreferencesInterface operation: the host hands the instance its preference store.
#pragma once

#include "host/stores.h"

struct ImporterInstance;

// The key the option record is stored under, as bytes: all sizeof(ImportOptions) of them, so a
// record of another size is not read.
constexpr const char* kOptionsKey = "myData";

// "Update Members of an Earlier Import" is chosen for one import and is not stored: a store
// written by an earlier version may hold it under "updateMembers", which is left there unread, so
// a later import never runs as an update without the author asking for one.

// "Import Linked Pages": one byte, 1 for on; anything else, or another size, reads as off.
constexpr const char* kLinkedPagesKey = "linkedPages";

// Reads the stored options into the module-wide defaults and the instance, and holds the store
// for the import to write back to. Always answers 0.
ResultCode SetPreferenceStore(ImporterInstance* instance, PreferenceStore* store);

// Writes the options back. Host results are not examined.
void SavePreferences(ImporterInstance* instance);
