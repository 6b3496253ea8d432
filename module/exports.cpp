// The five exports: all answer from the class table through WalkClassTable.
#include "host/module_ids.h"
#include "host/result_codes.h"
#include "module/class_table.h"
#include "module/live_object_count.h"

#if defined(_WIN32)
#define LM_EXPORT extern "C"
#else
// Default visibility keeps the function exported even when the build hides symbols, and extern "C"
// leaves its name unmangled for lookup by name.
#define LM_EXPORT extern "C" __attribute__((visibility("default")))
#endif

namespace {

// DllGetClassInfo: counts records in a first pass, writes them in a second.
struct ClassInfoContext {
  uint32_t count = 0;
  // Null selects the counting pass; once set, it points at the next record to fill.
  ClassInfoRecord* cursor = nullptr;
};

// Each class gets one record of its own, pairing its id with kClassFactoryId at version 1, ahead
// of the records for its interfaces.
ResultCode CountOrWriteClass(const Guid& classId, uint32_t classVersion, uint32_t,
                             StartUpCallback, ShutdownCallback, void* context) {
  auto* info = static_cast<ClassInfoContext*>(context);
  if (info->cursor == nullptr) {
    ++info->count;
    return kOk;
  }
  *info->cursor++ = ClassInfoRecord{classId, classVersion, kClassFactoryId, 1};
  return kOk;
}

ResultCode CountOrWriteInterface(const Guid& classId, uint32_t classVersion,
                                 const Guid& interfaceId, uint32_t interfaceVersion,
                                 InterfaceConstructor, void* context) {
  auto* info = static_cast<ClassInfoContext*>(context);
  if (info->cursor == nullptr) {
    ++info->count;
    return kOk;
  }
  *info->cursor++ = ClassInfoRecord{classId, classVersion, interfaceId, interfaceVersion};
  return kOk;
}

struct ClassFormContext {
  uint32_t* instanceSize;
  StartUpCallback* startUp;
  ShutdownCallback* shutdown;
  bool found = false;
};

// Reports the first class that passes the filter and stops the walk.
ResultCode ReportClassForm(const Guid&, uint32_t, uint32_t instanceSize, StartUpCallback startUp,
                           ShutdownCallback shutdown, void* context) {
  auto* form = static_cast<ClassFormContext*>(context);
  *form->instanceSize = instanceSize;
  *form->startUp = startUp;
  *form->shutdown = shutdown;
  form->found = true;
  // Nonzero only to stop the walk; DllGetClassForm ignores it and looks at `found`. With a null
  // class id this reports the registration class, the first row.
  return 1;
}

struct InterfaceContext {
  const Guid* wanted;
  InterfaceConstructor constructor = nullptr;
};

ResultCode FindConstructor(const Guid&, uint32_t, const Guid& interfaceId, uint32_t,
                           InterfaceConstructor constructor, void* context) {
  auto* lookup = static_cast<InterfaceContext*>(context);
  if (!GuidEqual(interfaceId, *lookup->wanted)) {
    return kOk;
  }
  lookup->constructor = constructor;
  return 1;
}

}  // namespace

LM_EXPORT ResultCode HOSTCALL DllGetClassInfo(HostAllocator* allocator, ClassInfoRecord** out) {
  ClassInfoContext info;
  WalkClassTable(nullptr, CountOrWriteClass, CountOrWriteInterface, &info);
  void* block = nullptr;
  // 2 classes and 4 interfaces count to 6; the terminator makes it 7 records.
  const uint32_t bytes = (info.count + 1) * sizeof(ClassInfoRecord);
  // A failed call may still have written the pointer, so it is cleared and the caller gets null.
  if (allocator->ops->AllocBlock(allocator, bytes, &block) != kOk) {
    block = nullptr;
  }
  *out = static_cast<ClassInfoRecord*>(block);
  if (block == nullptr) {
    return ErrOutOfMemory;
  }
  // Setting the cursor turns the same visitors into writers. The table is constant, so this pass
  // writes exactly `count` records and leaves the cursor on the spare last one.
  info.cursor = static_cast<ClassInfoRecord*>(block);
  WalkClassTable(nullptr, CountOrWriteClass, CountOrWriteInterface, &info);
  // The terminating record: zero ids; its version words carry no meaning and are zeroed too.
  *info.cursor = ClassInfoRecord{};
  return kOk;
}

LM_EXPORT ResultCode HOSTCALL DllGetClassForm(const Guid* classId, uint32_t* instanceSize,
                                              StartUpCallback* startUp,
                                              ShutdownCallback* shutdown) {
  ClassFormContext form{instanceSize, startUp, shutdown};
  WalkClassTable(classId, ReportClassForm, nullptr, &form);
  return form.found ? kOk : ErrNoSuchClass;
}

LM_EXPORT ResultCode HOSTCALL DllGetInterface(void* instance, const Guid* classId,
                                              const Guid* iid, void** out) {
  // Checked before the walk, since FindConstructor dereferences it for each interface it visits.
  if (iid == nullptr) {
    return ErrNoSuchInterface;
  }
  InterfaceContext lookup{iid};
  // A null class id searches both classes and the first match wins; an unknown class id visits
  // nothing and ends in the same ErrNoSuchInterface as an unknown interface.
  WalkClassTable(classId, nullptr, FindConstructor, &lookup);
  if (lookup.constructor == nullptr) {
    return ErrNoSuchInterface;
  }
  return lookup.constructor(instance, out);
}

LM_EXPORT ResultCode HOSTCALL DllGetClassObject(const void*, const void*, void**) {
  return ErrNoSuchClass;
}

// AdoptOwner raises the count for each new interface object and the last ObjectRelease lowers it,
// so one object still held keeps the answer at ErrObjectsAlive.
LM_EXPORT ResultCode HOSTCALL DllCanUnloadNow() {
  return liveObjectCount == 0 ? kOk : ErrObjectsAlive;
}
