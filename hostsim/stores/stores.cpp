#include "hostsim/stores/stores.h"

#include <climits>
#include <cstdio>
#include <cstring>

#include <nlohmann/json.hpp>

#include "hostsim/core/hex.h"
#include "hostsim/core/host_codes.h"
#include "hostsim/core/operation_table.h"
#include "hostsim/core/text_bytes.h"
#include "hostsim/files/regular_file.h"
#include "hostsim/files/replace_file.h"
#include "hostsim/stores/store_lock.h"

namespace hostsim {
namespace {

constexpr PreferenceStoreOps kPreferenceStoreOps = [] {
  PreferenceStoreOps ops = OperationTable<PreferenceStoreOps>();
  Bind<&PreferenceStoreObject::GetPreference>(ops.GetPreference);
  Bind<&PreferenceStoreObject::SetPreference>(ops.SetPreference);
  return ops;
}();

constexpr RegistryEntryOps kRegistryEntryOps = [] {
  RegistryEntryOps ops = OperationTable<RegistryEntryOps>();
  Bind<&RegistryEntryObject::PutEntryValue>(ops.PutEntryValue);
  return ops;
}();

constexpr RegistryStoreOps kRegistryStoreOps = [] {
  RegistryStoreOps ops = OperationTable<RegistryStoreOps>();
  Bind<&RegistryStoreObject::AddRegistryEntry>(ops.AddRegistryEntry);
  return ops;
}();

}  // namespace

PreferenceStoreObject::PreferenceStoreObject()
    : HostObjectBase(&kPreferenceStoreOps, "PreferenceStore") {}

namespace {

// What a preference file holds: the records understood, and the others as they were written.
struct StoreContents {
  std::map<std::string, PreferenceRecord> records;
  std::map<std::string, nlohmann::json> unread;
};

enum class StoreRead { kRead, kMissing, kUnusable };

// A record's type is a whole number within 32 bits; one beyond (2^63 and more included, which
// the library keeps as unsigned) is no record of ours and is kept as it was written.
bool TypeFits(const nlohmann::json& type) {
  if (type.is_number_unsigned()) return type.get<uint64_t>() <= static_cast<uint64_t>(INT32_MAX);
  if (!type.is_number_integer()) return false;
  const int64_t value = type.get<int64_t>();
  return value >= INT32_MIN && value <= INT32_MAX;
}

// Reads the store's file. kUnusable, with *problem naming the file, for one that exists but is
// no store at all; the records not understood are listed in *unreadKeys.
StoreRead ReadStoreFile(const std::string& path, StoreContents* out, std::string* problem,
                        std::vector<std::string>* unreadKeys) {
  *out = StoreContents{};
  std::string text;
  std::string why;
  bool missing = false;
  if (!ReadRegularFile(path, &text, &why, &missing)) {
    if (missing) return StoreRead::kMissing;
    *problem = path + " " + why + "; the store keeps nothing there";
    return StoreRead::kUnusable;
  }
  const nlohmann::json document = nlohmann::json::parse(text, nullptr, false);
  if (!document.is_object()) {
    *problem = "not a preference file: " + path + "; it is left as it is and not overwritten";
    return StoreRead::kUnusable;
  }
  for (const auto& [key, item] : document.items()) {
    PreferenceRecord record;
    if (!item.is_object() || !item.contains("type") || !TypeFits(item["type"]) ||
        !item.contains("bytes") || !item["bytes"].is_string() ||
        !FromHex(item["bytes"].get<std::string>(), &record.bytes)) {
      // Kept as it was written, for whoever wrote it; the next save writes it back unchanged.
      out->unread[key] = item;
      unreadKeys->push_back("\"" + key + "\"");
      continue;
    }
    record.type = item["type"].get<int32_t>();
    out->records[key] = std::move(record);
  }
  return StoreRead::kRead;
}

}  // namespace

PreferenceStoreObject::PreferenceStoreObject(std::filesystem::path file)
    : HostObjectBase(&kPreferenceStoreOps, "PreferenceStore"), file_(std::move(file)) {
  StoreContents contents;
  std::vector<std::string> unread;
  switch (ReadStoreFile(file_->string(), &contents, &loadProblem_, &unread)) {
    case StoreRead::kMissing:
      return;  // no file yet: an empty store
    case StoreRead::kUnusable:
      keepFile_ = true;
      return;
    case StoreRead::kRead:
      break;
  }
  records_ = std::move(contents.records);
  unread_ = std::move(contents.unread);
  if (!unread.empty()) {
    loadProblem_ = "records not understood in " + file_->string() + ", kept unchanged:";
    for (const std::string& key : unread) loadProblem_ += " " + key;
  }
}

ResultCode PreferenceStoreObject::GetPreference(int32_t type, void* buffer, int32_t size,
                                                const char* key) {
  HOSTSIM_GATE("PreferenceStore.GetPreference");
  return Get(type, buffer, size, key);
}

ResultCode PreferenceStoreObject::SetPreference(int32_t type, const void* data, int32_t size,
                                                const char* key) {
  HOSTSIM_GATE("PreferenceStore.SetPreference");
  if (key == nullptr || size < 0 || (data == nullptr && size > 0)) return kHostErrBadArgument;
  const auto* bytes = static_cast<const uint8_t*>(data);
  return Put(key, type, std::vector<uint8_t>(bytes, bytes + size));
}

ResultCode PreferenceStoreObject::Get(int32_t type, void* buffer, int32_t size,
                                      const char* key) const {
  if (key == nullptr || size < 0 || (buffer == nullptr && size > 0)) return kHostErrBadArgument;
  const PreferenceRecord* record = Find(key);
  if (record == nullptr || record->type != type ||
      record->bytes.size() != static_cast<size_t>(size)) {
    return kHostErrNoPreference;
  }
  if (size > 0) std::memcpy(buffer, record->bytes.data(), record->bytes.size());
  return kOk;
}

ResultCode PreferenceStoreObject::Put(const std::string& key, int32_t type,
                                      std::vector<uint8_t> bytes) {
  const ResultCode code = Store(key, type, std::move(bytes));
  if (code != kOk && file_) ++failedWrites_;
  return code;
}

ResultCode PreferenceStoreObject::Store(const std::string& key, int32_t type,
                                        std::vector<uint8_t> bytes) {
  if (!file_) {
    records_[key] = PreferenceRecord{type, std::move(bytes)};
    return kOk;
  }
  // A file the store could not read is someone's data, not the store's to replace.
  if (keepFile_) return kHostErrStoreWrite;
  // The file names its records by their keys, and a JSON key is Unicode text.
  if (!IsValidUtf8(key)) {
    saveProblem_ = "a preference key that is not UTF-8 cannot be kept in " + file_->string();
    return kHostErrBadArgument;
  }
  // Other runs may have stored records since this one read the file: under the lock, this run's
  // one change goes into what the file holds now, and nothing another writer stored is lost.
  if (lockGaveUp_) return kHostErrStoreWrite;  // saveProblem_ still says why
  const std::unique_ptr<StoreLock> lock =
      StoreLock::Take(file_->string() + ".lock", lockWait_, &saveProblem_, &lockGaveUp_);
  if (!lock) return kHostErrStoreWrite;
  StoreContents now;
  std::vector<std::string> unread;
  switch (ReadStoreFile(file_->string(), &now, &saveProblem_, &unread)) {
    case StoreRead::kUnusable:
      keepFile_ = true;
      return kHostErrStoreWrite;
    case StoreRead::kMissing:
    case StoreRead::kRead:
      break;
  }
  now.records[key] = PreferenceRecord{type, std::move(bytes)};
  now.unread.erase(key);
  nlohmann::json document = nlohmann::json::object();
  for (const auto& [name, item] : now.unread) document[name] = item;
  for (const auto& [name, record] : now.records) {
    document[name] = {{"type", record.type}, {"bytes", Hex(record.bytes)}};
  }
  std::string error;
  if (!ReplaceFileContents(file_->string(), document.dump(2) + "\n", &error)) {
    // The store answers for what its file holds: a record that could not be kept is not kept.
    saveProblem_ = error;
    return kHostErrStoreWrite;
  }
  records_ = std::move(now.records);
  unread_ = std::move(now.unread);
  ++writes_;
  return kOk;
}

const PreferenceRecord* PreferenceStoreObject::Find(const std::string& key) const {
  auto found = records_.find(key);
  return found == records_.end() ? nullptr : &found->second;
}

RegistryEntryObject::RegistryEntryObject(uint32_t moduleToken, const Guid& classId,
                                         const Guid& iid, std::shared_ptr<Refusals> refusals)
    : HostObjectBase(&kRegistryEntryOps, "RegistryEntry"),
      moduleToken_(moduleToken),
      classId_(classId),
      iid_(iid),
      refusals_(std::move(refusals)) {}

ResultCode RegistryEntryObject::PutEntryValue(int32_t type, const void* value, int32_t size,
                                              const char* key) {
  HOSTSIM_GATE("RegistryEntry.PutEntryValue");
  if (key == nullptr || value == nullptr || size < 0) return kHostErrBadArgument;
  if (refusals_) {
    auto refused = refusals_->keys.find(key);
    if (refused != refusals_->keys.end()) return refused->second;
  }
  const auto* bytes = static_cast<const uint8_t*>(value);
  RegistryValue stored{key, type, size, {}};
  switch (type) {
    case kValueTypeText: {
      // A text goes with size 0 and is read up to and with its NUL.
      const size_t length = size == 0 ? std::strlen(static_cast<const char*>(value)) + 1
                                      : static_cast<size_t>(size);
      stored.bytes.assign(bytes, bytes + length);
      break;
    }
    case kValueTypeInt32:
      stored.bytes.assign(bytes, bytes + sizeof(int32_t));
      break;
    case kValueTypeBytes:
    case kValueTypeFlag:
      stored.bytes.assign(bytes, bytes + size);
      break;
    default:
      return kHostErrBadArgument;
  }
  values_.push_back(std::move(stored));
  return kOk;
}

RegistryStoreObject::RegistryStoreObject()
    : HostObjectBase(&kRegistryStoreOps, "RegistryStore"),
      refusals_(std::make_shared<RegistryEntryObject::Refusals>()) {}

ResultCode RegistryStoreObject::AddRegistryEntry(uint32_t moduleToken, const Guid* classId,
                                                 const Guid* iid, RegistryEntry** out) {
  if (out != nullptr) *out = nullptr;
  HOSTSIM_GATE("RegistryStore.AddRegistryEntry");
  if (classId == nullptr || iid == nullptr || out == nullptr) return kHostErrBadArgument;
  ++addCalls_;
  auto refused = refusedEntries_.find(addCalls_);
  if (refused != refusedEntries_.end()) return refused->second;
  auto entry = MakeObject<RegistryEntryObject>(moduleToken, *classId, *iid, refusals_);
  entries_.push_back(entry);
  // The store keeps the entry; the caller gets it without a reference of its own.
  *out = entry->Borrow<RegistryEntry>();
  return kOk;
}

void RegistryStoreObject::RefuseEntry(int64_t nth, ResultCode code) { refusedEntries_[nth] = code; }

void RegistryStoreObject::RefuseKey(const std::string& key, ResultCode code) {
  refusals_->keys[key] = code;
}

const RegistryEntryObject* RegistryStoreObject::Find(const Guid& classId, const Guid& iid) const {
  for (const auto& entry : entries_) {
    if (GuidEqual(entry->classId(), classId) && GuidEqual(entry->iid(), iid)) return entry.get();
  }
  return nullptr;
}

}  // namespace hostsim
