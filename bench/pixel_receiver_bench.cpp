// How fast the pixel receiver stores the rows a reader delivers, beside a memcpy of the same rows
// into the same block in the same run: the floor of any pass that writes every byte once. Images
// of 1024 x 768 pixels, delivered as RGB (3 bytes a pixel) and as RGBA (4 bytes).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "import/pixel_receiver.h"
#include "importer/importer_instance.h"
#include "winapi/win32.h"

namespace {

constexpr int32_t kWidth = 1024;
constexpr int32_t kHeight = 768;

std::vector<uint8_t> SourceRows(int bytesPerPixel) {
  std::vector<uint8_t> rows(static_cast<size_t>(kWidth) * kHeight * bytesPerPixel);
  uint32_t seed = 12345;
  for (uint8_t& byte : rows) {
    seed = seed * 1103515245u + 12345u;
    byte = static_cast<uint8_t>(seed >> 24);
  }
  return rows;
}

void BM_ReceiveRows(benchmark::State& state) {
  const int bytesPerPixel = static_cast<int>(state.range(0));
  const std::vector<uint8_t> rows = SourceRows(bytesPerPixel);
  ImporterInstance instance{};
  instance.options.color32Alpha = 1;
  ImageDescription description{};
  description.width = kWidth;
  description.height = kHeight;
  description.pixelFormat = bytesPerPixel == 3 ? PixelFormatRGB : PixelFormatRGBA;
  description.bytesPerPixel = static_cast<int16_t>(bytesPerPixel);
  const size_t rowBytes = static_cast<size_t>(kWidth) * bytesPerPixel;
  state.SetLabel(bytesPerPixel == 3 ? "RGB 1024x768" : "RGBA 1024x768");
  for (auto _ : state) {
    state.PauseTiming();
    PixelReceiver(instance).BeginImage(&description);
    state.ResumeTiming();
    for (int32_t y = 0; y < kHeight; ++y) {
      PixelReceiver(instance).ReceiveRow(y, rows.data() + y * rowBytes);
    }
    benchmark::DoNotOptimize(PixelReceiver(instance).Received().hasAlpha);
    state.PauseTiming();
    PixelReceiver(instance).FreeBlock();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(rows.size()));
}
BENCHMARK(BM_ReceiveRows)->Arg(3)->Arg(4)->Unit(benchmark::kMicrosecond);

// The floor: the same rows copied unchanged, bottom-up, into a fresh zero-filled global block of
// the same size, as the receiver gets one for every image.
void BM_CopyRows(benchmark::State& state) {
  const int bytesPerPixel = static_cast<int>(state.range(0));
  const std::vector<uint8_t> rows = SourceRows(bytesPerPixel);
  const size_t rowBytes = static_cast<size_t>(kWidth) * bytesPerPixel;
  const size_t stride = (rowBytes + 3) / 4 * 4;
  state.SetLabel(bytesPerPixel == 3 ? "RGB 1024x768" : "RGBA 1024x768");
  for (auto _ : state) {
    state.PauseTiming();
    HGLOBAL handle = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 40 + stride * kHeight + 4);
    auto* block = static_cast<uint8_t*>(GlobalLock(handle));
    state.ResumeTiming();
    uint8_t* out = block + 40 + stride * kHeight;
    for (int32_t y = 0; y < kHeight; ++y) {
      out -= stride;
      std::memcpy(out, rows.data() + y * rowBytes, rowBytes);
    }
    benchmark::DoNotOptimize(block);
    benchmark::ClobberMemory();
    state.PauseTiming();
    GlobalFree(handle);
    state.ResumeTiming();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(rows.size()));
}
BENCHMARK(BM_CopyRows)->Arg(3)->Arg(4)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
