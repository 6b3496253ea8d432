#include "hostsim/files/file_read_log.h"

#include <cstring>
#include <filesystem>

namespace hostsim {
namespace {

// FNV-1a-like mixing over eight bytes at a time, in four independent lanes so the multiplies of
// neighbouring words overlap: every image file of an import passes through here twice (read, then
// made into media), and one chain of multiplies cost a few percent of a PNG import.
uint64_t Hash(const uint8_t* bytes, size_t count) {
  constexpr uint64_t kPrime = 1099511628211ull;
  uint64_t lanes[4] = {14695981039346656037ull, 0x9E3779B97F4A7C15ull, 0xC2B2AE3D27D4EB4Full,
                       0x165667B19E3779F9ull};
  size_t i = 0;
  for (; i + 32 <= count; i += 32) {
    for (int lane = 0; lane < 4; ++lane) {
      uint64_t word;
      std::memcpy(&word, bytes + i + 8 * lane, 8);
      lanes[lane] = (lanes[lane] ^ word) * kPrime;
      lanes[lane] ^= lanes[lane] >> 29;
    }
  }
  uint64_t hash = lanes[0];
  for (int lane = 1; lane < 4; ++lane) hash = (hash ^ lanes[lane]) * kPrime;
  for (; i < count; ++i) {
    hash ^= bytes[i];
    hash *= kPrime;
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
