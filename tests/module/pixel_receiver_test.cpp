// The pixel receiver: format choice, the bitmap block it builds (compared with an independently
// built bottom-up DIB), the corner rule, the alpha threshold, and the rows it must refuse.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "host/result_codes.h"
#include "import/pixel_receiver.h"
#include "winapi/control.h"

namespace {

struct Rgba {
  uint8_t r, g, b, a;
};

class PixelReceiverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WinapiReset();
    std::memset(&instance, 0, sizeof(instance));
    instance.options.color32Alpha = 1;
  }
  void TearDown() override {
    Receiver().FreeBlock();
    EXPECT_EQ(WinapiLiveGlobalBlockCount(), 0u);
  }

  ResultCode Begin(int32_t width, int32_t height, uint32_t format, int16_t bytesPerPixel) {
    ImageDescription description{};
    description.width = width;
    description.height = height;
    description.pixelFormat = format;
    description.bytesPerPixel = bytesPerPixel;
    return Receiver().BeginImage(&description);
  }

  // Delivers the image top row first, each pixel in `bytesPerPixel` bytes.
  void Deliver(const std::vector<std::vector<Rgba>>& rows, int bytesPerPixel) {
    for (size_t y = 0; y < rows.size(); ++y) {
      std::vector<uint8_t> bytes;
      for (const Rgba& p : rows[y]) {
        const uint8_t all[4] = {p.r, p.g, p.b, p.a};
        for (int i = 0; i < bytesPerPixel; ++i) bytes.push_back(i < 4 ? all[i] : 0x77);
      }
      ASSERT_EQ(Receiver().ReceiveRow(static_cast<int32_t>(y), bytes.data()), kOk);
    }
  }

  PixelReceiver Receiver() { return PixelReceiver(instance); }

  std::vector<uint8_t> Block() {
    auto* base = static_cast<uint8_t*>(GlobalLock(Receiver().block()));
    const size_t size = GlobalSize(Receiver().block());
    std::vector<uint8_t> bytes(base, base + size);
    GlobalUnlock(Receiver().block());
    return bytes;
  }

  ImporterInstance instance;
};

// A bottom-up DIB with 3- or 4-byte pixels, built from the image's rows by a different route:
// rows reversed, channels swapped, rows padded to 4 bytes, 4 spare bytes.
std::vector<uint8_t> ExpectedDib(const std::vector<std::vector<Rgba>>& rows, int storedPixel) {
  const int32_t height = static_cast<int32_t>(rows.size());
  const int32_t width = static_cast<int32_t>(rows[0].size());
  const int32_t stride = (width * storedPixel + 3) & ~3;
  std::vector<uint8_t> dib(40 + stride * height + 4, 0);
  auto put32 = [&](size_t at, uint32_t v) { std::memcpy(&dib[at], &v, 4); };
  auto put16 = [&](size_t at, uint16_t v) { std::memcpy(&dib[at], &v, 2); };
  put32(0, 40);
  put32(4, static_cast<uint32_t>(width));
  put32(8, static_cast<uint32_t>(height));
  put16(12, 1);
  put16(14, static_cast<uint16_t>(storedPixel * 8));
  put32(20, static_cast<uint32_t>(stride * height));
  for (int32_t y = 0; y < height; ++y) {
    uint8_t* out = &dib[40 + (height - 1 - y) * stride];
    for (int32_t x = 0; x < width; ++x) {
      Rgba p = rows[y][x];
      const bool corner = (y == 0 || y == height - 1) && (x == 0 || x == width - 1);
      if (corner && p.r == 255 && p.g == 255 && p.b == 255) p.r = p.g = p.b = 254;
      out[x * storedPixel + 0] = p.b;
      out[x * storedPixel + 1] = p.g;
      out[x * storedPixel + 2] = p.r;
      if (storedPixel == 4) out[x * storedPixel + 3] = p.a;
    }
  }
  return dib;
}

std::vector<std::vector<Rgba>> Image(int width, int height) {
  std::vector<std::vector<Rgba>> rows(height, std::vector<Rgba>(width));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      // Every channel differs from its neighbours' and from the same channel of the next pixel,
      // so a byte stored in the wrong place shows.
      rows[y][x] = Rgba{static_cast<uint8_t>(10 * x + y), static_cast<uint8_t>(200 - y + 3 * x),
                        static_cast<uint8_t>(x * y + 7), 255};
  return rows;
}

TEST_F(PixelReceiverTest, ChoosesTheFirstAcceptableFormat) {
  static const struct {
    std::vector<int32_t> offered;
    bool color32Alpha;
    ResultCode want;
    int32_t chosen;
  } kCases[] = {
      {{2, 1}, false, ErrBadArgument, 0}, {{2, 1}, true, kOk, 1},
      {{1, 0}, false, kOk, 0},            {{1, 0}, true, kOk, 1},
      {{0, 1}, true, kOk, 0},             {{7}, true, ErrBadArgument, 0},
  };
  for (const auto& c : kCases) {
    std::vector<int32_t> list = c.offered;
    instance.options.color32Alpha = c.color32Alpha ? 1 : 0;
    int32_t out = 99;
    EXPECT_EQ(
        ChoosePixelFormat(instance.options, static_cast<int32_t>(list.size()), list.data(), &out),
        c.want);
    if (c.want == kOk) {
      EXPECT_EQ(list[0], c.chosen);
      EXPECT_EQ(out, 0);
    } else {
      EXPECT_EQ(out, 99) << "a refused list leaves the out value alone";
      EXPECT_EQ(list, c.offered);
    }
  }
}

TEST_F(PixelReceiverTest, BuildsTheBottomUpBitmapByteForByte) {
  static const struct {
    int width, height;
    uint32_t format;
    int16_t bytesPerPixel;
    int storedPixel;
    int32_t stride;
  } kCases[] = {
      {5, 2, PixelFormatRGB, 3, 3, 16},  {5, 3, PixelFormatRGBA, 4, 4, 20},
      {1, 1, PixelFormatRGB, 3, 3, 4},   {4, 2, PixelFormatRGBA, 3, 3, 12},
      {3, 2, PixelFormatRGBA, 6, 4, 12},
      // Three-byte rows are moved eight pixels at a time, then the rest one by one.
      {8, 2, PixelFormatRGB, 3, 3, 24},  {17, 3, PixelFormatRGB, 3, 3, 52},
      {23, 2, PixelFormatRGB, 3, 3, 72},
  };
  for (const auto& c : kCases) {
    SetUp();
    auto rows = Image(c.width, c.height);
    ASSERT_EQ(Begin(c.width, c.height, c.format, c.bytesPerPixel), kOk);
    EXPECT_EQ(Receiver().rowStride(), c.stride);
    Deliver(rows, c.format == PixelFormatRGB ? 3 : c.bytesPerPixel);
    EXPECT_EQ(Block(), ExpectedDib(rows, c.storedPixel)) << c.width << "x" << c.height;
    EXPECT_EQ(Receiver().Received().width, c.width);
    EXPECT_EQ(Receiver().Received().height, c.height);
    Receiver().FreeBlock();
  }
}

TEST_F(PixelReceiverTest, FiveByTwoRgbIsA76ByteBlock) {
  ASSERT_EQ(Begin(5, 2, PixelFormatRGB, 3), kOk);
  EXPECT_EQ(GlobalSize(Receiver().block()), 76u);
  const auto block = Block();
  uint32_t sizeImage = 0;
  std::memcpy(&sizeImage, &block[20], 4);
  EXPECT_EQ(sizeImage, 32u);
}

TEST_F(PixelReceiverTest, OnlyTheFourCornersOfAWhiteImageTurn254) {
  std::vector<std::vector<Rgba>> rows(3, std::vector<Rgba>(4, Rgba{255, 255, 255, 0}));
  ASSERT_EQ(Begin(4, 3, PixelFormatRGBA, 4), kOk);
  Deliver(rows, 4);
  const auto block = Block();
  EXPECT_EQ(block, ExpectedDib(rows, 4));
  // The corner keeps its alpha of 0 and makes the image count as transparent.
  EXPECT_EQ(block[40 + 3], 0);
  EXPECT_EQ(block[40 + 0], 254);
  EXPECT_EQ(block[40 + 4], 255);
  EXPECT_TRUE(Receiver().Received().hasAlpha);
}

// White images of every pixel size, one pixel wide included: the corner rule touches the four
// corners (one pixel twice when the image is one pixel wide) and nothing else.
TEST_F(PixelReceiverTest, OnlyCornersTurn254AtEveryPixelSize) {
  static const struct {
    int width, height;
    uint32_t format;
    int16_t bytesPerPixel;
    int storedPixel;
  } kCases[] = {
      {1, 1, PixelFormatRGB, 3, 3},  {5, 3, PixelFormatRGB, 3, 3}, {1, 4, PixelFormatRGBA, 4, 4},
      {6, 2, PixelFormatRGBA, 4, 4}, {3, 3, PixelFormatRGBA, 6, 4}, {16, 2, PixelFormatRGB, 3, 3},
      {17, 3, PixelFormatRGB, 3, 3},
  };
  for (const auto& c : kCases) {
    SetUp();
    std::vector<std::vector<Rgba>> rows(c.height,
                                        std::vector<Rgba>(c.width, Rgba{255, 255, 255, 255}));
    ASSERT_EQ(Begin(c.width, c.height, c.format, c.bytesPerPixel), kOk);
    Deliver(rows, c.format == PixelFormatRGB ? 3 : c.bytesPerPixel);
    EXPECT_EQ(Block(), ExpectedDib(rows, c.storedPixel)) << c.width << "x" << c.height;
    EXPECT_FALSE(Receiver().Received().hasAlpha);
    Receiver().FreeBlock();
  }
}

TEST_F(PixelReceiverTest, AlphaBelow250MarksTheImage) {
  static const struct {
    uint8_t alpha;
    uint8_t want;
  } kCases[] = {{255, 0}, {250, 0}, {249, 1}, {0, 1}};
  for (const auto& c : kCases) {
    SetUp();
    auto rows = Image(3, 3);
    for (auto& row : rows)
      for (auto& p : row) p.a = 250;
    rows[1][1].a = c.alpha;
    ASSERT_EQ(Begin(3, 3, PixelFormatRGBA, 4), kOk);
    Deliver(rows, 4);
    EXPECT_EQ(Receiver().Received().hasAlpha, c.want != 0) << int(c.alpha);
    Receiver().FreeBlock();
  }
}

TEST_F(PixelReceiverTest, RgbaWithThreeOrFewerBytesMakesA24BitBitmap) {
  auto rows = Image(2, 2);
  rows[0][0].a = 0;
  ASSERT_EQ(Begin(2, 2, PixelFormatRGBA, 3), kOk);
  Deliver(rows, 3);
  EXPECT_FALSE(Receiver().Received().hasAlpha);
  Receiver().FreeBlock();

  ASSERT_EQ(Begin(2, 2, PixelFormatRGBA, 2), kOk);
  Deliver(rows, 2);
  const auto block = Block();
  EXPECT_EQ(block[14], 24);
  for (size_t i = 40; i < block.size(); ++i) ASSERT_EQ(block[i], 0) << "byte " << i;
}

TEST_F(PixelReceiverTest, RefusesWhatHasNoPlace) {
  // No agreed format yet.
  const uint8_t row[12] = {};
  EXPECT_EQ(Receiver().ReceiveRow(0, row), ErrBadArgument);
  // An unknown format code changes nothing but the alpha flag.
  ASSERT_EQ(Begin(1, 1, PixelFormatRGBA, 4), kOk);
  const uint8_t clear[4] = {1, 2, 3, 0};
  ASSERT_EQ(Receiver().ReceiveRow(0, clear), kOk);
  ASSERT_TRUE(Receiver().Received().hasAlpha);
  Receiver().FreeBlock();
  EXPECT_EQ(Begin(2, 2, 5, 4), ErrBadArgument);
  EXPECT_FALSE(Receiver().Received().hasAlpha);
  EXPECT_EQ(Receiver().block(), nullptr);
  // A row beyond the last one stores nothing and is refused.
  ASSERT_EQ(Begin(1, 1, PixelFormatRGB, 3), kOk);
  const uint8_t red[3] = {255, 0, 0};
  ASSERT_EQ(Receiver().ReceiveRow(0, red), kOk);
  const auto before = Block();
  EXPECT_EQ(Receiver().ReceiveRow(1, red), ErrBadArgument);
  EXPECT_EQ(Block(), before);
  EXPECT_EQ(before[40], 0);
  EXPECT_EQ(before[42], 255);
}

// After the run frees the block of a truncated image, a later BeginImage that fails (no
// description, an unknown format) must not leave the old write position behind: the next row has
// no block to go to. Under the address sanitizer a stored row here is a use after free.
TEST_F(PixelReceiverTest, NoRowReachesTheBlockTheRunFreed) {
  static const struct {
    const char* what;
    bool describe;
    uint32_t format;
  } kCases[] = {{"no description", false, PixelFormatRGB}, {"unknown format", true, 2}};
  for (const auto& c : kCases) {
    SetUp();
    ASSERT_EQ(Begin(4, 4, PixelFormatRGB, 3), kOk);
    const uint8_t row[12] = {1, 2, 3};
    ASSERT_EQ(Receiver().ReceiveRow(0, row), kOk);  // truncated: one row of four
    Receiver().FreeBlock();
    ImageDescription description{};
    description.width = 4;
    description.height = 4;
    description.pixelFormat = c.format;
    EXPECT_EQ(Receiver().BeginImage(c.describe ? &description : nullptr), ErrBadArgument) << c.what;
    EXPECT_EQ(Receiver().ReceiveRow(1, row), ErrBadArgument) << c.what;
    EXPECT_EQ(Receiver().block(), nullptr);
    EXPECT_EQ(Receiver().writePosition(), nullptr);
  }
}

TEST_F(PixelReceiverTest, NoRowFollowsAFailedSecondBeginImage) {
  // The first image is still held; the second start fails before any block of its own.
  ImageDescription unknownFormat{};
  unknownFormat.width = 1;
  unknownFormat.height = 1;
  unknownFormat.pixelFormat = 2;
  unknownFormat.bytesPerPixel = 1;
  const ImageDescription* kFailedStarts[] = {nullptr, &unknownFormat};
  for (const ImageDescription* failed : kFailedStarts) {
    SetUp();
    ASSERT_EQ(Begin(4, 2, PixelFormatRGBA, 4), kOk);
    EXPECT_EQ(Receiver().BeginImage(failed), ErrBadArgument);
    const uint8_t row[1] = {7};  // as long as the failed description says
    EXPECT_EQ(Receiver().ReceiveRow(0, row), ErrBadArgument);
    Receiver().FreeBlock();
  }
}

TEST_F(PixelReceiverTest, ASecondBeginImageGivesBackTheFirstBlock) {
  ASSERT_EQ(Begin(4, 4, PixelFormatRGB, 3), kOk);
  ASSERT_EQ(Begin(2, 1, PixelFormatRGB, 3), kOk);
  EXPECT_NE(Receiver().block(), nullptr);
  EXPECT_EQ(WinapiLiveGlobalBlockCount(), 1u) << "the first block is freed";
  // The rows go to the second image's block only.
  const uint8_t white[6] = {255, 255, 255, 255, 255, 255};
  EXPECT_EQ(Receiver().ReceiveRow(0, white), kOk);
  EXPECT_EQ(Receiver().ReceiveRow(1, white), ErrBadArgument) << "the second image has one row";
  EXPECT_EQ(GlobalSize(Receiver().block()), 40u + 8u + 4u);
}

// A decode run through Receive starts without a block and ends without one, whatever it answers,
// and tells what the reader delivered; no row reaches the receiver after it.
TEST_F(PixelReceiverTest, ReceiveHoldsTheBlockOnlyForTheDecode) {
  static const struct {
    const char* what;
    bool begins;
    ResultCode answer;
  } kCases[] = {
      {"delivers and succeeds", true, kOk},
      {"delivers and fails", true, ErrBadArgument},
      {"succeeds without an image", false, kOk},
  };
  for (const auto& c : kCases) {
    SetUp();
    ASSERT_EQ(Begin(2, 2, PixelFormatRGB, 3), kOk);  // a block an earlier attempt left
    ReceivedImage image;
    const ResultCode code = Receiver().Receive(
        [&] {
          EXPECT_EQ(WinapiLiveGlobalBlockCount(), 0u) << c.what << ": nothing held before";
          if (c.begins) {
            EXPECT_EQ(Begin(3, 1, PixelFormatRGBA, 4), kOk);
            const uint8_t row[12] = {0, 0, 0, 10};
            EXPECT_EQ(Receiver().ReceiveRow(0, row), kOk);
          }
          return c.answer;
        },
        &image);
    EXPECT_EQ(code, c.answer) << c.what;
    EXPECT_EQ(image.received, c.begins) << c.what;
    if (c.begins) {
      EXPECT_EQ(image.width, 3) << c.what;
      EXPECT_EQ(image.height, 1) << c.what;
      EXPECT_TRUE(image.hasAlpha) << c.what;
    }
    EXPECT_EQ(WinapiLiveGlobalBlockCount(), 0u) << c.what << ": nothing held after";
    const uint8_t row[12] = {};
    EXPECT_EQ(Receiver().ReceiveRow(0, row), ErrBadArgument) << c.what;
  }
}

TEST_F(PixelReceiverTest, SizesWithoutAValidBlockFailAsOutOfMemory) {
  static const struct {
    int32_t width, height;
  } kCases[] = {{0, 5}, {5, 0}, {-3, 4}, {40000, 40000}, {0x7FFFFFFF, 1}, {0x7FFFFFFF, 0x7FFFFFFF}};
  for (const auto& c : kCases) {
    EXPECT_EQ(Begin(c.width, c.height, PixelFormatRGBA, 4), ErrOutOfMemory)
        << c.width << "x" << c.height;
    EXPECT_EQ(Receiver().block(), nullptr);
    const uint8_t row[16] = {};
    EXPECT_EQ(Receiver().ReceiveRow(0, row), ErrBadArgument) << "no row after a failed start";
  }
  EXPECT_EQ(WinapiGlobalAllocCalls(), 0u);
}

TEST_F(PixelReceiverTest, AFailedAllocationLeavesNothingToWrite) {
  WinapiFailGlobalAlloc(1);
  EXPECT_EQ(Begin(4, 4, PixelFormatRGB, 3), ErrOutOfMemory);
  EXPECT_EQ(Receiver().block(), nullptr);
  const uint8_t row[12] = {};
  EXPECT_EQ(Receiver().ReceiveRow(0, row), ErrBadArgument);
}

}  // namespace
