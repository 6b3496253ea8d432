/*
 * Adds two entries for the importer class to the host's registry and fills the second from a
 * constant table. WriteRegistryEntries announces the preferences interface first, then asks for
 * the asset entry and puts the rows of kAssetValues into it in table order. The first refused
 * value ends the loop, and values already put are not taken back.
 */
#include "importer/registration.h"

#include <iterator>

#include "host/module_ids.h"

namespace {

// Text and int32 rows carry size 0; the byte and flag rows carry their sizeof, 4 and 1.
struct EntryValue {
  const char* key;
  int32_t type;
  const void* value;
  int32_t size;
};

const int32_t kActorType = 1;
const uint8_t kAssetCaps[4] = {0, 0, 0, 0};
const uint8_t kSafeForGlintcast = 0;

const EntryValue kAssetValues[] = {
    {"symbolString", kValueTypeText, "lumo", 0},
    {"displayNameString", kValueTypeText, "Images from Lumora HTML...", 0},
    {"displayCategoryString", kValueTypeText, "Lumora", 0},
    {"actorType", kValueTypeInt32, &kActorType, 0},
    {"assetCaps", kValueTypeBytes, kAssetCaps, sizeof(kAssetCaps)},
    {"safeForGlintcast", kValueTypeFlag, &kSafeForGlintcast, sizeof(kSafeForGlintcast)},
};

}  // namespace

ResultCode WriteRegistryEntries(RegistryStore* store, uint32_t moduleToken) {
  // The preferences announcement carries no values; whether the store takes it does not matter.
  RegistryEntry* preferences = nullptr;
  store->ops->AddRegistryEntry(store, moduleToken, &kImporterClassId, &kPreferencesInterfaceId,
                               &preferences);

  // Starts null so that a store which answers kOk without setting it is noticed below.
  RegistryEntry* asset = nullptr;
  ResultCode code = store->ops->AddRegistryEntry(store, moduleToken, &kImporterClassId,
                                                 &kAssetInterfaceId, &asset);
  if (code != kOk) {
    return code;
  }
  if (asset == nullptr) {
    return kOk;  // the store took the entry but gave nothing to write into
  }
  for (const EntryValue& entry : kAssetValues) {
    code = asset->ops->PutEntryValue(asset, entry.type, entry.value, entry.size, entry.key);
    if (code != kOk) {
      return code;
    }
  }
  return kOk;
}
