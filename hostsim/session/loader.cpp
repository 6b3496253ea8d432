/*
 * Brings a module library into the process, learns its classes and runs instances of them. Load
 * picks a file and passes it to Open, which resolves the exports and has ReadClasses cache the
 * class table and the form of each listed class. CreateInstance works from those cached forms and
 * returns a ModuleInstance, whose Stop ends the instance. Instances must be destroyed before
 * Unload, which refuses while the live count is above zero. Trouble during a load goes to error_,
 * while trouble with instances and unloading is added to problems_.
 */
#include "hostsim/session/loader.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "host/instance_header.h"
#include "host/result_codes.h"
#include "hostsim/core/host_codes.h"
#include "hostsim/core/operation_table.h"
#include "hostsim/platform/platform.h"

namespace hostsim {
namespace {

// The instance's own table: lookup goes to DllGetInterface through InstanceObject::Lookup.
constexpr HostObjectOps kInstanceOps = OperationTable<HostObjectOps>();

// The head the host-object thunks read: word 0 the table, word 1 the host's object.
struct RecordHead {
  // This is laid over the first two words of an instance record, so the order and size of these
  // fields are part of the binary layout.
  const void* operations;
  HostObjectBase* self;
};
static_assert(sizeof(RecordHead) == 2 * sizeof(void*));

bool IsZeroGuid(const Guid& id) { return GuidEqual(id, Guid{}); }

// Upper bound on records read from a table whose block size is unknown to the allocator; the
// module's table has seven.
constexpr size_t kMaxClassRecords = 1024;

}  // namespace

std::string GuidText(const Guid& id) {
  // The text takes 38 characters: 32 hex digits, four hyphens and two braces. With the terminator
  // that is 39 bytes.
  char text[40];
  std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", id.data1,
                id.data2, id.data3, id.data4[0], id.data4[1], id.data4[2], id.data4[3], id.data4[4],
                id.data4[5], id.data4[6], id.data4[7]);
  return text;
}

// ---- InstanceObject

InstanceObject::InstanceObject(ModuleLoader& loader, const Guid& classId, const ClassForm& form)
    : HostObjectBase(&kInstanceOps, "Instance"), loader_(loader), classId_(classId), form_(form) {
  // CreateInstance has already checked that instanceSize covers HostInstanceHeader, so the writes
  // below stay inside the block. If the allocation fails, record_ stays null and CreateInstance
  // gives up on the object.
  record_ = std::calloc(1, form.instanceSize);
  if (record_ != nullptr) {
    auto* header = static_cast<HostInstanceHeader*>(record_);
    auto* head = reinterpret_cast<RecordHead*>(record_);
    head->operations = &kInstanceOps;
    head->self = this;
    header->hostCallback = loader.callback().abi();
    header->hostAllocator = loader.allocator().abi();
  }
}

InstanceObject::~InstanceObject() { std::free(record_); }

ResultCode InstanceObject::Lookup(const Guid& iid, void** out) {
  *out = nullptr;
  if (!loader_.loaded()) return ErrNoSuchInterface;
  return loader_.exports().getInterface(record_, &classId_, &iid, out);
}

// ---- ModuleInstance

ModuleInstance::ModuleInstance(ModuleLoader& loader, std::shared_ptr<InstanceObject> object,
                               ResultCode startUpCode)
    : loader_(loader), object_(std::move(object)), startUpCode_(startUpCode) {
  // The count falls in the destructor, not in Stop, so an instance that was stopped but still
  // exists keeps Unload from closing the library.
  ++loader_.liveInstances_;
}

ModuleInstance::~ModuleInstance() {
  Stop();
  --loader_.liveInstances_;
}

ResultCode ModuleInstance::GetInterface(const Guid& iid, void** out) {
  if (out == nullptr) return kHostErrBadArgument;
  return loader_.exports().getInterface(object_->record(), &object_->classId(), &iid, out);
}

void ModuleInstance::Stop() {
  // Stop may be called by hand and is called again by the destructor. The flag keeps the shutdown
  // from running twice.
  if (stopped_) return;
  stopped_ = true;
  // started_ is set when start-up answered kOk, so a class whose start-up failed is not shut down.
  if (object_->started_ && object_->form_.shutdown != nullptr) {
    object_->form_.shutdown(object_->record());
  }
  object_->started_ = false;
  // The host holds its instance by the C++ object; every counted reference is the module's.
  if (object_->references() != 0) {
    // The count is checked after the shutdown, which gives the module its chance to drop what it
    // holds.
    loader_.NoteProblem("instance of " + GuidText(object_->classId()) + " ended with " +
                        std::to_string(object_->references()) +
                        " references still held by the module");
  }
}

// ---- ModuleLoader

ModuleLoader::ModuleLoader(Host& host)
    : host_(host),
      callback_(MakeObject<HostCallbackObject>(host)),
      allocator_(MakeObject<HostAllocatorObject>()) {}

ModuleLoader::~ModuleLoader() { Unload(); }

ResultCode ModuleLoader::Load(const std::string& path) {
  error_.clear();
  // One loader holds one module at a time. A second Load fails and leaves the first module in
  // place.
  if (loaded()) {
    error_ = "a module is loaded already: " + path_;
    return kHostErrInUse;
  }
  std::error_code fsError;
  // A path that does not exist or cannot be examined is also treated as a file, so Open reports
  // the reason.
  if (!std::filesystem::is_directory(path, fsError)) return Open(path);

  // A plug-in folder: the first library, by name, that exports the five entry points.
  std::vector<std::string> candidates;
  for (const auto& item : std::filesystem::directory_iterator(path, fsError)) {
    if (item.is_regular_file(fsError) && item.path().extension() == platform::kLibraryExtension) {
      candidates.push_back(item.path().string());
    }
  }
  // Directory iteration has no fixed order. Sorting makes the choice repeatable: with a and b both
  // usable, a is taken.
  std::sort(candidates.begin(), candidates.end());
  for (const std::string& candidate : candidates) {
    if (Open(candidate) == kOk) return kOk;
  }
  // This replaces the message left by the last candidate that failed.
  error_ = "no module with the five entry points in " + path;
  return kHostErrFileNotFound;
}

ResultCode ModuleLoader::Open(const std::string& file) {
  std::string why;
  // From here loaded() is true, which ReadClassTable needs later in this same call.
  library_ = platform::OpenLibrary(file, &why);
  if (library_ == nullptr) {
    error_ = "cannot load " + file + ": " + why;
    return kHostErrFileNotFound;
  }
  ModuleExports found;
  auto find = [this](const char* name) { return platform::FindExport(library_, name); };
  found.getClassInfo = reinterpret_cast<DllGetClassInfoFn>(find("DllGetClassInfo"));
  found.getClassForm = reinterpret_cast<DllGetClassFormFn>(find("DllGetClassForm"));
  found.getInterface = reinterpret_cast<DllGetInterfaceFn>(find("DllGetInterface"));
  found.getClassObject = reinterpret_cast<DllGetClassObjectFn>(find("DllGetClassObject"));
  found.canUnloadNow = reinterpret_cast<DllCanUnloadNowFn>(find("DllCanUnloadNow"));
  // The exports are collected in a local and stored when all five are present. Otherwise the
  // library is closed directly, because DllCanUnloadNow itself may be the one that is absent.
  if (!found.getClassInfo || !found.getClassForm || !found.getInterface ||
      !found.getClassObject || !found.canUnloadNow) {
    error_ = file + " does not export the five entry points";
    Close();
    return kHostErrUnknownName;
  }
  exports_ = found;
  // Close looks for a library that stayed mapped when path_ is set, so a file rejected above for
  // its exports is closed without that check.
  path_ = file;
  const ResultCode code = ReadClasses();
  if (code != kOk) {
    Unload();
    return code;
  }
  return kOk;
}

ResultCode ModuleLoader::ReadClassTable(std::vector<uint8_t>* bytes) {
  if (bytes == nullptr) return kHostErrBadArgument;
  bytes->clear();
  if (!loaded()) return kHostErrNotInstalled;
  ClassInfoRecord* table = nullptr;
  const ResultCode code = exports_.getClassInfo(allocator_->abi(), &table);
  if (code != kOk) {
    // A table handed out along with a failure code is still freed here.
    if (table != nullptr) allocator_->Free(table);
    return code;
  }
  if (table == nullptr) return kHostErrBadArgument;
  // Read no further than the block the module was given, when the allocator knows it.
  const uint32_t blockSize = allocator_->BlockSize(table);
  // The division rounds down, so a partial record at the end of the block is not read. A block of
  // two and a half records gives a limit of 2.
  const size_t limit =
      blockSize != 0 ? blockSize / sizeof(ClassInfoRecord) : kMaxClassRecords;
  ResultCode answer = kHostErrBadArgument;  // until the terminating record is seen
  for (size_t i = 0; i < limit; ++i) {
    const auto* record = reinterpret_cast<const uint8_t*>(&table[i]);
    bytes->insert(bytes->end(), record, record + sizeof(ClassInfoRecord));
    // Both ids must be zero to end the table; a record with just one zero id is kept as an
    // ordinary entry. If the limit is reached first, the answer stays kHostErrBadArgument.
    if (IsZeroGuid(table[i].classId) && IsZeroGuid(table[i].interfaceId)) {
      answer = kOk;
      break;
    }
  }
  // The block is the host's: it goes back through the allocator it came from.
  allocator_->Free(table);
  return answer;
}

ResultCode ModuleLoader::ReadClasses() {
  std::vector<uint8_t> bytes;
  ResultCode code = ReadClassTable(&bytes);
  if (code != kOk) {
    error_ = "DllGetClassInfo answered " + ResultText(code);
    return code;
  }
  classTable_.clear();
  forms_.clear();
  const size_t records = bytes.size() / sizeof(ClassInfoRecord);
  // The last record is the terminator and is left out: three records read give two entries in
  // classTable_. Writing the bound as i + 1 also avoids wrapping below zero when there are no
  // records.
  for (size_t i = 0; i + 1 < records; ++i) {
    ClassInfoRecord record;
    std::memcpy(&record, bytes.data() + i * sizeof(ClassInfoRecord), sizeof record);
    classTable_.push_back(record);
  }
  for (const ClassInfoRecord& record : classTable_) {
    // A class may be listed once for each of its interfaces. Its form is asked for at the first
    // listing and reused after that.
    if (FormOf(record.classId) != nullptr) continue;
    ClassForm form;
    code = exports_.getClassForm(&record.classId, &form.instanceSize, &form.startUp,
                                 &form.shutdown);
    if (code != kOk) {
      error_ = "DllGetClassForm answered " + ResultText(code) + " for listed class " +
               GuidText(record.classId);
      return code;
    }
    forms_.emplace_back(record.classId, form);
  }
  return kOk;
}

const ClassForm* ModuleLoader::FormOf(const Guid& classId) const {
  for (const auto& [id, form] : forms_) {
    if (GuidEqual(id, classId)) return &form;
  }
  return nullptr;
}

std::unique_ptr<ModuleInstance> ModuleLoader::CreateInstance(const Guid& classId) {
  const ClassForm* form = loaded() ? FormOf(classId) : nullptr;
  if (form == nullptr) {
    NoteProblem("no class " + GuidText(classId) + " to make an instance of");
    return nullptr;
  }
  // The constructor writes the header without checking the size, so a record too small for it must
  // be turned away here.
  if (form->instanceSize < sizeof(HostInstanceHeader)) {
    NoteProblem("class " + GuidText(classId) + " reports " + std::to_string(form->instanceSize) +
                " bytes, less than the instance header");
    return nullptr;
  }
  auto object = MakeObject<InstanceObject>(*this, classId, *form);
  if (object->record() == nullptr) {
    NoteProblem("no memory for an instance record of " + std::to_string(form->instanceSize));
    return nullptr;
  }
  ResultCode code = kOk;
  // A class without a start-up function counts as started. When start-up fails the instance is
  // still returned, and the caller must look at startUpCode().
  if (form->startUp != nullptr) code = form->startUp(object->record());
  object->started_ = code == kOk;
  return std::make_unique<ModuleInstance>(*this, std::move(object), code);
}

ResultCode ModuleLoader::Unload() {
  if (!loaded()) return kOk;
  // This comes before the module is asked, since a live instance still needs the module's code for
  // its shutdown.
  if (liveInstances_ > 0) {
    NoteProblem("unload asked while " + std::to_string(liveInstances_) + " instances live");
    return kHostErrInUse;
  }
  const ResultCode code = exports_.canUnloadNow();
  if (code != kOk) {
    NoteProblem("DllCanUnloadNow refused with " + ResultText(code));
    return code;
  }
  Close();
  return kOk;
}

void ModuleLoader::Close() {
  if (library_ == nullptr) return;
  // The name is copied because path_ is cleared before the check below uses it.
  const std::string file = path_;
  platform::CloseLibrary(library_);
  library_ = nullptr;
  // The function pointers and forms point into the library just closed, so they are dropped with
  // it.
  exports_ = ModuleExports{};
  classTable_.clear();
  forms_.clear();
  path_.clear();
  // A library that stays mapped keeps its module-wide state, and the next load would not start
  // afresh; say so rather than let a test rely on it.
  if (!file.empty()) {
    if (platform::LibraryStillLoaded(file)) NoteProblem(file + " stayed mapped after it was closed");
  }
}

}  // namespace hostsim
