#include "hostsim/files/replace_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef _WIN32
#include <io.h>
#endif

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

namespace hostsim {
namespace {

namespace fs = std::filesystem;

// As many links as the system itself follows before it calls a path a loop.
constexpr int kMaxLinks = 40;

// The file a write to `path` lands in: links followed one by one. Answers false for a loop or a
// link that cannot be read.
bool FollowLinks(const std::string& path, fs::path* target, std::string* error) {
  fs::path current = path;
  for (int links = 0; links <= kMaxLinks; ++links) {
    std::error_code code;
    if (!fs::is_symlink(fs::symlink_status(current, code))) {
      *target = current;
      return true;
    }
    const fs::path next = fs::read_symlink(current, code);
    if (code) {
      *error = "cannot read the symbolic link " + current.string() + ": " + code.message();
      return false;
    }
    current = next.is_absolute() ? next : current.parent_path() / next;
  }
  *error = path + " is a symbolic-link loop; not written";
  return false;
}

const char* KindName(fs::file_type type) {
  switch (type) {
    case fs::file_type::directory: return "a folder";
    case fs::file_type::fifo: return "a FIFO";
    case fs::file_type::character:
    case fs::file_type::block: return "a device";
    case fs::file_type::socket: return "a socket";
    default: return "not a regular file";
  }
}

bool WriteAll(int descriptor, std::string_view contents) {
  size_t done = 0;
  while (done < contents.size()) {
    const auto count = ::write(descriptor, contents.data() + done,
                               static_cast<unsigned>(contents.size() - done));
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return false;
    done += static_cast<size_t>(count);
  }
#ifdef _WIN32
  return ::_commit(descriptor) == 0;
#else
  return ::fsync(descriptor) == 0;
#endif
}

// The permissions a file made now by this process gets: what a plain create would give it.
fs::perms NewFilePermissions() {
#ifdef _WIN32
  return fs::perms::owner_read | fs::perms::owner_write;
#else
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return static_cast<fs::perms>(0666 & ~mask);
#endif
}

}  // namespace

bool ReplaceFileContents(const std::string& path, std::string_view contents, std::string* error,
                         LinkAtPath link) {
  if (path.empty()) {
    *error = "an empty path names no file";
    return false;
  }
  fs::path target = path;
  if (link == LinkAtPath::kFollow && !FollowLinks(path, &target, error)) return false;

  fs::perms permissions = NewFilePermissions();
  std::error_code code;
  // A link still there is one to replace: the rename below puts the file in its place.
  const fs::file_status status = fs::symlink_status(target, code);
  if (status.type() == fs::file_type::regular) {
    permissions = status.permissions();
  } else if (status.type() != fs::file_type::not_found &&
             status.type() != fs::file_type::symlink) {
    if (code) {
      *error = "cannot write " + path + ": " + code.message();
    } else {
      *error = path + " is " + KindName(status.type()) +
               "; only a regular file is replaced, so it was left alone";
    }
    return false;
  }

  // A unique name in the target's own folder, so the rename stays on one file system and two
  // runs never share a temporary.
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  const std::string pattern = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
  std::vector<char> temporary(pattern.begin(), pattern.end());
  temporary.push_back('\0');
  const int descriptor = ::mkstemp(temporary.data());
  if (descriptor < 0) {
    *error = "cannot write beside " + path + ": " + std::strerror(errno);
    return false;
  }
  const bool written = WriteAll(descriptor, contents);
  const int writeError = errno;
  const bool closed = ::close(descriptor) == 0;
  const fs::path made(temporary.data());
  if (!written || !closed) {
    fs::remove(made, code);
    *error = "cannot write " + path + ": " + std::strerror(writeError);
    return false;
  }
  fs::permissions(made, permissions, code);
  fs::rename(made, target, code);
  if (code) {
    std::error_code ignored;
    fs::remove(made, ignored);
    *error = "cannot replace " + path + ": " + code.message();
    return false;
  }
  return true;
}

}  // namespace hostsim
