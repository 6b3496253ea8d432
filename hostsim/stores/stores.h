// The host's two stores. PreferenceStore keeps one typed record per key, for the plug-in it is
// handed to; with a file it loads the file when made (no file: an empty store) and rewrites it
// atomically (replace_file.h) on every SetPreference, so a crash never leaves half a file. Each
// write takes the store's lock (store_lock.h: a lock file beside it), reads the file again and
// applies its one change to what is there, so runs that store at the same time lose nothing of
// each other's.
// RegistryStore records what a plug-in lists: the entries per (class, interface) with their keyed
// values in the order they came; it keeps the entries and hands them out without
// a reference for the caller, who never releases them. A test can make it refuse the N-th
// AddRegistryEntry or the value of a named key.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/stores.h"
#include "hostsim/core/host_object.h"
#include "hostsim/stores/store_lock.h"

namespace hostsim {

struct PreferenceRecord {
  int32_t type = 0;
  std::vector<uint8_t> bytes;
};

class PreferenceStoreObject : public HostObjectBase {
 public:
  // An in-memory store, kept for the life of the object only.
  PreferenceStoreObject();
  // A store kept in `file`. Records it does not understand are kept as they were written and
  // saved back unchanged; a file that exists but cannot be read as a store at all leaves the
  // store empty and is never overwritten (every save then fails). loadProblem() says which.
  explicit PreferenceStoreObject(std::filesystem::path file);

  ResultCode GetPreference(int32_t type, void* buffer, int32_t size, const char* key);
  ResultCode SetPreference(int32_t type, const void* data, int32_t size, const char* key);

  // GetPreference for the host's own use, neither gated nor traced.
  ResultCode Get(int32_t type, void* buffer, int32_t size, const char* key) const;

  // Host side: put a record without the module (a test's "stored earlier").
  ResultCode Put(const std::string& key, int32_t type, std::vector<uint8_t> bytes);
  const PreferenceRecord* Find(const std::string& key) const;
  const std::map<std::string, PreferenceRecord>& records() const { return records_; }
  const std::optional<std::filesystem::path>& file() const { return file_; }
  const std::string& loadProblem() const { return loadProblem_; }
  // Why the last save failed, naming the file; empty when none did.
  const std::string& saveProblem() const { return saveProblem_; }
  // Whether a save failed (the file kept, unwritable, or its lock not had).
  bool saveFailed() const { return failedWrites_ > 0; }
  // Whether a save gave up waiting for the file's lock. Every later save then fails at once, so a
  // run waits out the limit once, not once per record.
  bool lockGaveUp() const { return lockGaveUp_; }
  int64_t writes() const { return writes_; }
  // How long a save waits for the lock (LockWait::Default() unless set).
  void SetLockWait(LockWait wait) { lockWait_ = std::move(wait); }

 private:
  ResultCode Store(const std::string& key, int32_t type, std::vector<uint8_t> bytes);

  std::optional<std::filesystem::path> file_;
  std::map<std::string, PreferenceRecord> records_;
  std::map<std::string, nlohmann::json> unread_;  // records not understood, as they were read
  bool keepFile_ = false;                         // the file could not be read: never replace it
  std::string loadProblem_;
  std::string saveProblem_;
  int64_t writes_ = 0;
  int64_t failedWrites_ = 0;
  bool lockGaveUp_ = false;
  LockWait lockWait_ = LockWait::Default();
};

struct RegistryValue {
  std::string key;
  int32_t type = 0;
  int32_t size = 0;            // the size argument as the plug-in passed it
  std::vector<uint8_t> bytes;  // the value's bytes: a text with its NUL, 4 for an integer
};

class RegistryEntryObject : public HostObjectBase {
 public:
  class Refusals;
  RegistryEntryObject(uint32_t moduleToken, const Guid& classId, const Guid& iid,
                      std::shared_ptr<Refusals> refusals);

  ResultCode PutEntryValue(int32_t type, const void* value, int32_t size, const char* key);

  uint32_t moduleToken() const { return moduleToken_; }
  const Guid& classId() const { return classId_; }
  const Guid& iid() const { return iid_; }
  const std::vector<RegistryValue>& values() const { return values_; }

 private:
  uint32_t moduleToken_;
  Guid classId_;
  Guid iid_;
  std::shared_ptr<Refusals> refusals_;
  std::vector<RegistryValue> values_;
};

class RegistryEntryObject::Refusals {
 public:
  std::map<std::string, ResultCode> keys;
};

class RegistryStoreObject : public HostObjectBase {
 public:
  RegistryStoreObject();

  ResultCode AddRegistryEntry(uint32_t moduleToken, const Guid* classId, const Guid* iid,
                              RegistryEntry** out);

  // The `nth` AddRegistryEntry (1 = the first this store sees) answers `code` and gives nothing.
  void RefuseEntry(int64_t nth, ResultCode code);
  // PutEntryValue of `key` answers `code` and records nothing.
  void RefuseKey(const std::string& key, ResultCode code);

  // The entries made, in order.
  const std::vector<std::shared_ptr<RegistryEntryObject>>& entries() const { return entries_; }
  // The entry for (class, interface), none when there is none.
  const RegistryEntryObject* Find(const Guid& classId, const Guid& iid) const;
  int64_t addCalls() const { return addCalls_; }

 private:
  std::vector<std::shared_ptr<RegistryEntryObject>> entries_;
  std::map<int64_t, ResultCode> refusedEntries_;
  std::shared_ptr<RegistryEntryObject::Refusals> refusals_;
  int64_t addCalls_ = 0;
};

}  // namespace hostsim
