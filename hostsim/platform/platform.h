// The few calls of the operating system the stand-in host makes, so that the rest of hostsim is
// the same code on Linux and on Windows: loading the module's library and finding its exports,
// asking whether a path is a regular file and how large, and turning a path as the host's page
// paths write it into one this system's file calls open. platform_linux.cpp and
// platform_windows.cpp implement it; the build picks one by name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace hostsim::platform {

// The file name extension of a loadable library here: ".so" or ".dll".
extern const char* const kLibraryExtension;

// Loads a library; none with `error` set to the system's reason when it cannot be loaded.
void* OpenLibrary(const std::string& file, std::string* error);
// The address of an exported name, none when the library does not export it.
void* FindExport(void* library, const char* name);
void CloseLibrary(void* library);
// Whether the library at `file` is still in this process after CloseLibrary, so that a later
// load would find its module-wide state as it was left.
bool LibraryStillLoaded(const std::string& file);

// True when `path` names a regular file (not a folder, FIFO or device); its size in bytes then.
bool RegularFileSize(const std::string& path, int64_t* size);

// A regular file opened for reading, without waiting on a FIFO or device: they are refused, as
// is a folder. Answers none when the path is no regular file that can be opened; `size` is the
// file's size when it was opened.
struct OpenedFile;
OpenedFile* OpenRegularFile(const std::string& path, int64_t* size);
// Reads up to `count` bytes; the count read, short only at the end of the file, or -1.
int64_t ReadFromFile(OpenedFile* file, uint8_t* out, size_t count);
void CloseFile(OpenedFile* file);

// Tells the system that a large block just allocated will be written and read whole, so it may
// back it with large pages: a 64 MiB page read into one block otherwise costs a page fault every
// 4 KiB. Only advice; nothing changes when the system does not take it.
void AdviseLargeBlock(void* address, size_t size);

// A path as a command line gives it, in this system's form. On Windows under Wine a Linux path
// ("/home/a/page.html") becomes the same file's Windows path ("Z:\home\a\page.html"), so tests
// and scripts name files the same way on both systems; other paths are kept.
std::string PathFromCommandLine(const std::string& path);

// `path` made absolute against the current folder, as it is now: a tool does it for every path
// it was given before the import runs, since the system's open-file dialog may change the
// process's current folder under it. Bytes are kept as they are; an empty path stays empty, and a
// path that cannot be made absolute (the current folder gone) is kept.
std::string AbsolutePath(const std::string& path);

// Whether two paths name one file: by device and inode (on Windows by volume and file index)
// where both exist, else by the path each resolves to (links followed, "." and ".." resolved; on
// Windows compared without regard to case). A path is never opened, so a FIFO or a device is
// asked about without waiting on it.
bool SameFile(const std::string& a, const std::string& b);

// The folder of the running program, where a tool looks for the module by default.
std::string ProgramFolder();

// A path as the host's texts write it (a drive letter, backslashes) mapped onto this system's
// file names. On Windows that is the path itself.
std::string NativePath(std::string_view platformPath);

}  // namespace hostsim::platform
