#include "hostsim/files/file_read_log.h"

#include <filesystem>

namespace hostsim {
namespace {

uint64_t Hash(const uint8_t* bytes, size_t count) {
  uint64_t hash = 14695981039346656037ull;  // FNV-1a
  for (size_t i = 0; i < count; ++i) {
    hash ^= bytes[i];
    hash *= 1099511628211ull;
  }
  return hash;
}

}  // namespace

void FileReadLog::Note(const std::string& nativePath, const uint8_t* bytes, size_t count) {
  std::error_code error;
  std::filesystem::path absolute = std::filesystem::absolute(nativePath, error);
  paths_[{count, Hash(bytes, count)}] = error ? nativePath : absolute.lexically_normal().string();
}

std::string FileReadLog::PathOf(const std::vector<uint8_t>& bytes) const {
  auto found = paths_.find({bytes.size(), Hash(bytes.data(), bytes.size())});
  return found == paths_.end() ? std::string() : found->second;
}

}  // namespace hostsim
