// The component loader: loads the module as the application does and drives it through its five
// exports only. Load finds the library (a file, or the first library in a plug-in folder that
// exports all five entry points), reads the class table through DllGetClassInfo with the host
// allocator (and gives the block back through it), and asks DllGetClassForm for each class.
// CreateInstance allocates a zero-filled record of the reported size, fills its header (its own
// operation table, the HostCallback, the HostAllocator) and calls the class's start-up; the
// instance's shutdown runs when the host lets go of it. Unload asks DllCanUnloadNow first and
// closes the library only when it answers 0, so the module can be loaded afresh.
//
// Whatever the module does that the host would object to (an instance still referenced at its
// end, a refused unload, a class table it cannot read) is recorded in problems().
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "host/module_exports.h"
#include "hostsim/session/callback.h"
#include "hostsim/core/host.h"
#include "hostsim/core/host_object.h"

namespace hostsim {

struct ModuleExports {
  DllGetClassInfoFn getClassInfo = nullptr;
  DllGetClassFormFn getClassForm = nullptr;
  DllGetInterfaceFn getInterface = nullptr;
  DllGetClassObjectFn getClassObject = nullptr;
  DllCanUnloadNowFn canUnloadNow = nullptr;
};

struct ClassForm {
  uint32_t instanceSize = 0;
  StartUpCallback startUp = nullptr;
  ShutdownCallback shutdown = nullptr;
};

class ModuleLoader;

// An instance record as the host holds it. The record's first word is the instance's own
// operation table: its lookup answers the object DllGetInterface makes for (class, interface),
// its add-reference and release count the module's references on the instance.
class InstanceObject : public HostObjectBase {
 public:
  InstanceObject(ModuleLoader& loader, const Guid& classId, const ClassForm& form);
  ~InstanceObject() override;

  void* record() const { return record_; }
  const Guid& classId() const { return classId_; }
  ResultCode Lookup(const Guid& iid, void** out) override;

 private:
  friend class ModuleInstance;
  friend class ModuleLoader;
  ModuleLoader& loader_;
  Guid classId_;
  ClassForm form_;
  void* record_ = nullptr;
  bool started_ = false;
};

// The host's hold on one instance: dropping it runs the class's shutdown (when start-up
// succeeded), checks that the module holds no reference on the instance any more, and frees the
// record. A record still referenced is kept, so the module's objects never point at freed memory.
class ModuleInstance {
 public:
  ModuleInstance(ModuleLoader& loader, std::shared_ptr<InstanceObject> object,
                 ResultCode startUpCode);
  ~ModuleInstance();
  ModuleInstance(const ModuleInstance&) = delete;
  ModuleInstance& operator=(const ModuleInstance&) = delete;

  void* record() const { return object_->record(); }
  const Guid& classId() const { return object_->classId(); }
  ResultCode startUpCode() const { return startUpCode_; }
  // References the module holds on the instance (its interface objects').
  int32_t references() const { return object_->references(); }
  // DllGetInterface for this instance and its class.
  ResultCode GetInterface(const Guid& iid, void** out);
  template <class T>
  ResultCode GetInterface(const Guid& iid, T** out) {
    return GetInterface(iid, reinterpret_cast<void**>(out));
  }
  // Runs the shutdown and lets go of the record now rather than at destruction.
  void Stop();

 private:
  ModuleLoader& loader_;
  std::shared_ptr<InstanceObject> object_;
  ResultCode startUpCode_;
  bool stopped_ = false;
};

class ModuleLoader {
 public:
  explicit ModuleLoader(Host& host);
  ~ModuleLoader();
  ModuleLoader(const ModuleLoader&) = delete;
  ModuleLoader& operator=(const ModuleLoader&) = delete;

  // `path` is the library itself or a plug-in folder. Answers 0, or a host code with the reason
  // in error().
  ResultCode Load(const std::string& path);
  // Closes the library when DllCanUnloadNow answers 0; otherwise keeps it loaded, records the
  // refusal and answers its code. Answers 0 when nothing is loaded.
  ResultCode Unload();
  bool loaded() const { return library_ != nullptr; }
  const std::string& path() const { return path_; }
  const std::string& error() const { return error_; }

  const ModuleExports& exports() const { return exports_; }
  // The class table as read at load, without its terminating record.
  const std::vector<ClassInfoRecord>& classTable() const { return classTable_; }
  // Reads the class table again: the records up to and with the terminating one, as bytes.
  // The block is given back through the allocator before this answers.
  ResultCode ReadClassTable(std::vector<uint8_t>* bytes);
  // The form DllGetClassForm reported at load for a class of the table; none for another id.
  const ClassForm* FormOf(const Guid& classId) const;

  // Makes and starts an instance of `classId`. Answers none when the class is unknown or its
  // record too small for the header; otherwise the instance, whose startUpCode() tells whether it
  // is ready (a failed start-up gets no shutdown).
  std::unique_ptr<ModuleInstance> CreateInstance(const Guid& classId);

  HostCallbackObject& callback() { return *callback_; }
  HostAllocatorObject& allocator() { return *allocator_; }
  Host& host() { return host_; }

  const std::vector<std::string>& problems() const { return problems_; }
  void NoteProblem(std::string problem) { problems_.push_back(std::move(problem)); }
  // The problems so far, leaving none: for tests that provoke one on purpose.
  std::vector<std::string> TakeProblems() { return std::exchange(problems_, {}); }

 private:
  friend class ModuleInstance;
  ResultCode Open(const std::string& file);
  ResultCode ReadClasses();
  void Close();

  Host& host_;
  std::shared_ptr<HostCallbackObject> callback_;
  std::shared_ptr<HostAllocatorObject> allocator_;
  void* library_ = nullptr;
  std::string path_;
  std::string error_;
  ModuleExports exports_;
  std::vector<ClassInfoRecord> classTable_;
  std::vector<std::pair<Guid, ClassForm>> forms_;
  std::vector<std::string> problems_;
  int64_t liveInstances_ = 0;
};

// "{6ABCBF01-D4B5-11D3-8D34-005004D309A1}".
std::string GuidText(const Guid& id);

}  // namespace hostsim
