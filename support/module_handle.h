// The module's own handle, recorded by the DLL entry point and read by the options dialog, which
// loads its template from the module.
#pragma once

#include <cstdint>

#include "winapi/win32.h"

extern HINSTANCE moduleHandle;

// The DLL entry point; records the module handle on every notification.
extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved);
