// The PNG reader: what it offers and the rows it delivers to a receiver. Its refusals are in
// reader_refusals_test.cpp with the other readers'.
#include <gtest/gtest.h>

#include "hostsim/core/faults.h"
#include "hostsim/imaging/formats.h"
#include "hostsim/core/ledger.h"
#include "image_fixtures.h"

namespace {

using namespace imaging_test;
using hostsim::kPngFormatId;

// TearDown runs after the test body's locals, the receiver among them, are destroyed, so a ledger
// reference still counted there fails the test.
class PngReaderTest : public ::testing::Test {
 protected:
  void SetUp() override { hostsim::Faults::Clear(); }
  void TearDown() override { EXPECT_EQ(hostsim::Ledger::Snapshot().references, 0); }
};

// Rows arrive once each, top row first, numbered in order.
void ExpectRowsInOrder(const FakeReceiver& receiver, int height) {
  // An ASSERT here returns from this helper only, which keeps the loop below from indexing past
  // the end; the calling test carries on.
  ASSERT_EQ(receiver.rowNumbers.size(), static_cast<size_t>(height));
  for (int y = 0; y < height; ++y) EXPECT_EQ(receiver.rowNumbers[y], y);
}

// Only the first three bytes are compared, so the same check serves 3-byte and 4-byte pixels.
void ExpectPatternRgb(const FakeReceiver& receiver) {
  for (int y = 0; y < receiver.description.height; ++y) {
    for (int x = 0; x < receiver.description.width; ++x) {
      const Rgb want = Pattern(x, y);
      const std::vector<uint8_t> got = receiver.Pixel(x, y);
      EXPECT_EQ(got[0], want.r) << x << "," << y;
      EXPECT_EQ(got[1], want.g) << x << "," << y;
      EXPECT_EQ(got[2], want.b) << x << "," << y;
    }
  }
}

TEST_F(PngReaderTest, TransparentImageOffersRgbaFirstAndDeliversItsAlpha) {
  FakeReceiver receiver;
  ASSERT_EQ(DecodeFixture(kPngFormatId, "rgba.png", receiver), 0);
  // Comparing the whole vector pins the order of the offers as well as their number.
  EXPECT_EQ(receiver.offered, (std::vector<int32_t>{PixelFormatRGBA, PixelFormatRGB}));
  EXPECT_EQ(receiver.beginCalls, 1);
  EXPECT_EQ(receiver.description.height, 4);
  EXPECT_EQ(receiver.description.width, 5);
  EXPECT_EQ(receiver.description.pixelFormat, static_cast<uint32_t>(PixelFormatRGBA));
  EXPECT_EQ(receiver.description.bytesPerPixel, 4);
  for (int32_t field : receiver.description.reserved) EXPECT_EQ(field, 0);
  ExpectRowsInOrder(receiver, 4);
  ExpectPatternRgb(receiver);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 5; ++x) {
      // Of the 20 pixels, two are fully transparent, one is half transparent and 17 are opaque;
      // the 128 would expose alpha reduced to on or off.
      uint8_t want = 255;
      if ((x == 1 && y == 1) || (x == 0 && y == 3)) want = 0;
      if (x == 3 && y == 2) want = 128;
      EXPECT_EQ(receiver.Pixel(x, y)[3], want) << x << "," << y;
    }
  }
}

TEST_F(PngReaderTest, TransparentImageGoesAsRgbWhenTheReceiverTakesRgb) {
  FakeReceiver receiver;
  receiver.accept = PixelFormatRGB;
  ASSERT_EQ(DecodeFixture(kPngFormatId, "rgba.png", receiver), 0);
  EXPECT_EQ(receiver.description.pixelFormat, static_cast<uint32_t>(PixelFormatRGB));
  EXPECT_EQ(receiver.description.bytesPerPixel, 3);
  ExpectRowsInOrder(receiver, 4);
  // 5 pixels of 3 bytes make 15, so a row padded to a multiple of four, 16 bytes, would fail.
  for (const auto& row : receiver.rows) EXPECT_EQ(row.size(), 15u);
  // Alpha must be dropped, not blended: pixel (1, 1), whose alpha is 0, still has to show its
  // exact pattern colour.
  ExpectPatternRgb(receiver);
}

TEST_F(PngReaderTest, OpaqueImageOffersRgbOnly) {
  FakeReceiver receiver;
  ASSERT_EQ(DecodeFixture(kPngFormatId, "rgb.png", receiver), 0);
  EXPECT_EQ(receiver.offered, (std::vector<int32_t>{PixelFormatRGB}));
  EXPECT_EQ(receiver.description.bytesPerPixel, 3);
  ExpectRowsInOrder(receiver, 4);
  ExpectPatternRgb(receiver);
}

TEST_F(PngReaderTest, InterlacedImageArrivesDeinterlacedTopRowFirst) {
  FakeReceiver receiver;
  ASSERT_EQ(DecodeFixture(kPngFormatId, "interlaced.png", receiver), 0);
  EXPECT_EQ(receiver.description.width, 6);
  EXPECT_EQ(receiver.description.height, 6);
  // PNG interlacing spreads the pixels over seven passes, all of them used at 6 x 6; exactly six
  // rows means none is delivered once per pass.
  ExpectRowsInOrder(receiver, 6);
  ExpectPatternRgb(receiver);
}

}  // namespace
