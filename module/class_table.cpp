// The class table: two classes, each with its instance size, callbacks and interfaces.
#include "module/class_table.h"

#include <iterator>

#include "importer/importer_instance.h"
#include "importer/importer_lifecycle.h"
#include "module/interface_object.h"

namespace {

struct InterfaceEntry {
  const Guid* id;
  InterfaceConstructor constructor;
};

// The array length travels beside the pointer, because a pointer to the first row does not carry
// it; std::size fills it, so a new interface row needs no second edit.
struct ClassEntry {
  const Guid* id;
  uint32_t instanceSize;
  StartUpCallback startUp;
  ShutdownCallback shutdown;
  const InterfaceEntry* interfaces;
  int interfaceCount;
};

// Answers kOk with nothing acquired, so the shutdown below has nothing to give back.
ResultCode HOSTCALL RegistrationStartUp(void*) { return kOk; }
void HOSTCALL RegistrationShutdown(void*) {}

constexpr InterfaceEntry kRegistrationInterfaces[] = {
    {&kRegisterInterfaceId, NewRegisterInterface},
};

constexpr InterfaceEntry kImporterInterfaces[] = {
    {&kPixelReceiverInterfaceId, NewPixelReceiverInterface},
    {&kAssetInterfaceId, NewAssetInterface},
    {&kPreferencesInterfaceId, NewPreferencesInterface},
};

// A registration instance is the host's header alone: 24 bytes on 32-bit Windows.
constexpr ClassEntry kClasses[] = {
    {&kRegistrationClassId, sizeof(HostInstanceHeader), RegistrationStartUp, RegistrationShutdown,
     kRegistrationInterfaces, static_cast<int>(std::size(kRegistrationInterfaces))},
    {&kImporterClassId, kImporterInstanceSize, ImporterStartUp, ImporterShutdown,
     kImporterInterfaces, static_cast<int>(std::size(kImporterInterfaces))},
};

}  // namespace

// A filter that matches no class visits nothing and still answers kOk, so callers read the outcome
// from `context`, not from the return value. With no filter and both visitors, a complete walk
// makes 6 calls: the registration class, its 1 interface, the importer class, its 3 interfaces.
ResultCode WalkClassTable(const Guid* filter, ClassVisitor classVisitor,
                          InterfaceVisitor interfaceVisitor, void* context) {
  for (const ClassEntry& entry : kClasses) {
    if (filter != nullptr && !GuidEqual(*filter, *entry.id)) {
      continue;
    }
    if (classVisitor != nullptr) {
      const ResultCode answer = classVisitor(*entry.id, kClassTableVersion, entry.instanceSize,
                                             entry.startUp, entry.shutdown, context);
      if (answer != kOk) {
        // A visitor also answers nonzero to end the walk once it has what it wants, so this is not
        // necessarily an error.
        return answer;
      }
    }
    if (interfaceVisitor != nullptr) {
      for (int i = 0; i < entry.interfaceCount; ++i) {
        const ResultCode answer =
            interfaceVisitor(*entry.id, kClassTableVersion, *entry.interfaces[i].id,
                             kClassTableVersion, entry.interfaces[i].constructor, context);
        if (answer != kOk) {
          return answer;
        }
      }
    }
  }
  return kOk;
}
