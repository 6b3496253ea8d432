// The frame's module-wide values and the DLL entry point that records the module handle.
#include "support/module_handle.h"
#include "module/live_object_count.h"

// Module-wide and without a lock: the thread rule (host/module_exports.h) has only one call in the
// module at a time.
HINSTANCE moduleHandle = nullptr;
int32_t liveObjectCount = 0;

// Nothing but the handle is touched at load: no host service exists before an instance starts.
extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD, LPVOID) {
  moduleHandle = instance;
  return TRUE;
}
