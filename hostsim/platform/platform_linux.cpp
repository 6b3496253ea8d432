/*
 * Loads shared libraries, compares and resolves paths and reads files on Linux, through dlopen and
 * POSIX calls. Failures are reported as null, false, -1 or the path handed back unchanged. A file
 * is read in a fixed order: opening checks its kind and yields its size, reading goes through the
 * returned object, and closing ends the descriptor and frees that object. Nothing is remembered
 * between calls.
 */
#include "hostsim/platform/platform.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <vector>

namespace hostsim::platform {

const char* const kLibraryExtension = ".so";

void* OpenLibrary(const std::string& file, std::string* error) {
  // RTLD_NOW resolves undefined symbols here, so a library that lacks one fails now with a message
  // rather than at a later call. RTLD_LOCAL keeps its symbols from satisfying libraries loaded
  // afterwards.
  void* library = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    // dlerror clears its message as it returns it, so the one result is kept and tested; a second
    // call would give null.
    const char* why = dlerror();
    *error = why ? why : "unknown reason";
  }
  return library;
}

void* FindExport(void* library, const char* name) { return dlsym(library, name); }

void CloseLibrary(void* library) { dlclose(library); }

void AdviseLargeBlock(void* address, size_t size) {
  // The advice covers whole pages only: from the first page boundary inside the block.
  const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  // The start rounds up and the end rounds down, which works because a page size is a power of
  // two. With 4096-byte pages, address 0x1100 and size 0x3000 give 0x2000 to 0x4000.
  const uintptr_t start = (reinterpret_cast<uintptr_t>(address) + page - 1) & ~(page - 1);
  const uintptr_t end = (reinterpret_cast<uintptr_t>(address) + size) & ~(page - 1);
  // A block without one whole page gives an end at or before the start, where the unsigned
  // subtraction would wrap.
  if (end > start) madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
}

bool LibraryStillLoaded(const std::string& file) {
  // RTLD_NOLOAD yields a handle only for a library already loaded, but that handle counts as a
  // reference. It is closed at once, or the question itself would keep the library loaded.
  void* still = dlopen(file.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (still == nullptr) return false;
  dlclose(still);
  return true;
}

bool RegularFileSize(const std::string& path, int64_t* size) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  *size = static_cast<int64_t>(info.st_size);
  return true;
}

std::string PathFromCommandLine(const std::string& path) { return path; }

std::string AbsolutePath(const std::string& path) {
  if (path.empty() || path[0] == '/') return path;
  std::vector<char> folder(4096);
  while (::getcwd(folder.data(), folder.size()) == nullptr) {
    // Only ERANGE means the buffer is too small. It doubles from 4096 bytes up to 1 MiB; past
    // that, or on another error, the relative path is returned as it came.
    if (errno != ERANGE || folder.size() >= (size_t{1} << 20)) return path;
    folder.resize(folder.size() * 2);
  }
  std::string absolute = folder.data();
  if (absolute.empty() || absolute.back() != '/') absolute += '/';
  return absolute + path;
}

namespace {

// The file a path names once every link is followed, the links of its last component included
// (one that leads nowhere yet names the file a write would make), then "." and ".." resolved.
std::string ResolvedPath(const std::string& path) {
  namespace fs = std::filesystem;
  fs::path current = AbsolutePath(path);
  // The limit ends a chain of links that point at each other.
  for (int links = 0; links < 40; ++links) {
    std::error_code code;
    if (!fs::is_symlink(fs::symlink_status(current, code))) break;
    const fs::path next = fs::read_symlink(current, code);
    if (code) break;
    // A relative link target counts from the link's own folder: /a/l pointing to b/c leads to
    // /a/b/c.
    current = next.is_absolute() ? next : current.parent_path() / next;
  }
  std::error_code code;
  const fs::path resolved = fs::weakly_canonical(current, code);
  return (code ? current.lexically_normal() : resolved).string();
}

}  // namespace

bool SameFile(const std::string& a, const std::string& b) {
  struct stat first {}, second {};
  // When both files exist, device and inode decide, so hard links count as the same file too.
  // Otherwise the resolved names are compared, which also serves files not yet made.
  if (::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0) {
    return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
  }
  return ResolvedPath(a) == ResolvedPath(b);
}

std::string ProgramFolder() {
  char path[4096] = {};
  const ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
  if (length <= 0) return ".";
  std::string program(path, static_cast<size_t>(length));
  const size_t slash = program.rfind('/');
  return slash == std::string::npos ? "." : program.substr(0, slash);
}

struct OpenedFile {
  int fd;
};

OpenedFile* OpenRegularFile(const std::string& path, int64_t* size) {
  // Not blocking, so that opening a FIFO returns at once and the check below refuses it.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat info {};
  // The check is made on the open descriptor, so the file examined is the one that will be read,
  // even if the path is renamed meanwhile.
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return nullptr;
  }
  *size = static_cast<int64_t>(info.st_size);
  return new OpenedFile{fd};
}

int64_t ReadFromFile(OpenedFile* file, uint8_t* out, size_t count) {
  size_t done = 0;
  // One read may give less than was asked, so it repeats until the count is reached. A result
  // below count therefore means the file ended; an error gives -1 even if some bytes already
  // arrived.
  while (done < count) {
    const ssize_t got = ::read(file->fd, out + done, count - done);
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    done += static_cast<size_t>(got);
  }
  return static_cast<int64_t>(done);
}

void CloseFile(OpenedFile* file) {
  ::close(file->fd);
  delete file;
}

// The drive letter goes and backslashes become slashes, so "C:\site\a.png" opens /site/a.png.
std::string NativePath(std::string_view platformPath) {
  std::string path(platformPath);
  if (path.size() >= 2 && path[1] == ':' &&
      ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'))) {
    path.erase(0, 2);
  }
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  return path;
}

}  // namespace hostsim::platform
