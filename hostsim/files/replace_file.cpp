#include "hostsim/files/replace_file.h"

#include <sys/stat.h>
#ifndef _WIN32
#include <unistd.h>
#endif

#include <filesystem>
#include <string>
#include <system_error>
#include <utility>

#include "hostsim/files/pending_file.h"

namespace hostsim {
namespace {

namespace fs = std::filesystem;

// As many links as the system itself follows before it calls a path a loop.
constexpr int kMaxLinks = 40;

// A link in a folder every user may write to and that keeps its files to their owners (sticky,
// as /tmp is) may have been planted there by anyone. The kernel follows such a link only for its
// owner or the folder's (protected_symlinks); the links here are read and followed by this code,
// not the kernel, so the same rule is applied here. Empty when the link may be followed, else why
// not.
std::string PlantedLinkProblem(const fs::path& link) {
#ifdef _WIN32
  (void)link;
  return "";
#else
  const fs::path folder = link.has_parent_path() ? link.parent_path() : fs::path(".");
  struct stat linkInfo {}, folderInfo {};
  if (::lstat(link.c_str(), &linkInfo) != 0 || ::stat(folder.c_str(), &folderInfo) != 0) {
    return "";  // what cannot be asked about is left to the write, which says what fails
  }
  const bool shared = (folderInfo.st_mode & S_ISVTX) != 0 && (folderInfo.st_mode & S_IWOTH) != 0;
  if (!shared || linkInfo.st_uid == ::geteuid() || linkInfo.st_uid == folderInfo.st_uid) return "";
  return link.string() + " is a symbolic link that another user (uid " +
         std::to_string(linkInfo.st_uid) + ") made in " + folder.string() +
         ", a folder every user may write to: it is not followed, so nothing was written";
#endif
}

// The file a write to `path` lands in: links followed one by one. Answers false for a loop, a
// link that cannot be read, or one planted in a shared folder.
bool FollowLinks(const std::string& path, fs::path* target, std::string* error) {
  fs::path current = path;
  for (int links = 0; links <= kMaxLinks; ++links) {
    std::error_code code;
    if (!fs::is_symlink(fs::symlink_status(current, code))) {
      *target = current;
      return true;
    }
    if (std::string planted = PlantedLinkProblem(current); !planted.empty()) {
      *error = std::move(planted);
      return false;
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

pending_file::Options gOptions;

}  // namespace

namespace replace_file_testing {
void SetMidWriteHook(void (*hook)()) { gOptions.midWrite = hook; }
void SetNamedTemporaryOnly(bool named) { gOptions.namedOnly = named; }
}  // namespace replace_file_testing

bool ReplaceFileContents(const std::string& path, std::string_view contents, std::string* error,
                         LinkRule links) {
  return ReplaceFileWith(
      path, [contents](const TextPut& put, std::string*) { return put(contents); }, error, links);
}

bool ReplaceFileWith(const std::string& path, const TextWriter& write, std::string* error,
                     LinkRule links) {
  if (path.empty()) {
    *error = "an empty path names no file";
    return false;
  }
  fs::path target = path;
  if (links == LinkRule::kFollow && !FollowLinks(path, &target, error)) return false;

  fs::perms permissions = NewFilePermissions();
  std::error_code code;
  const fs::file_status status =
      links == LinkRule::kFollow ? fs::status(target, code) : fs::symlink_status(target, code);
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

  // The new file goes in the target's own folder, so the rename stays on one file system.
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  return pending_file::WriteAndRename(folder.string(), target.string(), path, write,
                                      static_cast<unsigned>(permissions) & 07777, gOptions, error);
}

}  // namespace hostsim
