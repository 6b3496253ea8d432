#include "hostsim/platform/platform.h"

#include <windows.h>

namespace hostsim::platform {

const char* const kLibraryExtension = ".dll";

namespace {

std::string SystemMessage(DWORD code) {
  char text[512] = {};
  const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                      nullptr, code, 0, text, sizeof(text), nullptr);
  std::string message(text, length);
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r')) message.pop_back();
  return message.empty() ? "system error " + std::to_string(code) : message;
}

}  // namespace

void* OpenLibrary(const std::string& file, std::string* error) {
  HMODULE library = LoadLibraryA(file.c_str());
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

bool RegularFileSize(const std::string& path, int64_t* size) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return false;
  if (data.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) return false;
  *size = (static_cast<int64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  return true;
}

// Wine maps the Linux root to drive Z.
std::string PathFromCommandLine(const std::string& path) {
  if (path.empty() || path[0] != '/') return path;
  std::string windows = "Z:" + path;
  for (char& c : windows) {
    if (c == '/') c = '\\';
  }
  return windows;
}

std::string ProgramFolder() {
  char path[MAX_PATH] = {};
  const DWORD length = GetModuleFileNameA(nullptr, path, sizeof(path));
  if (length == 0 || length >= sizeof(path)) return ".";
  std::string program(path, length);
  const size_t slash = program.find_last_of("\\/");
  return slash == std::string::npos ? "." : program.substr(0, slash);
}

struct OpenedFile {
  HANDLE handle;
};

OpenedFile* OpenRegularFile(const std::string& path, int64_t* size) {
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
    const DWORD ask = count - done > 0x40000000 ? 0x40000000 : static_cast<DWORD>(count - done);
    DWORD got = 0;
    if (!ReadFile(file->handle, out + done, ask, &got, nullptr)) return -1;
    if (got == 0) break;
    done += got;
  }
  return static_cast<int64_t>(done);
}

void CloseFile(OpenedFile* file) {
  CloseHandle(file->handle);
  delete file;
}

std::string NativePath(std::string_view platformPath) { return std::string(platformPath); }

}  // namespace hostsim::platform
