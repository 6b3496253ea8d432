// Module-wide values of the frame: the module's own handle, recorded by the DLL entry point, and
// the number of interface objects alive over all instances.
#pragma once

#include <cstdint>

#include "winapi/win32.h"

extern HINSTANCE moduleHandle;
extern int32_t liveObjectCount;

// The DLL entry point; records the module handle on every notification.
extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved);
