#include "hostsim/stores/store_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace hostsim {

std::unique_ptr<StoreLock> StoreLock::Take(const std::string& path, std::string* error) {
  // Not through a link, and not waiting on a FIFO: only a regular file is a lock file.
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0666);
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
  while (::flock(fd, LOCK_EX) != 0) {
    if (errno == EINTR) continue;
    const int code = errno;
    ::close(fd);
    *error = "cannot lock " + path + ": " + std::strerror(code);
    return nullptr;
  }
  return std::unique_ptr<StoreLock>(new StoreLock(reinterpret_cast<void*>(intptr_t{fd})));
}

StoreLock::~StoreLock() {
  // Closing the descriptor lets the lock go.
  ::close(static_cast<int>(reinterpret_cast<intptr_t>(handle_)));
}

}  // namespace hostsim
