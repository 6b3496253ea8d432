/*
 * Reads a regular file, whole or up to a limit, or says in words that fit after the path why it
 * cannot. The kind of the path is checked before the open, so that the reason can name a folder or
 * a FIFO, and checked again if the open fails. The public readers differ only in container and
 * limit.
 */
#include "hostsim/files/regular_file.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "hostsim/platform/platform.h"

namespace hostsim {
namespace {

namespace fs = std::filesystem;

// ReadStart compares the problem with this text to set *missing, so every way of finding nothing
// has to answer exactly this.
constexpr const char* kMissing = "does not exist";

std::string ErrorProblem(const std::error_code& error) {
  if (error == std::errc::no_such_file_or_directory) return kMissing;
  if (error == std::errc::too_many_symbolic_link_levels) return "is a symbolic-link loop";
  if (error == std::errc::filename_too_long) return "is a path too long for this system";
  if (error == std::errc::permission_denied) return "cannot be read (permission denied)";
  return "cannot be opened: " + error.message();
}

std::string KindProblem(fs::file_type type) {
  switch (type) {
    case fs::file_type::regular: return "";
    case fs::file_type::not_found: return kMissing;
    case fs::file_type::directory: return "is a folder, not a file";
    case fs::file_type::fifo: return "is a FIFO, not a regular file";
    case fs::file_type::character:
    case fs::file_type::block: return "is a device, not a regular file";
    case fs::file_type::socket: return "is a socket, not a regular file";
    default: return "is not a regular file";
  }
}

// Bytes is a vector of uint8_t or a string; both hold one byte per element, so resize counts
// bytes.
template <class Bytes>
bool ReadStart(const std::string& path, size_t most, Bytes* bytes, std::string* problem,
               bool* missing) {
  bytes->clear();
  if (missing != nullptr) *missing = false;
  *problem = RegularFileProblem(path);
  int64_t size = 0;
  // The check names what the path is; the open, which does not wait, catches a path that changed
  // in between.
  platform::OpenedFile* file = problem->empty() ? platform::OpenRegularFile(path, &size) : nullptr;
  if (file == nullptr) {
    // The first check passed but the open failed, so the path is asked about again for what it is
    // now. If it still looks regular, the general reason stands in.
    if (problem->empty()) *problem = RegularFileProblem(path);
    if (problem->empty()) *problem = "cannot be opened";
    if (missing != nullptr) *missing = *problem == kMissing;
    return false;
  }
  // With a limit of 16, a file of 1000 bytes gives 16 and one of 10 gives 10. A file that grows
  // after the open is read only to its size at the open.
  bytes->resize(std::min(static_cast<size_t>(size), most));
  const int64_t read =
      platform::ReadFromFile(file, reinterpret_cast<uint8_t*>(bytes->data()), bytes->size());
  platform::CloseFile(file);
  if (read < 0) {
    // Without this the caller would find the zeros that resize put in.
    bytes->clear();
    *problem = "cannot be read";
    return false;
  }
  bytes->resize(static_cast<size_t>(read));  // a file that shrank since: what is there is the file
  return true;
}

}  // namespace

std::string RegularFileProblem(const std::string& path) {
  if (path.empty()) return "is an empty path";
  std::error_code error;
  const fs::file_status status = fs::status(path, error);
  // A path that is not found may set the error as well, so its type is tested first and
  // KindProblem answers for it. That covers a path running through a plain file, such as
  // "a.txt/b". Links are followed, so a link to a regular file counts as one.
  if (error && status.type() != fs::file_type::not_found) return ErrorProblem(error);
  return KindProblem(status.type());
}

bool ReadRegularFile(const std::string& path, std::vector<uint8_t>* bytes, std::string* problem,
                     bool* missing) {
  return ReadStart(path, SIZE_MAX, bytes, problem, missing);
}

bool ReadRegularFile(const std::string& path, std::string* text, std::string* problem,
                     bool* missing) {
  return ReadStart(path, SIZE_MAX, text, problem, missing);
}

bool ReadRegularFileStart(const std::string& path, size_t most, std::vector<uint8_t>* bytes,
                          std::string* problem) {
  return ReadStart(path, most, bytes, problem, nullptr);
}

bool ReadRegularFileStart(const std::string& path, size_t most, std::string* text,
                          std::string* problem) {
  return ReadStart(path, most, text, problem, nullptr);
}

}  // namespace hostsim
