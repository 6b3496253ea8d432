// A process of its own that holds a preference store's lock until the object goes: a lock taken
// in the test's process would be inherited by the processes it starts, and held with them.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "hostsim/stores/store_lock.h"

namespace lmtest {

class LockHolder {
 public:
  // Returns once the lock is held (holding()) or could not be taken.
  explicit LockHolder(const std::filesystem::path& lock) {
    int locked[2];
    if (::pipe(locked) != 0 || ::pipe(release_) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(release_[1]);
      std::string error;
      std::unique_ptr<hostsim::StoreLock> held =
          hostsim::StoreLock::Take(lock.string(), hostsim::LockWait{}, &error);
      if (!held || ::write(locked[1], "l", 1) != 1) ::_exit(1);
      char go;
      ::_exit(::read(release_[0], &go, 1) >= 0 ? 0 : 1);
    }
    ::close(release_[0]);
    ::close(locked[1]);
    char seen = 0;
    holding_ = pid_ > 0 && ::read(locked[0], &seen, 1) == 1;
    ::close(locked[0]);
  }
  ~LockHolder() {
    ::close(release_[1]);
    if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
  }
  bool holding() const { return holding_; }

 private:
  pid_t pid_ = -1;
  int release_[2] = {-1, -1};
  bool holding_ = false;
};

}  // namespace lmtest
