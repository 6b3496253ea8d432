#include "hostsim/stores/store_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "hostsim/stores/store_lock_wait.h"

namespace hostsim {

std::unique_ptr<StoreLock> StoreLock::Take(const std::string& path, const LockWait& wait,
                                           std::string* error, bool* timedOut) {
  if (timedOut != nullptr) *timedOut = false;
  // Not through a link, and not waiting on a FIFO: only a regular file is a lock file. Made for
  // its owner alone: whoever can open it can hold it.
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
  if (fd < 0) {
    *error = "cannot open the lock file " + path + ": " + std::strerror(errno);
    return nullptr;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    *error = "the lock file " + path + " is not a regular file";
    return nullptr;
  }
  // One made open to every user by an earlier build is closed to them, when it is ours.
  if (info.st_uid == ::geteuid() && (info.st_mode & 077) != 0) ::fchmod(fd, 0600);
  const LockAttempt result = WaitForLock(path, wait, [&]() {
    for (;;) {
      if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return LockAttempt::kTaken;
      if (errno == EINTR) continue;
      if (errno == EWOULDBLOCK) return LockAttempt::kHeld;
      *error = "cannot lock " + path + ": " + std::strerror(errno);
      return LockAttempt::kFailed;
    }
  }, error);
  if (result != LockAttempt::kTaken) {
    ::close(fd);
    if (timedOut != nullptr) *timedOut = result == LockAttempt::kHeld;
    return nullptr;
  }
  return std::unique_ptr<StoreLock>(new StoreLock(reinterpret_cast<void*>(intptr_t{fd})));
}

StoreLock::~StoreLock() {
  // Closing the descriptor lets the lock go.
  ::close(static_cast<int>(reinterpret_cast<intptr_t>(handle_)));
}

}  // namespace hostsim
