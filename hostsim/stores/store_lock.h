// A lock that serialises the writers of one preference file across processes: a lock file
// beside the store (the store itself is replaced by a rename, so a lock on it would stay with the
// old file), locked with flock on Linux and LockFileEx on Windows. The lock file is made when
// missing (readable and writable by its owner alone, so no other user can hold it) and left in
// place, holding nothing: removing it would let a second writer lock a new file while a first
// still holds the old one. store_lock_linux.cpp and store_lock_windows.cpp implement it.
//
// A lock held by another process (a hung import, or anyone who can open the file) is waited for,
// but not for ever: the lock is asked for without blocking, again and again, and the wait ends
// after `limit`. Once it has lasted `noticeAfter`, `notice` is told once, naming the file, so a
// user at a terminal knows why the run stands still.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace hostsim {

struct LockWait {
  std::chrono::milliseconds limit{10000};
  std::chrono::milliseconds noticeAfter{1000};
  // Told once that the wait goes on; none: nothing is said.
  std::function<void(const std::string&)> notice;

  // The default wait, saying on standard error that it waits. LM_PREFS_LOCK_WAIT_MS, a whole
  // number of milliseconds up to the default, shortens the limit (and the notice with it) for
  // tests that hold the lock; any other value is ignored.
  static LockWait Default();
};

class StoreLock {
 public:
  // Waits, as `wait` says, until this process holds the lock of `path`. None, with the reason
  // naming the file, when the lock file cannot be made or opened (a folder, a FIFO or a link in
  // its place is refused), the system refuses the lock, or the wait ended; *timedOut says which.
  static std::unique_ptr<StoreLock> Take(const std::string& path, const LockWait& wait,
                                         std::string* error, bool* timedOut = nullptr);
  ~StoreLock();
  StoreLock(const StoreLock&) = delete;
  StoreLock& operator=(const StoreLock&) = delete;

 private:
  explicit StoreLock(void* handle) : handle_(handle) {}
  void* handle_;
};

}  // namespace hostsim
