// libFuzzer target over the scanner: any bytes as a page, loaded with LoadFile, walked layer by
// layer with every reader, and read tag by tag. The block is exactly the file's size plus 8, and
// the bytes after the text's NUL are poisoned, so address sanitizer stops any read past the NUL;
// the source buffers are exactly their capacity, so it stops any write past them too. Beyond
// memory errors the target traps when a lock is left held, the layers stop moving forward, or a
// reader answers outside its range.
#include <sanitizer/asan_interface.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "scanner/html_document.h"
#include "support/test_handle_allocator.h"

namespace {

void Check(bool holds) {
  if (!holds) {
    __builtin_trap();
  }
}

void CheckSource(HtmlDocument& document, int32_t capacity) {
  char* buffer = static_cast<char*>(std::malloc(static_cast<size_t>(capacity)));
  document.ReadImageSource(buffer, capacity);
  const size_t length = strnlen(buffer, static_cast<size_t>(capacity));
  Check(length < static_cast<size_t>(capacity));
  Check(std::memchr(buffer, '/', length) == nullptr);
  std::free(buffer);
}

void ReadLayer(HtmlDocument& document, TestHandleAllocator& allocator, int32_t smallCapacity) {
  CheckSource(document, 1024);
  CheckSource(document, smallCapacity);
  HostPoint point{-1, -1};
  document.ReadPosition(&point);
  Check(point.v >= 0 && point.h >= 0);
  Check(document.ReadStyleNumber("width:") >= 0);
  document.IsLayerVisible();
  bool rollover = false, navbutton = false;
  int32_t swap = -1;
  const bool annotated = document.ReadRolloverInfo(&rollover, &navbutton, &swap);
  Check(swap == 0 || swap == 1);
  Check(!annotated || rollover || navbutton || swap == 1);
  Check(allocator.heldLocks() == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<char> bytes(data, data + size);
  std::FILE* stream = fmemopen(bytes.data(), bytes.size(), "r");
  if (stream == nullptr) {
    return 0;
  }
  TestHandleAllocator allocator;
  {
    HtmlDocument document(stream, allocator.get());
    std::fclose(stream);
    Check(document.TextLength() == static_cast<int32_t>(size));
    Check(allocator.heldLocks() == 0);

    // Poison the spare bytes after the NUL for as long as the document lives.
    char* block = allocator.addressOf(allocator.onlyHandle());
    Check(block != nullptr && block[size] == '\0');
    char* spare = block + size + 1;
    const size_t spareSize = 7;
    ASAN_POISON_MEMORY_REGION(spare, spareSize);

    // Tag by tag from the start, the cursor only moves forward and every name fits its buffer.
    {
      HtmlDocument::TextLock lock(document);
      char name[HtmlDocument::kTagNameSize];
      bool closing = false;
      int32_t cursor = document.Cursor();
      while (document.Cursor() < document.TextLength()) {
        const int32_t tag = document.NextTag(name, &closing);
        Check(std::strlen(name) <= 4);
        Check(tag >= 0 && tag <= document.TextLength());
        Check(document.Cursor() > cursor || document.Cursor() == document.TextLength());
        cursor = document.Cursor();
      }
    }
    const int32_t smallCapacity = static_cast<int32_t>(1 + size % 17);
    // The readers before any layer is found, on each layer, and after the last one.
    ReadLayer(document, allocator, smallCapacity);
    int32_t previous = -1;
    for (;;) {
      const int32_t found = document.FindNextLayer();
      Check(allocator.heldLocks() == 0);
      if (found < 0) {
        break;
      }
      Check(found > previous);
      Check(document.LayerStart() == found);
      Check(document.ImageStart() > found && document.ImageStart() < document.TextLength());
      Check(document.LayerEnd() > document.ImageStart() &&
            document.LayerEnd() <= document.TextLength());
      previous = found;
      ReadLayer(document, allocator, smallCapacity);
    }
    Check(document.FindNextLayer() == -1);
    ReadLayer(document, allocator, smallCapacity);

    ASAN_UNPOISON_MEMORY_REGION(spare, spareSize);
  }
  Check(allocator.liveHandles() == 0 && allocator.references() == 0);
  return 0;
}
