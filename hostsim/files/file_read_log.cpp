/*
 * Remembers paths under the size and hash of the bytes read from them, so equal bytes share one
 * entry and the later path wins.
 */
#include "hostsim/files/file_read_log.h"

#include <filesystem>

#include "hostsim/files/content_digest.h"

namespace hostsim {

void FileReadLog::Note(const std::string& nativePath, const uint8_t* bytes, size_t count) {
  std::error_code error;
  // This form does not throw; on an error the path is stored as it came.
  std::filesystem::path absolute = std::filesystem::absolute(nativePath, error);
  paths_[{count, ContentHash(bytes, count)}] =
      error ? nativePath : absolute.lexically_normal().string();
}

FileMatch FileReadLog::Find(const uint8_t* bytes, size_t count) const {
  const uint64_t hash = ContentHash(bytes, count);
  auto found = paths_.find({count, hash});
  return FileMatch{found == paths_.end() ? std::string() : found->second, DigestText(hash)};
}

std::string FileReadLog::PathOf(const std::vector<uint8_t>& bytes) const {
  return Find(bytes.data(), bytes.size()).path;
}

}  // namespace hostsim
