#include "hostsim/files/pending_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

namespace hostsim::pending_file {
namespace {

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP};

// The named temporary a signal handler removes; the handler reads only these, which are set
// before the handlers are in place and cleared after they are gone.
char gTemporary[4096];
std::atomic<bool> gTemporaryLive{false};

void RemoveAndEnd(int signal) {
  if (gTemporaryLive.load() && gTemporary[0] != '\0') ::unlink(gTemporary);
  // Then as the run would have ended without us: the default action, taken again.
  ::signal(signal, SIG_DFL);
  ::raise(signal);
}

// The ending signals handled for as long as a named temporary may live: the handler removes the
// one armed, if any.
class CleanupOnSignals {
 public:
  CleanupOnSignals() {
    gTemporary[0] = '\0';
    gTemporaryLive = true;
    struct sigaction action {};
    action.sa_handler = &RemoveAndEnd;
    sigemptyset(&action.sa_mask);
    for (size_t i = 0; i < std::size(kEndingSignals); ++i) {
      ::sigaction(kEndingSignals[i], &action, &previous_[i]);
    }
  }
  ~CleanupOnSignals() {
    for (size_t i = 0; i < std::size(kEndingSignals); ++i) {
      ::sigaction(kEndingSignals[i], &previous_[i], nullptr);
    }
    gTemporaryLive = false;
  }
  CleanupOnSignals(const CleanupOnSignals&) = delete;
  CleanupOnSignals& operator=(const CleanupOnSignals&) = delete;

 private:
  struct sigaction previous_[std::size(kEndingSignals)] {};
};

// The ending signals held off, for the instant between naming a complete file and renaming it,
// and while the handler's path changes.
class HoldSignals {
 public:
  HoldSignals() {
    sigset_t held;
    sigemptyset(&held);
    for (int signal : kEndingSignals) sigaddset(&held, signal);
    ::pthread_sigmask(SIG_BLOCK, &held, &previous_);
  }
  ~HoldSignals() { ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
  HoldSignals(const HoldSignals&) = delete;
  HoldSignals& operator=(const HoldSignals&) = delete;

 private:
  sigset_t previous_;
};

// A name in `folder` for the new file: the target's own, hidden, with a suffix no other run uses.
std::string UniqueName(const std::string& folder, const std::string& target, unsigned attempt) {
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  uint64_t seed = static_cast<uint64_t>(::getpid()) * 0x9E3779B97F4A7C15ull ^
                  static_cast<uint64_t>(
                      std::chrono::steady_clock::now().time_since_epoch().count()) ^
                  (uint64_t{attempt} << 40);
  std::string suffix;
  for (int i = 0; i < 8; ++i) {
    suffix += kLetters[seed % 36];
    seed = seed / 36 + (seed << 7) + 0x632BE59BD9B4E019ull;
  }
  const size_t slash = target.rfind('/');
  const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  return folder + "/." + name + "." + suffix;
}

std::string Reason(int code) { return std::strerror(code); }

bool Named(const std::string& folder, const std::string& target, const std::string& shownPath,
           const TextWriter& contents, unsigned permissions, const Options& options,
           std::string* error);

bool Unnamed(int descriptor, const std::string& folder, const std::string& target,
             const std::string& shownPath, const TextWriter& contents, unsigned permissions,
             const Options& options, std::string* error) {
  std::string why;
  if (::fchmod(descriptor, permissions) != 0 || !WriteAll(descriptor, contents, options, &why)) {
    *error = "cannot write " + shownPath + ": " + WriteFailure(why, errno);
    ::close(descriptor);
    return false;
  }
  const std::string handle = "/proc/self/fd/" + std::to_string(descriptor);
  enum { kReplaced, kFailed, kNoLink, kNoName } outcome = kNoName;
  {
    HoldSignals held;
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
      const std::string named = UniqueName(folder, target, attempt);
      // Through /proc, or where it is not mounted by the descriptor itself (which needs a
      // privilege); without either, the text goes again through a named temporary.
      if (::linkat(AT_FDCWD, handle.c_str(), AT_FDCWD, named.c_str(), AT_SYMLINK_FOLLOW) != 0 &&
          (errno == EEXIST ||
           ::linkat(descriptor, "", AT_FDCWD, named.c_str(), AT_EMPTY_PATH) != 0)) {
        if (errno == EEXIST) continue;
        outcome = kNoLink;
        break;
      }
      if (::rename(named.c_str(), target.c_str()) != 0) {
        const int code = errno;
        ::unlink(named.c_str());
        *error = "cannot replace " + shownPath + ": " + Reason(code);
        outcome = kFailed;
      } else {
        outcome = kReplaced;
      }
      break;
    }
  }
  ::close(descriptor);
  if (outcome == kNoLink) {
    Options again = options;
    again.midWrite = nullptr;  // the hook has seen this write once
    return Named(folder, target, shownPath, contents, permissions, again, error);
  }
  if (outcome == kNoName) {
    *error = "cannot write beside " + shownPath + ": no unused name for the new file";
  }
  return outcome == kReplaced;
}

bool Named(const std::string& folder, const std::string& target, const std::string& shownPath,
           const TextWriter& contents, unsigned permissions, const Options& options,
           std::string* error) {
  std::string pattern = UniqueName(folder, target, 0);
  pattern.replace(pattern.size() - 8, 8, "XXXXXX");
  // The handlers go in before the file exists, and the path they remove is set and cleared with
  // the signals held off, so no moment leaves a named file that a signal would not remove.
  CleanupOnSignals cleanup;
  const int descriptor = [&] {
    HoldSignals held;
    const int made = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (made >= 0) std::snprintf(gTemporary, sizeof gTemporary, "%s", pattern.c_str());
    return made;
  }();
  if (descriptor < 0) {
    *error = "cannot write beside " + shownPath + ": " + Reason(errno);
    return false;
  }
  std::string why;
  const bool written = ::fchmod(descriptor, permissions) == 0 &&
                       WriteAll(descriptor, contents, options, &why);
  const int writeError = errno;
  const bool closed = ::close(descriptor) == 0;
  HoldSignals held;
  gTemporary[0] = '\0';
  if (!written || !closed) {
    ::unlink(pattern.c_str());
    *error = "cannot write " + shownPath + ": " + WriteFailure(why, writeError);
    return false;
  }
  if (::rename(pattern.c_str(), target.c_str()) != 0) {
    const int code = errno;
    ::unlink(pattern.c_str());
    *error = "cannot replace " + shownPath + ": " + Reason(code);
    return false;
  }
  return true;
}

}  // namespace

long WriteSome(int descriptor, const char* data, size_t size) {
  ssize_t count;
  do {
    count = ::write(descriptor, data, size);
  } while (count < 0 && errno == EINTR);
  return static_cast<long>(count);
}

bool Flush(int descriptor) { return ::fsync(descriptor) == 0; }

bool WriteAndRename(const std::string& folder, const std::string& target,
                    const std::string& shownPath, const TextWriter& contents, unsigned permissions,
                    const Options& options, std::string* error) {
  if (!options.namedOnly) {
    const int descriptor = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (descriptor >= 0) {
      return Unnamed(descriptor, folder, target, shownPath, contents, permissions, options, error);
    }
    // A file system without unnamed files says so in one of these ways; anything else (a folder
    // that is gone, no permission) the named temporary meets and reports the same.
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
      *error = "cannot write beside " + shownPath + ": " + Reason(errno);
      return false;
    }
  }
  return Named(folder, target, shownPath, contents, permissions, options, error);
}

}  // namespace hostsim::pending_file
