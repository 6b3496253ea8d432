// The Windows calls the module makes. On Windows this is the system's own headers; on Linux it is
// this folder's stand-in, which implements the same calls for the module and gives hostsim (the
// simulated desktop) a control side in winapi/control.h.
#pragma once

#if defined(_WIN32)
#include <windows.h>
#include <commdlg.h>
#else
#include "winapi/linux/win32_types.h"
#endif
