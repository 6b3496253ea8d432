#include "hostsim/imaging/decoded_size_memo.h"

#include <cstring>
#include <utility>

namespace hostsim {
namespace {

struct LastDecode {
  FileBytes file;
  uint16_t formatId = 0;
  int32_t width = 0;
  int32_t height = 0;
};

// The host runs on one thread, as the module does; one record for the process is enough.
LastDecode& Last() {
  static LastDecode last;
  return last;
}

}  // namespace

void RememberDecodedFile(FileBytes* file, uint16_t formatId, int32_t width, int32_t height) {
  LastDecode& last = Last();
  std::swap(last.file, *file);
  file->size = 0;
  last.formatId = formatId;
  last.width = width;
  last.height = height;
}

bool RecallDecodedSize(uint16_t formatId, const uint8_t* bytes, size_t size, int32_t* width,
                       int32_t* height) {
  const LastDecode& last = Last();
  if (last.formatId == 0 || last.formatId != formatId || last.file.size != size ||
      (size > 0 && std::memcmp(last.file.buffer.data(), bytes, size) != 0)) {
    return false;
  }
  *width = last.width;
  *height = last.height;
  return true;
}

}  // namespace hostsim
