// The JPEG reader: opaque RGB rows. Its refusals are in reader_refusals_test.cpp with the other
// readers'.
#include <gtest/gtest.h>

#include <cstdlib>

#include "hostsim/core/faults.h"
#include "hostsim/imaging/formats.h"
#include "hostsim/core/ledger.h"
#include "image_fixtures.h"

namespace {

using namespace imaging_test;
using hostsim::kJpegFormatId;

class JpegReaderTest : public ::testing::Test {
 protected:
  void SetUp() override { hostsim::Faults::Clear(); }
  void TearDown() override { EXPECT_EQ(hostsim::Ledger::Snapshot().references, 0); }
};

TEST_F(JpegReaderTest, DeliversOpaqueRgbRowsOfBothHalves) {
  FakeReceiver receiver;
  ASSERT_EQ(DecodeFixture(kJpegFormatId, "photo.jpg", receiver), 0);
  EXPECT_EQ(receiver.offered, (std::vector<int32_t>{PixelFormatRGB}));
  EXPECT_EQ(receiver.description.width, 16);
  EXPECT_EQ(receiver.description.height, 8);
  EXPECT_EQ(receiver.description.pixelFormat, static_cast<uint32_t>(PixelFormatRGB));
  EXPECT_EQ(receiver.description.bytesPerPixel, 3);
  ASSERT_EQ(receiver.rowNumbers.size(), 8u);
  for (int y = 0; y < 8; ++y) {
    EXPECT_EQ(receiver.rowNumbers[y], y);
    // Lossy: away from the seam the halves stay within a few steps of pure red and pure blue.
    const std::vector<uint8_t> left = receiver.Pixel(1, y);
    const std::vector<uint8_t> right = receiver.Pixel(14, y);
    EXPECT_GE(left[0], 240);
    EXPECT_LE(left[2], 15);
    EXPECT_LE(right[0], 15);
    EXPECT_GE(right[2], 240);
  }
}

}  // namespace
