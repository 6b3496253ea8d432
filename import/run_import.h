// The import: one call of the asset interface's RunImport is one whole import of a page.
#pragma once

#include "host/asset_interface.h"

struct ImporterInstance;

// `self` is the asset interface object the host called, through which the run finds the
// instance's own pixel receiver.
ResultCode RunImport(ImporterInstance* instance, AssetInterface* self);
