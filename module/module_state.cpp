// The frame's module-wide values and the DLL entry point that records the module handle.
#include "host/module_handle.h"
#include "module/live_object_count.h"

HINSTANCE moduleHandle = nullptr;
int32_t liveObjectCount = 0;

// Nothing but the handle is touched at load: no host service exists before an instance starts.
extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD, LPVOID) {
  moduleHandle = instance;
  return TRUE;
}
