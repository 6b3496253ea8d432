// libFuzzer target over the pixel receiver: a fuzzed sequence of the calls a host reader and the
// import run make on it (ChoosePixelFormat, BeginImage, ReceiveRow, and FreeBlock, the run
// freeing the bitmap block), with fuzzed format lists and image descriptions. A row buffer is exactly as long as the
// last description a reader gave says, so address sanitizer stops a receiver that reads past
// it or writes into a block already freed. At the end the run frees what is left and no global
// block may remain.
//
// A description whose block would be larger than kHostMemoryMegabytes is answered as a host out
// of memory answers it (the next GlobalAlloc gives nothing): such a description is valid, and the
// receiver must answer ErrOutOfMemory rather than allocate it.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "host/result_codes.h"
#include "import/pixel_receiver.h"
#include "importer/importer_instance.h"
#include "winapi/control.h"

namespace {

constexpr int64_t kHostMemoryMegabytes = 64;
constexpr int64_t kLongestRow = 1 << 20;

void Check(bool holds) {
  if (!holds) __builtin_trap();
}

class Input {
 public:
  Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool empty() const { return at_ >= size_; }
  uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  int32_t Int32() {
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i) value = value << 8 | Byte();
    return static_cast<int32_t>(value);
  }
  // Mostly small sides, sometimes any 32-bit value.
  int32_t Side() {
    const uint8_t kind = Byte();
    if (kind < 0xF0) return kind % 40 - 2;
    return Int32();
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  WinapiReset();
  ImporterInstance instance;
  std::memset(&instance, 0, sizeof instance);
  Input input(data, size);
  instance.options.color32Alpha = input.Byte() & 1;

  // The reader's idea of the row length: from the last description it handed over.
  int64_t rowBytes = 0;
  int32_t described = 0;
  for (int steps = 0; !input.empty() && steps < 64; ++steps) {
    switch (input.Byte() % 5) {
      case 0: {
        const int32_t count = input.Byte() % 4;
        int32_t formats[3] = {input.Int32() % 4, input.Int32() % 4, input.Int32() % 4};
        int32_t out = -1;
        const ResultCode code = ChoosePixelFormat(instance.options, count, formats, &out);
        Check(code == kOk || code == ErrBadArgument);
        if (code == kOk) {
          Check(out == 0);
          Check(formats[0] == PixelFormatRGB ||
                (formats[0] == PixelFormatRGBA && instance.options.color32Alpha));
        }
        break;
      }
      case 1: {
        ImageDescription description{};
        description.width = input.Side();
        description.height = input.Side();
        description.pixelFormat = input.Byte() % 4;
        description.bytesPerPixel = static_cast<int16_t>(input.Byte() % 7);
        const int64_t width = description.width > 0 ? description.width : 0;
        const int64_t height = description.height > 0 ? description.height : 0;
        // An RGB pixel is three bytes whatever the description says; RGBA pixels are as long
        // as it says.
        const int64_t pixel = description.pixelFormat == static_cast<uint32_t>(PixelFormatRGB) ? 3
                              : description.bytesPerPixel > 0 ? description.bytesPerPixel
                                                              : 0;
        if (static_cast<double>(width) * height * 4 > kHostMemoryMegabytes << 20) {
          WinapiFailGlobalAlloc(1);
        }
        const ResultCode code = PixelReceiver(instance).BeginImage(&description);
        WinapiFailGlobalAlloc(0);
        Check(code == kOk || code == ErrBadArgument || code == ErrOutOfMemory);
        rowBytes = width * pixel;
        described = static_cast<int32_t>(height);
        break;
      }
      case 2: {
        ResultCode code = PixelReceiver(instance).BeginImage(nullptr);
        Check(code == ErrBadArgument);
        break;
      }
      case 3: {
        // A reader of rows this long would have described an image no host memory holds.
        if (rowBytes > kLongestRow) break;
        const int32_t row = static_cast<int32_t>(input.Byte() % (int64_t{described} + 2)) - 1;
        std::vector<uint8_t> pixels(static_cast<size_t>(rowBytes));
        for (uint8_t& byte : pixels) byte = input.Byte();
        // Exactly the row's length, even none, so that any read past it is stopped.
        auto* buffer = static_cast<uint8_t*>(std::malloc(pixels.size()));
        if (!pixels.empty()) std::memcpy(buffer, pixels.data(), pixels.size());
        const ResultCode code = PixelReceiver(instance).ReceiveRow(row, buffer);
        Check(code == kOk || code == ErrBadArgument);
        std::free(buffer);
        break;
      }
      case 4:
        PixelReceiver(instance).FreeBlock();
        break;
    }
  }
  PixelReceiver(instance).FreeBlock();
  Check(WinapiLiveGlobalBlockCount() == 0);
  return 0;
}
