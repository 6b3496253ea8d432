// Reading a file named from outside (a page, an image, a movie document, a preference file) the
// one safe way: only a regular file is opened, checked before it is opened and opened without
// blocking (a FIFO then cannot hold the caller up), and no more is read than the file held when it
// was opened (a device or a growing file cannot make the read endless). Failures say what the
// path is instead: missing, a folder, a FIFO, a device, a symbolic-link loop, a name too long.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace hostsim {

// Why `path` cannot be read as a regular file ("does not exist", "is a folder, not a file", "is
// a FIFO, not a regular file", ...); empty when it can.
std::string RegularFileProblem(const std::string& path);

// Reads a regular file whole, at most the size it had when opened. Otherwise answers false with
// the reason in *problem (as RegularFileProblem words it); *missing, when given, tells a path
// that does not exist.
bool ReadRegularFile(const std::string& path, std::vector<uint8_t>* bytes, std::string* problem,
                     bool* missing = nullptr);
bool ReadRegularFile(const std::string& path, std::string* text, std::string* problem,
                     bool* missing = nullptr);
// Reads at most the first `most` bytes of a regular file (fewer when it is shorter).
bool ReadRegularFileStart(const std::string& path, size_t most, std::vector<uint8_t>* bytes,
                          std::string* problem);
bool ReadRegularFileStart(const std::string& path, size_t most, std::string* text,
                          std::string* problem);

}  // namespace hostsim
