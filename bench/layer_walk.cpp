// The scanner's part of an import as a process of its own: loads a page into an HtmlDocument and
// walks every layer with every reader (image source, position, visibility, annotation), as the
// import run does. It also times, in the same process, the walk and a memchr pass for "<" over
// the same block, and prints both in milliseconds with the layer count, so the comparison can set
// the walk beside the fastest scan the block allows.
// Usage: layer_walk PAGE.html
#include <chrono>
#include <cstdio>
#include <cstring>

#include "scanner/html_document.h"
#include "support/test_handle_allocator.h"

namespace {

using Clock = std::chrono::steady_clock;

double MillisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Counts the layers, and in `noted` those visible and annotated, so no reader's answer is unused.
int WalkLayers(HtmlDocument& document, int* noted) {
  int layers = 0;
  char source[1024];
  while (document.FindNextLayer() >= 0) {
    document.ReadImageSource(source, sizeof source);
    HostPoint point;
    document.ReadPosition(&point);
    bool rollover = false;
    bool navbutton = false;
    int32_t swap = 0;
    if (document.IsLayerVisible() && document.ReadRolloverInfo(&rollover, &navbutton, &swap)) {
      ++*noted;
    }
    ++layers;
  }
  return layers;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: layer_walk PAGE.html\n");
    return 2;
  }
  std::FILE* file = std::fopen(argv[1], "r");
  if (file == nullptr) {
    std::fprintf(stderr, "layer_walk: cannot open %s\n", argv[1]);
    return 1;
  }
  TestHandleAllocator allocator;
  HtmlDocument document(file, allocator.get());
  std::fclose(file);

  const char* text = allocator.addressOf(allocator.onlyHandle());
  const char* end = text + document.TextLength();
  Clock::time_point start = Clock::now();
  size_t found = 0;
  for (const char* at = text; (at = static_cast<const char*>(std::memchr(at, '<', end - at)));
       ++at) {
    ++found;
  }
  const double memchrMs = MillisecondsSince(start);

  start = Clock::now();
  int noted = 0;
  const int layers = WalkLayers(document, &noted);
  const double walkMs = MillisecondsSince(start);
  std::printf("walk_ms %.3f memchr_ms %.3f layers %d noted %d tags %zu\n", walkMs, memchrMs, layers,
              noted, found);
  return 0;
}
