// A lock that serialises the writers of one preference file across processes: a lock file
// beside the store (the store itself is replaced by a rename, so a lock on it would stay with the
// old file), locked with flock on Linux and LockFileEx on Windows. The lock file is made when
// missing and left in place, holding nothing: removing it would let a second writer lock a new
// file while a first still holds the old one. store_lock_linux.cpp and store_lock_windows.cpp
// implement it.
#pragma once

#include <memory>
#include <string>

namespace hostsim {

class StoreLock {
 public:
  // Waits until this process holds the lock of `path`. None, with the reason naming the file,
  // when the lock file cannot be made or opened (a folder, a FIFO or a link in its place is
  // refused) or the system refuses the lock.
  static std::unique_ptr<StoreLock> Take(const std::string& path, std::string* error);
  ~StoreLock();
  StoreLock(const StoreLock&) = delete;
  StoreLock& operator=(const StoreLock&) = delete;

 private:
  explicit StoreLock(void* handle) : handle_(handle) {}
  void* handle_;
};

}  // namespace hostsim
