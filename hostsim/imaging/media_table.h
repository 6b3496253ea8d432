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
  // A digest of those bytes (hostsim/files/content_digest.h), so two movies tell whether a
  // member's image changed; empty when not known. A movie saved before keeps its own algorithm's.
  std::string digest;
};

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
