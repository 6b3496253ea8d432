#include "hostsim/files/file_read_log.h"

#include <cstring>
#include <filesystem>

namespace hostsim {
namespace {

// FNV-1a over eight bytes at a time: every image file of an import passes through here twice
// (read, then made into media), and a multiply per byte cost a tenth of a PNG import.
uint64_t Hash(const uint8_t* bytes, size_t count) {
  uint64_t hash = 14695981039346656037ull;
  size_t i = 0;
  for (; i + 8 <= count; i += 8) {
    uint64_t word;
    std::memcpy(&word, bytes + i, 8);
    hash ^= word;
    hash *= 1099511628211ull;
    hash ^= hash >> 29;
  }
  for (; i < count; ++i) {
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
