// Which file the bytes the module read came from. The module reads an image file whole through a
// ReadStream and hands the bytes to MediaFromFileData in a handle, so the host never sees a path
// beside the media; this log, shared by the file objects and the media service, notes each file
// read from its start and finds a file again by its bytes. A saved movie keeps that path so the
// player can draw the member later, and the digest the log found it by (content_digest.h), which
// is hashed once as the file is read and once as the bytes are made into media.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace hostsim {

struct FileMatch {
  std::string path;    // the file last read whose bytes are exactly these; empty when none
  std::string digest;  // ContentDigest of the bytes, whether or not a file was found
};

class FileReadLog {
 public:
  // `bytes` were read from the start of the file at `nativePath`.
  void Note(const std::string& nativePath, const uint8_t* bytes, size_t count);
  // The file the bytes were read from and their digest, with one pass over them.
  FileMatch Find(const uint8_t* bytes, size_t count) const;
  // Find's path alone: absolute, empty when no file read had these bytes.
  std::string PathOf(const std::vector<uint8_t>& bytes) const;

 private:
  std::map<std::pair<size_t, uint64_t>, std::string> paths_;  // (size, hash) -> path
};

}  // namespace hostsim
