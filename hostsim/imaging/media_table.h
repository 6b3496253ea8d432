// The media the host built from image files: MediaFromFileData adds a record and gives a media
// value naming it; AttachMedia gives the record to a member.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace hostsim {

struct MediaRecord {
  std::vector<uint8_t> bytes;  // the image file's bytes, as the module handed them over
  uint16_t formatId = 0;       // the host's format id given with them
  std::string format;          // "png", "gif", "jpeg" or "unknown", from the bytes themselves
  int32_t depth = 0;           // colour depth asked for
  int32_t width = 0;           // decoded size, 0 when the host could not decode the bytes
  int32_t height = 0;
  std::string file;  // the image file the bytes were read from; empty when not known
  // A digest of those bytes (MediaDigest), so two movies tell whether a member's image changed;
  // empty when not known.
  std::string digest;
};

// FNV-1a over the bytes, 64 bits as 16 lower-case hex digits: the same on every system and back
// end, since it is taken of the file's bytes and not of their decoding. It tells a redrawn image
// from the same one again; it is no defence against a file made to collide.
inline std::string MediaDigest(const std::vector<uint8_t>& bytes) {
  uint64_t hash = 14695981039346656037ull;
  for (uint8_t byte : bytes) {
    hash ^= byte;
    hash *= 1099511628211ull;
  }
  static const char kDigits[] = "0123456789abcdef";
  std::string text(16, '0');
  for (int i = 15; i >= 0; --i, hash >>= 4) text[static_cast<size_t>(i)] = kDigits[hash & 0xF];
  return text;
}

class MediaTable {
 public:
  int32_t Add(MediaRecord record) {
    records_.push_back(std::move(record));
    return static_cast<int32_t>(records_.size() - 1);
  }
  const MediaRecord* Get(int32_t index) const {
    return index >= 0 && static_cast<size_t>(index) < records_.size() ? &records_[index] : nullptr;
  }

 private:
  std::vector<MediaRecord> records_;
};

}  // namespace hostsim
