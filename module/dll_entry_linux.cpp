// On Linux the library has no loader-called entry point; a load-time constructor plays the
// loader's part: it hands the stand-in Windows layer this module's resource script, as the
// Windows loader maps a DLL's resources, and then calls the same DllMain the Windows build exports.
#include <dlfcn.h>

#include "support/module_handle.h"

extern const char kResourceScript[];

namespace {

__attribute__((constructor)) void OnLibraryLoad() {
  Dl_info info{};
  HINSTANCE self = nullptr;
  if (dladdr(reinterpret_cast<void*>(&OnLibraryLoad), &info) != 0) {
    self = static_cast<HINSTANCE>(info.dli_fbase);
  }
  WinapiAttachModule(self, kResourceScript);
  DllMain(self, DLL_PROCESS_ATTACH, nullptr);
}

__attribute__((destructor)) void OnLibraryUnload() {
  DllMain(moduleHandle, DLL_PROCESS_DETACH, nullptr);
}

}  // namespace
