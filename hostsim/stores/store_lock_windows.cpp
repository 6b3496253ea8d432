#include "hostsim/stores/store_lock.h"

#include <windows.h>

namespace hostsim {

std::unique_ptr<StoreLock> StoreLock::Take(const std::string& path, std::string* error) {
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
  OVERLAPPED whole = {};
  // One byte is the lock; the system waits until no other process holds it.
  if (!::LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &whole)) {
    const DWORD code = ::GetLastError();
    ::CloseHandle(file);
    *error = "cannot lock " + path + " (error " + std::to_string(code) + ")";
    return nullptr;
  }
  return std::unique_ptr<StoreLock>(new StoreLock(file));
}

StoreLock::~StoreLock() {
  const HANDLE file = static_cast<HANDLE>(handle_);
  OVERLAPPED whole = {};
  ::UnlockFileEx(file, 0, 1, 0, &whole);
  ::CloseHandle(file);
}

}  // namespace hostsim
