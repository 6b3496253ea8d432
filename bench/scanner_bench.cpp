// How fast the scanner walks a page, beside a memchr pass for "<" over the same block in the same
// run. The layer walk is what the import run does: FindNextLayer until -1, and for each layer the
// image source, position, visibility and annotation. Pages: the editor's 98-layer export, and a
// 64 MiB page of filler text with a layer every few kilobytes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "page_generator.h"
#include "scanner/html_document.h"
#include "support/test_handle_allocator.h"

namespace {

const std::string& PageNamed(int which) {
  static const std::string kExported = bench::ExportedPage(98);
  static const std::string kFiller = bench::FillerPage(size_t{64} << 20, 8);
  return which == 0 ? kExported : kFiller;
}

const char* const kPageNames[] = {"exported98", "filler64MiB"};

// A walk can be run only once per document (the layers chain forward), so documents are loaded
// ahead in a pool of about 256 KiB of text, and reloaded with the timer paused when all are used.
// A small pool keeps a small page as warm in the cache as the one block the memchr pass reads.
class DocumentPool {
 public:
  explicit DocumentPool(const std::string& page) {
    stream_ = std::tmpfile();
    std::fwrite(page.data(), 1, page.size(), stream_);
    size_ = std::max<size_t>(1, (size_t{256} << 10) / std::max<size_t>(1, page.size()));
    Refill();
  }
  ~DocumentPool() {
    documents_.clear();
    std::fclose(stream_);
  }

  HtmlDocument& Next(benchmark::State& state) {
    if (used_ == documents_.size()) {
      state.PauseTiming();
      Refill();
      state.ResumeTiming();
    }
    return *documents_[used_++];
  }

 private:
  void Refill() {
    documents_.clear();
    for (size_t i = 0; i < size_; ++i) {
      documents_.push_back(std::make_unique<HtmlDocument>(stream_, allocator_.get()));
    }
    used_ = 0;
  }

  std::FILE* stream_ = nullptr;
  TestHandleAllocator allocator_;
  std::vector<std::unique_ptr<HtmlDocument>> documents_;
  size_t size_ = 1;
  size_t used_ = 0;
};

// Bytes of the page read per run, the page's name, and the layers found per run where counted.
void Report(benchmark::State& state, const std::string& page, int64_t layers = -1) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page.size()));
  if (layers >= 0) {
    state.counters["layers"] = benchmark::Counter(static_cast<double>(layers) / state.iterations());
  }
  state.SetLabel(kPageNames[state.range(0)]);
}

void BM_MemchrPass(benchmark::State& state) {
  const std::string& page = PageNamed(static_cast<int>(state.range(0)));
  // The text as LoadFile leaves it in its host block.
  std::FILE* stream = std::tmpfile();
  std::fwrite(page.data(), 1, page.size(), stream);
  TestHandleAllocator allocator;
  HtmlDocument document(stream, allocator.get());
  std::fclose(stream);
  const char* text = allocator.addressOf(allocator.onlyHandle());
  const char* end = text + document.TextLength();
  for (auto _ : state) {
    size_t found = 0;
    for (const char* at = text; (at = static_cast<const char*>(std::memchr(at, '<', end - at))) != nullptr; ++at) {
      ++found;
    }
    benchmark::DoNotOptimize(found);
  }
  Report(state, page);
}

void BM_FindLayers(benchmark::State& state) {
  const std::string& page = PageNamed(static_cast<int>(state.range(0)));
  DocumentPool pool(page);
  int64_t layers = 0;
  for (auto _ : state) {
    HtmlDocument& document = pool.Next(state);
    while (document.FindNextLayer() >= 0) {
      ++layers;
    }
  }
  Report(state, page, layers);
}

void BM_LayerWalk(benchmark::State& state) {
  const std::string& page = PageNamed(static_cast<int>(state.range(0)));
  DocumentPool pool(page);
  int64_t layers = 0;
  char source[1024];
  for (auto _ : state) {
    HtmlDocument& document = pool.Next(state);
    while (document.FindNextLayer() >= 0) {
      document.ReadImageSource(source, sizeof source);
      HostPoint point;
      document.ReadPosition(&point);
      bool visible = document.IsLayerVisible();
      bool rollover, navbutton;
      int32_t swap;
      bool annotated = document.ReadRolloverInfo(&rollover, &navbutton, &swap);
      benchmark::DoNotOptimize(point);
      benchmark::DoNotOptimize(visible);
      benchmark::DoNotOptimize(annotated);
      ++layers;
    }
  }
  Report(state, page, layers);
}

void BM_LoadFile(benchmark::State& state) {
  const std::string& page = PageNamed(static_cast<int>(state.range(0)));
  std::FILE* stream = std::tmpfile();
  std::fwrite(page.data(), 1, page.size(), stream);
  TestHandleAllocator allocator;
  for (auto _ : state) {
    HtmlDocument document(stream, allocator.get());
    benchmark::DoNotOptimize(document.TextLength());
  }
  std::fclose(stream);
  Report(state, page);
}

BENCHMARK(BM_MemchrPass)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FindLayers)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LayerWalk)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoadFile)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
