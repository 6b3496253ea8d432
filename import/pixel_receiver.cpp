#include "import/pixel_receiver.h"

#include <bit>
#include <cstring>

#include "host/result_codes.h"
#include "winapi/win32.h"

namespace {

static_assert(sizeof(BITMAPINFOHEADER) == 40);

constexpr uint32_t kDibHeaderSize = 40;
constexpr uint32_t kSpareBytes = 4;
// rowStride and biSizeImage are 32-bit fields; a block past this has no valid description.
constexpr int64_t kLargestBlock = 0x7FFFFFFF;

// Turns a stored pure white corner to 254 so the host's white-is-transparent rule cannot eat it.
void ApplyCornerRule(uint8_t* stored) {
  if (stored[0] == 255 && stored[1] == 255 && stored[2] == 255) {
    stored[0] = stored[1] = stored[2] = 254;
  }
}

// The row loops, one per pixel size, with nothing in them but the byte moves (and the alpha
// minimum), so the compiler can vectorise them; the corner rule is applied after the row. The
// four-byte loops vectorise with the baseline instruction set. The three-byte one would need a
// byte shuffle that set lacks, and byte by byte it makes three stores a pixel, so it works on
// eight pixels at a time as three 64-bit words (below).

// Within a group of eight 3-byte pixels read as 24 little-endian bytes, byte i of the output is
// byte i + 2 of the input when i is a pixel's first byte (blue from red), byte i when it is the
// middle one (green) and byte i - 2 when it is the last (red from blue). Mask(word, place) selects
// the bytes of one 64-bit word of the group whose place in their pixel is `place`.
constexpr uint64_t PlaceMask(int word, int place) {
  uint64_t mask = 0;
  for (int byte = 0; byte < 8; ++byte) {
    if ((word * 8 + byte) % 3 == place) mask |= uint64_t{0xFF} << (8 * byte);
  }
  return mask;
}

uint64_t LoadWord(const uint8_t* bytes) {
  uint64_t word;
  std::memcpy(&word, bytes, sizeof word);
  return word;
}

void StoreWord(uint8_t* bytes, uint64_t word) { std::memcpy(bytes, &word, sizeof word); }

void StoreRgbRow(uint8_t* __restrict stored, const uint8_t* __restrict source, int32_t width) {
  static_assert(std::endian::native == std::endian::little,
                "the word moves below take byte 0 as the lowest byte of a word");
  int32_t i = 0;
  for (; i + 8 <= width; i += 8) {
    const uint8_t* in = source + 3 * i;
    uint8_t* out = stored + 3 * i;
    const uint64_t a = LoadWord(in), b = LoadWord(in + 8), c = LoadWord(in + 16);
    // The 24 bytes moved down two places (byte i + 2 to i) and up two places (i - 2 to i).
    const uint64_t down0 = (a >> 16) | (b << 48), down1 = (b >> 16) | (c << 48), down2 = c >> 16;
    const uint64_t up0 = a << 16, up1 = (b << 16) | (a >> 48), up2 = (c << 16) | (b >> 48);
    StoreWord(out, (down0 & PlaceMask(0, 0)) | (a & PlaceMask(0, 1)) | (up0 & PlaceMask(0, 2)));
    StoreWord(out + 8,
              (down1 & PlaceMask(1, 0)) | (b & PlaceMask(1, 1)) | (up1 & PlaceMask(1, 2)));
    StoreWord(out + 16,
              (down2 & PlaceMask(2, 0)) | (c & PlaceMask(2, 1)) | (up2 & PlaceMask(2, 2)));
  }
  for (; i < width; ++i) {
    stored[3 * i + 0] = source[3 * i + 2];
    stored[3 * i + 1] = source[3 * i + 1];
    stored[3 * i + 2] = source[3 * i + 0];
  }
}

// Stores blue, green, red, alpha from pixels of `stride` bytes (the template's stride when it is
// not 0, so the common 4-byte case has a constant one) and answers the row's lowest alpha.
template <int kStride>
uint8_t StoreRgbaRow(uint8_t* __restrict stored, const uint8_t* __restrict source, int32_t width,
                     int32_t stride) {
  const size_t step = kStride != 0 ? kStride : static_cast<size_t>(stride);
  uint8_t lowestAlpha = 255;
  for (int32_t i = 0; i < width; ++i) {
    const uint8_t* pixel = source + i * step;
    const uint8_t alpha = pixel[3];
    stored[4 * i + 0] = pixel[2];
    stored[4 * i + 1] = pixel[1];
    stored[4 * i + 2] = pixel[0];
    stored[4 * i + 3] = alpha;
    lowestAlpha = alpha < lowestAlpha ? alpha : lowestAlpha;
  }
  return lowestAlpha;
}

}  // namespace

ResultCode ChoosePixelFormat(const ImportOptions& options, int32_t count, int32_t* formats,
                             int32_t* out) {
  if (formats == nullptr) {
    return ErrBadArgument;
  }
  for (int32_t i = 0; i < count; ++i) {
    const int32_t code = formats[i];
    const bool acceptable =
        code == PixelFormatRGB || (code == PixelFormatRGBA && options.color32Alpha != 0);
    if (acceptable) {
      formats[0] = code;
      if (out != nullptr) {
        *out = 0;
      }
      return kOk;
    }
  }
  return ErrBadArgument;
}

ResultCode PixelReceiver::BeginImage(const ImageDescription* image) {
  fields_.hasAlpha = 0;
  // Whatever this call answers, the rows of an earlier image have no place any more: a reader
  // that fails to begin a second image would otherwise fill the first with rows of the second's
  // shape, read by the first's.
  fields_.dibWritePos = nullptr;
  rows_.rowsRemaining = 0;
  if (image == nullptr) {
    return ErrBadArgument;
  }
  int16_t bytesPerPixel = 0;
  if (image->pixelFormat == static_cast<uint32_t>(PixelFormatRGB)) {
    bytesPerPixel = 3;
  } else if (image->pixelFormat == static_cast<uint32_t>(PixelFormatRGBA)) {
    bytesPerPixel = image->bytesPerPixel;
  } else {
    return ErrBadArgument;
  }
  fields_.bytesPerPixel = bytesPerPixel;
  fields_.pixelKind = kPixelKindAgreed;
  fields_.bitsPerChannel = 8;
  fields_.imageHeight = image->height;
  fields_.imageWidth = image->width;
  // A reader that begins twice within one decode would otherwise leak the first block.
  FreeBlock();

  const int64_t storedPixel = bytesPerPixel > 3 ? 4 : 3;
  if (image->width <= 0 || image->height <= 0) {
    fields_.rowStride = 0;
    return ErrOutOfMemory;
  }
  const int64_t stride = (storedPixel * image->width + 3) / 4 * 4;
  // The stride is bounded first, so the product of two 31-bit numbers cannot overflow.
  if (stride > kLargestBlock ||
      stride * image->height + kDibHeaderSize + kSpareBytes > kLargestBlock) {
    fields_.rowStride = 0;
    return ErrOutOfMemory;
  }
  const int64_t pixelBytes = stride * image->height;
  fields_.rowStride = static_cast<int32_t>(stride);

  const SIZE_T blockSize = static_cast<SIZE_T>(pixelBytes + kDibHeaderSize + kSpareBytes);
  fields_.dibHandle = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, blockSize);
  auto* block = 
      static_cast<uint8_t*>(fields_.dibHandle ? GlobalLock(fields_.dibHandle) : nullptr);
  if (block == nullptr) {
    return ErrOutOfMemory;
  }

  BITMAPINFOHEADER header{};
  header.biSize = kDibHeaderSize;
  header.biWidth = image->width;
  header.biHeight = image->height;  // positive: rows stored bottom-up
  header.biPlanes = 1;
  header.biBitCount = static_cast<WORD>(storedPixel * 8);
  header.biCompression = BI_RGB;
  header.biSizeImage = static_cast<DWORD>(pixelBytes);
  std::memcpy(block, &header, sizeof(header));

  fields_.dibWritePos = block + kDibHeaderSize + pixelBytes;
  rows_.rowsRemaining = image->height;
  return kOk;
}

ResultCode PixelReceiver::ReceiveRow(int32_t row, const uint8_t* pixels) {
  if (fields_.pixelKind != kPixelKindAgreed) {
    return ErrBadArgument;
  }
  // A row past the last, or after a BeginImage that set up no block, has nowhere to go.
  if (fields_.dibHandle == nullptr || fields_.dibWritePos == nullptr ||
      rows_.rowsRemaining <= 0 || pixels == nullptr) {
    return ErrBadArgument;
  }
  fields_.dibWritePos -= fields_.rowStride;
  --rows_.rowsRemaining;

  const int32_t bytesPerPixel = fields_.bytesPerPixel;
  if (bytesPerPixel < 3) {
    return kOk;  // nothing this receiver can read; the row stays zero
  }
  const int32_t width = fields_.imageWidth;
  uint8_t* stored = fields_.dibWritePos;
  const int32_t storedPixel = bytesPerPixel > 3 ? 4 : 3;
  if (bytesPerPixel == 3) {
    StoreRgbRow(stored, pixels, width);
  } else if (bytesPerPixel == 4) {
    if (StoreRgbaRow<4>(stored, pixels, width, 4) < kOpaqueAlpha) fields_.hasAlpha = 1;
  } else {
    if (StoreRgbaRow<0>(stored, pixels, width, bytesPerPixel) < kOpaqueAlpha) {
      fields_.hasAlpha = 1;
    }
  }
  if (row == 0 || row == fields_.imageHeight - 1) {
    ApplyCornerRule(stored);
    ApplyCornerRule(stored + static_cast<size_t>(width - 1) * storedPixel);
  }
  return kOk;
}

void PixelReceiver::FreeBlock() {
  if (fields_.dibHandle != nullptr) {
    GlobalFree(static_cast<HGLOBAL>(fields_.dibHandle));
    fields_.dibHandle = nullptr;
  }
  fields_.dibWritePos = nullptr;
  rows_.rowsRemaining = 0;
}

ReceivedImage PixelReceiver::Received() const {
  return ReceivedImage{fields_.dibHandle != nullptr, fields_.imageWidth, fields_.imageHeight,
                       fields_.hasAlpha != 0};
}

// Each field at the offset the record's order gives it on every target: after the 8-byte options,
// the two sizes, the three 16-bit fields, then word-aligned the block and the write position, the
// stride and the alpha flag; the preference store on the next word, the row count after it.
void PixelReceiver::CheckLayout() {
  constexpr size_t kWord = sizeof(void*);
  constexpr size_t kFields = kImporterOptionsOffset + sizeof(ImportOptions);
  constexpr size_t at = offsetof(ImporterInstance, receiver);
  static_assert(at == kFields);
  static_assert(at + offsetof(PixelReceiverFields, imageWidth) == kFields + 0);
  static_assert(at + offsetof(PixelReceiverFields, imageHeight) == kFields + 4);
  static_assert(at + offsetof(PixelReceiverFields, pixelKind) == kFields + 8);
  static_assert(at + offsetof(PixelReceiverFields, bitsPerChannel) == kFields + 10);
  static_assert(at + offsetof(PixelReceiverFields, bytesPerPixel) == kFields + 12);
  static_assert(at + offsetof(PixelReceiverFields, dibHandle) == kFields + 16);
  static_assert(at + offsetof(PixelReceiverFields, dibWritePos) == kFields + 16 + kWord);
  static_assert(at + offsetof(PixelReceiverFields, rowStride) == kFields + 16 + 2 * kWord);
  static_assert(at + offsetof(PixelReceiverFields, hasAlpha) == kFields + 20 + 2 * kWord);
  constexpr size_t kStore = (kFields + 21 + 2 * kWord + kWord - 1) / kWord * kWord;
  static_assert(offsetof(ImporterInstance, preferenceStore) == kStore);
  static_assert(offsetof(ImporterInstance, receiverRows) +
                    offsetof(PixelReceiverRowCount, rowsRemaining) ==
                kStore + kWord);
}
