#include "hostsim/files/pending_file.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace hostsim::pending_file {
namespace {

// The temporary the console handler removes, and its descriptor, which must be closed before the
// file can be deleted. The handler runs on a thread of its own while the write goes on; the run
// ends right after it, so the descriptor closed under the writer only ends a write that is lost.
char gTemporary[MAX_PATH * 4];
std::atomic<int> gDescriptor{-1};
std::atomic<bool> gTemporaryLive{false};

BOOL WINAPI RemoveOnConsoleEnd(DWORD event) {
  if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT || event == CTRL_CLOSE_EVENT ||
      event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT) {
    if (gTemporaryLive.exchange(false)) {
      const int descriptor = gDescriptor.exchange(-1);
      if (descriptor >= 0) ::_close(descriptor);
      ::DeleteFileA(gTemporary);
    }
  }
  return FALSE;  // the next handler, in the end the system's, ends the run as before
}

}  // namespace

long WriteSome(int descriptor, const char* data, size_t size) {
  const size_t step = size < (1u << 30) ? size : (1u << 30);
  return ::_write(descriptor, data, static_cast<unsigned>(step));
}

bool Flush(int descriptor) { return ::_commit(descriptor) == 0; }

bool WriteAndRename(const std::string& folder, const std::string& target,
                    const std::string& shownPath, const TextWriter& contents, unsigned permissions,
                    const Options& options, std::string* error) {
  const size_t slash = target.find_last_of("/\\");
  const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  std::string pattern = folder + "\\." + name + ".XXXXXX";
  ::SetConsoleCtrlHandler(&RemoveOnConsoleEnd, TRUE);
  const int descriptor = ::mkstemp(pattern.data());
  if (descriptor < 0) {
    ::SetConsoleCtrlHandler(&RemoveOnConsoleEnd, FALSE);
    *error = "cannot write beside " + shownPath + ": " + std::strerror(errno);
    return false;
  }
  std::snprintf(gTemporary, sizeof gTemporary, "%s", pattern.c_str());
  gDescriptor = descriptor;
  gTemporaryLive = true;
  std::string why;
  const bool written = WriteAll(descriptor, contents, options, &why);
  const int writeError = errno;
  const bool live = gTemporaryLive.exchange(false);
  const int own = gDescriptor.exchange(-1);
  const bool closed = own >= 0 && ::_close(own) == 0;
  ::SetConsoleCtrlHandler(&RemoveOnConsoleEnd, FALSE);
  if (!live || !written || !closed) {
    ::DeleteFileA(pattern.c_str());
    *error = "cannot write " + shownPath + ": " + WriteFailure(why, writeError);
    return false;
  }
  if (!::MoveFileExA(pattern.c_str(), target.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    ::DeleteFileA(pattern.c_str());
    *error = "cannot replace " + shownPath + ": the system refused the rename (error " +
             std::to_string(::GetLastError()) + ")";
    return false;
  }
  // The only mode bit the system keeps: a target that was read-only stays so.
  if ((permissions & 0200) == 0) ::_chmod(target.c_str(), _S_IREAD);
  return true;
}

}  // namespace hostsim::pending_file
