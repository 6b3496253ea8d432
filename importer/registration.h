// What the importer tells the host's registry about itself.
#pragma once

#include "host/stores.h"

// Announces the importer's preferences interface and writes the six keyed values of its asset
// entry. Answers the store's code when the asset entry or one of its values is refused.
ResultCode WriteRegistryEntries(RegistryStore* store, uint32_t moduleToken);
