/*
 * Does the platform work through the Win32 API: loading modules, comparing and converting paths,
 * and reading files. Failures are reported as null, false, -1, "." or the path handed back
 * unchanged. A file is opened first, which checks its kind and yields its size, then read through
 * the returned object, and closed last, which also frees that object. The ANSI forms of the calls
 * are used for paths and messages.
 */
#include "hostsim/platform/platform.h"

#include <windows.h>

namespace hostsim::platform {

const char* const kLibraryExtension = ".dll";

namespace {

std::string SystemMessage(DWORD code) {
  char text[512] = {};
  // IGNORE_INSERTS leaves placeholders such as %1 in the text; without it the call would look for
  // arguments that are not passed here. A failed call returns length 0, so the message stays empty
  // and the number is given instead, as in "system error 126".
  const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                      nullptr, code, 0, text, sizeof(text), nullptr);
  std::string message(text, length);
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r')) message.pop_back();
  return message.empty() ? "system error " + std::to_string(code) : message;
}

}  // namespace

void* OpenLibrary(const std::string& file, std::string* error) {
  HMODULE library = LoadLibraryA(file.c_str());
  // The error code is read straight after the failed load, before another system call can replace
  // it.
  if (library == nullptr) *error = SystemMessage(GetLastError());
  return reinterpret_cast<void*>(library);
}

void* FindExport(void* library, const char* name) {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}

void CloseLibrary(void* library) { FreeLibrary(static_cast<HMODULE>(library)); }

// Large pages need a privilege the author's account does not have; ordinary pages it is.
void AdviseLargeBlock(void*, size_t) {}

bool LibraryStillLoaded(const std::string& file) {
  HMODULE still = nullptr;
  // Looks the module up by name without loading it or adding a reference.
  return GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT, file.c_str(), &still) &&
         still != nullptr;
}

// The size comes in two 32-bit halves: high 1 and low 5 make 4294967301. On false, size is left
// untouched.
bool RegularFileSize(const std::string& path, int64_t* size) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return false;
  if (data.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) return false;
  *size = (static_cast<int64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  return true;
}

// Wine maps the Linux root to drive Z.
std::string PathFromCommandLine(const std::string& path) {
  // Only a path from the root is converted: /srv/a.png becomes Z:\srv\a.png, while a relative or
  // drive path passes through.
  if (path.empty() || path[0] != '/') return path;
  std::string windows = "Z:" + path;
  for (char& c : windows) {
    if (c == '/') c = '\\';
  }
  return windows;
}

std::string AbsolutePath(const std::string& path) {
  if (path.empty()) return path;
  std::string full(MAX_PATH, '\0');
  // When the buffer is large enough the call returns the length without the terminator, otherwise
  // the size it needs. A length below the buffer size thus means success. It is retried because
  // the current folder, and so the length, can change between calls; after four tries the path is
  // returned as given.
  for (int tries = 0; tries < 4; ++tries) {
    const DWORD length =
        GetFullPathNameA(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (length == 0) return path;
    if (length < full.size()) {
      full.resize(length);
      return full;
    }
    full.assign(length + 1, '\0');
  }
  return path;
}

namespace {

// The volume and file index of an existing file, asked for without reading or writing it (a
// named pipe or device is opened with no access, which does not wait).
bool FileIndexOf(const std::string& path, BY_HANDLE_FILE_INFORMATION* info) {
  // BACKUP_SEMANTICS is what lets a folder be opened as well. Sharing everything avoids a clash
  // with a program that has the file open for writing.
  HANDLE handle = CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  const bool known = GetFileInformationByHandle(handle, info) != 0;
  CloseHandle(handle);
  return known;
}

// Gives two spellings of one path the same text, by folding slashes and ASCII letters:
// C:/Site/A.png becomes c:\site\a.png. Letters outside A to Z keep their case.
std::string FoldedFullPath(const std::string& path) {
  std::string full = AbsolutePath(path);
  for (char& c : full) {
    if (c == '/') c = '\\';
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return full;
}

}  // namespace

bool SameFile(const std::string& a, const std::string& b) {
  BY_HANDLE_FILE_INFORMATION first = {}, second = {};
  // Volume and file index decide when both files can be opened, so two names of one file match. If
  // either cannot, as with a file not yet made, the folded names are compared.
  if (FileIndexOf(a, &first) && FileIndexOf(b, &second)) {
    return first.dwVolumeSerialNumber == second.dwVolumeSerialNumber &&
           first.nFileIndexHigh == second.nFileIndexHigh &&
           first.nFileIndexLow == second.nFileIndexLow;
  }
  return FoldedFullPath(a) == FoldedFullPath(b);
}

std::string ProgramFolder() {
  char path[MAX_PATH] = {};
  const DWORD length = GetModuleFileNameA(nullptr, path, sizeof(path));
  // A path too long for the buffer is cut and reported with the full buffer size, so that length
  // is refused rather than used as a wrong folder.
  if (length == 0 || length >= sizeof(path)) return ".";
  std::string program(path, length);
  const size_t slash = program.find_last_of("\\/");
  return slash == std::string::npos ? "." : program.substr(0, slash);
}

struct OpenedFile {
  HANDLE handle;
};

OpenedFile* OpenRegularFile(const std::string& path, int64_t* size) {
  // Sharing only reads means the open fails while another program has the file open for writing,
  // and nobody can open it for writing until CloseFile.
  HANDLE handle = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return nullptr;
  LARGE_INTEGER length{};
  // A disk file only: not a pipe, console or device.
  if (GetFileType(handle) != FILE_TYPE_DISK || !GetFileSizeEx(handle, &length)) {
    CloseHandle(handle);
    return nullptr;
  }
  *size = length.QuadPart;
  return new OpenedFile{handle};
}

int64_t ReadFromFile(OpenedFile* file, uint8_t* out, size_t count) {
  size_t done = 0;
  while (done < count) {
    // ReadFile takes a 32-bit count, so a larger request is split into pieces of at most 1 GiB; 3
    // GiB needs at least three calls.
    const DWORD ask = count - done > 0x40000000 ? 0x40000000 : static_cast<DWORD>(count - done);
    DWORD got = 0;
    if (!ReadFile(file->handle, out + done, ask, &got, nullptr)) return -1;
    // Success with no bytes is the end of the file, so the caller gets a total below count.
    if (got == 0) break;
    done += got;
  }
  return static_cast<int64_t>(done);
}

void CloseFile(OpenedFile* file) {
  CloseHandle(file->handle);
  delete file;
}

// Drive letters and backslashes are already what the system calls take, so the text is only
// copied.
std::string NativePath(std::string_view platformPath) { return std::string(platformPath); }

}  // namespace hostsim::platform
