// The loader's record of mapped modules and their resource scripts.
#include <map>
#include <string>

#include "winapi/win32.h"
#include "winapi/linux/module_registry.h"

namespace {
std::map<HINSTANCE, std::string>& Modules() {
  static std::map<HINSTANCE, std::string> modules;
  return modules;
}
}  // namespace

extern "C" void WinapiAttachModule(HINSTANCE module, const char* resourceScript) {
  // Attaching a handle again replaces its script; a null script becomes empty text, so the module
  // still counts as attached.
  Modules()[module] = resourceScript != nullptr ? resourceScript : "";
}

const std::string* WinapiModuleResources(HINSTANCE module) {
  auto found = Modules().find(module);
  // The pointer stays valid when other modules are attached, since std::map never moves its
  // entries.
  return found == Modules().end() ? nullptr : &found->second;
}
