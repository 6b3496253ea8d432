/*
 * Represents the lock as an exclusive lock on one byte of an open file, with the file handle as
 * the only state. Take closes the handle on each failure after opening; on success the StoreLock
 * owns it until its destructor.
 */
#include "hostsim/stores/store_lock.h"

#include <windows.h>

#include "hostsim/stores/store_lock_wait.h"

namespace hostsim {

std::unique_ptr<StoreLock> StoreLock::Take(const std::string& path, const LockWait& wait,
                                           std::string* error, bool* timedOut) {
  if (timedOut != nullptr) *timedOut = false;
  // Full sharing lets other processes open the file while it is locked, so they reach the wait
  // instead of failing here.
  const HANDLE file = ::CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    *error = "cannot open the lock file " + path + " (error " +
             std::to_string(::GetLastError()) + ")";
    return nullptr;
  }
  if (::GetFileType(file) != FILE_TYPE_DISK) {
    ::CloseHandle(file);
    *error = "the lock file " + path + " is not a regular file";
    return nullptr;
  }
  // One byte is the lock, asked for without waiting; the shared wait repeats the asking.
  const LockAttempt result = WaitForLock(path, wait, [&]() {
    // The zeroed offset with a length of 1 names byte 0, which can be locked even in an empty
    // file.
    OVERLAPPED whole = {};
    if (::LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &whole)) {
      return LockAttempt::kTaken;
    }
    const DWORD code = ::GetLastError();
    // Only these codes lead to another try; others end the wait at once.
    if (code == ERROR_LOCK_VIOLATION || code == ERROR_IO_PENDING) return LockAttempt::kHeld;
    *error = "cannot lock " + path + " (error " + std::to_string(code) + ")";
    return LockAttempt::kFailed;
  }, error);
  if (result != LockAttempt::kTaken) {
    ::CloseHandle(file);
    if (timedOut != nullptr) *timedOut = result == LockAttempt::kHeld;
    return nullptr;
  }
  return std::unique_ptr<StoreLock>(new StoreLock(file));
}

StoreLock::~StoreLock() {
  const HANDLE file = static_cast<HANDLE>(handle_);
  // The range must match the one Take locked. Unlocking before closing frees it promptly, since
  // Windows does not promise when a close releases locks.
  OVERLAPPED whole = {};
  ::UnlockFileEx(file, 0, 1, 0, &whole);
  ::CloseHandle(file);
}

}  // namespace hostsim
