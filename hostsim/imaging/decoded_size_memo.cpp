/*
 * Keeps one process-wide record of the last decode, so a later caller with the same format and
 * bytes gets the size without decoding again.
 */
#include "hostsim/imaging/decoded_size_memo.h"

#include <cstring>
#include <utility>

namespace hostsim {
namespace {

struct LastDecode {
  std::shared_ptr<const FileBytes> file;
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

void RememberDecodedFile(std::shared_ptr<const FileBytes> file, uint16_t formatId, int32_t width,
                         int32_t height) {
  LastDecode& last = Last();
  last.file = std::move(file);
  last.formatId = formatId;
  last.width = width;
  last.height = height;
}

void ForgetDecodedFile(const FileBytes* file) {
  LastDecode& last = Last();
  // Compared by address, so a record of another buffer stays; clearing also drops this record's
  // share of the buffer.
  if (last.file.get() == file) last = LastDecode{};
}

bool RecallDecodedSize(uint16_t formatId, const uint8_t* bytes, size_t size, int32_t* width,
                       int32_t* height) {
  const LastDecode& last = Last();
  // The cheap tests come first; memcmp then settles it, and is skipped at size 0, where the buffer
  // may be null.
  if (!last.file || last.formatId != formatId || last.file->size != size ||
      (size > 0 && std::memcmp(last.file->buffer.data(), bytes, size) != 0)) {
    return false;
  }
  *width = last.width;
  *height = last.height;
  return true;
}

}  // namespace hostsim
