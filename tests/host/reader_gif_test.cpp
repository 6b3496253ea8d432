// The GIF reader: the first frame on the logical screen, its transparent index as alpha 0,
// interlaced frames de-interlaced, a frame off the screen clipped away. Its refusals are in
// reader_refusals_test.cpp with the other readers'.
#include <gtest/gtest.h>

#include "hostsim/core/faults.h"
#include "hostsim/imaging/formats.h"
#include "hostsim/core/ledger.h"
#include "image_fixtures.h"

namespace {

using namespace imaging_test;
using hostsim::kGifFormatId;

class GifReaderTest : public ::testing::Test {
 protected:
  void SetUp() override { hostsim::Faults::Clear(); }
  void TearDown() override { EXPECT_EQ(hostsim::Ledger::Snapshot().references, 0); }
};

TEST_F(GifReaderTest, TransparentIndexBecomesAlphaZeroAndRgbaIsOfferedFirst) {
  FakeReceiver receiver;
  ASSERT_EQ(DecodeFixture(kGifFormatId, "transparent.gif", receiver), 0);
  EXPECT_EQ(receiver.offered, (std::vector<int32_t>{PixelFormatRGBA, PixelFormatRGB}));
  EXPECT_EQ(receiver.description.width, 5);
  EXPECT_EQ(receiver.description.height, 4);
  EXPECT_EQ(receiver.description.bytesPerPixel, 4);
  ASSERT_EQ(receiver.rowNumbers, (std::vector<int32_t>{0, 1, 2, 3}));
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 5; ++x) {
      SCOPED_TRACE(testing::Message() << x << "," << y);
      const std::vector<uint8_t> got = receiver.Pixel(x, y);
      if ((x == 1 && y == 1) || (x == 0 && y == 3)) {
        EXPECT_EQ(got[3], 0);
        continue;
      }
      const Rgb want = Pattern(x, y);
      EXPECT_EQ(got, (std::vector<uint8_t>{want.r, want.g, want.b, 255}));
    }
  }
}

TEST_F(GifReaderTest, InterlacedAndPlainFramesDeliverTheSameRowsInOrder) {
  for (const char* file : {"plain.gif", "interlaced.gif"}) {
    SCOPED_TRACE(file);
    FakeReceiver receiver;
    ASSERT_EQ(DecodeFixture(kGifFormatId, file, receiver), 0);
    // No transparent index and a frame covering the screen: RGB only.
    EXPECT_EQ(receiver.offered, (std::vector<int32_t>{PixelFormatRGB}));
    EXPECT_EQ(receiver.description.width, 6);
    EXPECT_EQ(receiver.description.height, 6);
    ASSERT_EQ(receiver.rowNumbers, (std::vector<int32_t>{0, 1, 2, 3, 4, 5}));
    for (int y = 0; y < 6; ++y) {
      for (int x = 0; x < 6; ++x) {
        const Rgb want = Pattern(x, y);
        EXPECT_EQ(receiver.Pixel(x, y), (std::vector<uint8_t>{want.r, want.g, want.b, 255}))
            << x << "," << y;
      }
    }
  }
}

TEST_F(GifReaderTest, FrameOutsideTheScreenIsClippedAwayLeavingTheScreenTransparent) {
  FakeReceiver receiver;
  ASSERT_EQ(DecodeFixture(kGifFormatId, "frame-outside.gif", receiver), 0);
  EXPECT_EQ(receiver.offered, (std::vector<int32_t>{PixelFormatRGBA, PixelFormatRGB}));
  EXPECT_EQ(receiver.description.width, 3);
  EXPECT_EQ(receiver.description.height, 2);
  ASSERT_EQ(receiver.rows.size(), 2u);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(receiver.Pixel(x, y)[3], 0) << x << "," << y;
}

}  // namespace
