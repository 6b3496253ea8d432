// The readers' refusals: a file cut short, damaged, declaring an absurd size, or of another format
// is answered with the reader's code before the receiver hears anything, so a failed attempt never
// leaves the module with half an image and the import can go on to the next reader.
#include <gtest/gtest.h>

#include "hostsim/core/faults.h"
#include "hostsim/core/host_codes.h"
#include "hostsim/core/ledger.h"
#include "hostsim/imaging/formats.h"
#include "image_fixtures.h"

namespace {

using namespace imaging_test;

class ReaderRefusalsTest : public ::testing::Test {
 protected:
  void SetUp() override { hostsim::Faults::Clear(); }
  void TearDown() override { EXPECT_EQ(hostsim::Ledger::Snapshot().references, 0); }
};

TEST_F(ReaderRefusalsTest, DamagedAbsurdOrForeignFilesAnswerAnErrorBeforeAnyDelivery) {
  static const struct {
    uint16_t reader;
    const char* file;
    ResultCode want;
  } kCases[] = {
      {hostsim::kPngFormatId, "truncated.png", hostsim::kHostErrCorruptImage},
      {hostsim::kPngFormatId, "corrupt.png", hostsim::kHostErrCorruptImage},
      {hostsim::kPngFormatId, "huge.png", hostsim::kHostErrImageTooLarge},
      {hostsim::kPngFormatId, "not-an-image.png", hostsim::kHostErrNotAnImage},
      // The import then tries the GIF reader.
      {hostsim::kPngFormatId, "transparent.gif", hostsim::kHostErrNotAnImage},
      {hostsim::kGifFormatId, "zero-screen.gif", hostsim::kHostErrCorruptImage},
      {hostsim::kGifFormatId, "huge.gif", hostsim::kHostErrImageTooLarge},
      {hostsim::kGifFormatId, "truncated.gif", hostsim::kHostErrCorruptImage},
      {hostsim::kGifFormatId, "not-an-image.png", hostsim::kHostErrNotAnImage},
      {hostsim::kGifFormatId, "photo.jpg", hostsim::kHostErrNotAnImage},
      {hostsim::kJpegFormatId, "half.jpg", hostsim::kHostErrCorruptImage},
      {hostsim::kJpegFormatId, "huge.jpg", hostsim::kHostErrImageTooLarge},
      {hostsim::kJpegFormatId, "rgb.png", hostsim::kHostErrNotAnImage},
      {hostsim::kJpegFormatId, "not-an-image.png", hostsim::kHostErrNotAnImage},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(hostsim::FormatName(c.reader)) + " reader, " + c.file);
    FakeReceiver receiver;
    EXPECT_EQ(DecodeFixture(c.reader, c.file, receiver), c.want);
    EXPECT_EQ(receiver.chooseCalls, 0);
    EXPECT_EQ(receiver.beginCalls, 0);
    EXPECT_TRUE(receiver.rows.empty());
  }
}

}  // namespace
