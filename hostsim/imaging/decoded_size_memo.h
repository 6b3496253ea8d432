// The file an image reader decoded last, with the size the decode found. The import decodes an
// image through a reader and then hands the same bytes to MediaFromFileData; the media learns its
// size from here instead of from a second decode. The reader gives its file buffer to the memo and
// takes the memo's old one to read the next file into, so no bytes are copied.
#pragma once

#include <cstddef>
#include <cstdint>

#include "hostsim/imaging/decoders.h"

namespace hostsim {

struct FileBytes {
  ScratchBuffer buffer;
  size_t size = 0;
};

// Records that `file` (taken over; `file` gets the previous buffer back, its size 0) decoded as
// `formatId` to `width` x `height`.
void RememberDecodedFile(FileBytes* file, uint16_t formatId, int32_t width, int32_t height);
// The size found by the last decode when these are the very bytes it decoded as `formatId`.
bool RecallDecodedSize(uint16_t formatId, const uint8_t* bytes, size_t size, int32_t* width,
                       int32_t* height);

}  // namespace hostsim
