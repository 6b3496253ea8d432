// The file an image reader decoded last, with the size the decode found. The import decodes an
// image through a reader and then hands the same bytes to MediaFromFileData; the media learns its
// size from here instead of from a second decode. The memo keeps the reader's own file buffer, not
// a copy, until the reader reads its next file into that buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "hostsim/imaging/decoders.h"

namespace hostsim {

struct FileBytes {
  ScratchBuffer buffer;
  size_t size = 0;
};

// Records that `file`, as it holds now, decoded as `formatId` to `width` x `height`.
void RememberDecodedFile(std::shared_ptr<const FileBytes> file, uint16_t formatId, int32_t width,
                         int32_t height);
// Forgets the last decode if it is `file`'s, which is about to be read into anew.
void ForgetDecodedFile(const FileBytes* file);
// The size found by the last decode when these are the very bytes it decoded as `formatId`.
bool RecallDecodedSize(uint16_t formatId, const uint8_t* bytes, size_t size, int32_t* width,
                       int32_t* height);

}  // namespace hostsim
