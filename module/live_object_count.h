// The number of interface objects alive over all instances; unloading waits for it to reach 0.
// Kept apart from the Windows declarations so that the exports see only the module's own types.
#pragma once

#include <cstdint>

extern int32_t liveObjectCount;
