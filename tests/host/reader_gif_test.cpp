// The GIF reader: the first frame on the logical screen, its transparent index as alpha 0,
// interlaced frames de-interlaced, a frame off the screen clipped away. Its refusals are in
// reader_refusals_test.cpp with the other readers'.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <gif_lib.h>

#include "hostsim/core/faults.h"
#include "hostsim/imaging/formats.h"
#include "hostsim/core/ledger.h"
#include "image_fixtures.h"
#include "support/page_fixture.h"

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

int WriteToString(GifFileType* gif, const GifByteType* bytes, int length) {
  static_cast<std::string*>(gif->UserData)->append(reinterpret_cast<const char*>(bytes),
                                                   static_cast<size_t>(length));
  return length;
}

// A 6 x 7 screen with a frame of `width` x `height` at (left, top); the frame's pixel (x, y) has
// colour index 1 + x + 4y, whose colour is (index, 2 index, 3 index).
std::string FrameOnScreen(int left, int top, int width, int height, bool interlaced) {
  std::string file;
  int error = 0;
  GifFileType* gif = EGifOpen(&file, &WriteToString, &error);
  ColorMapObject* colours = GifMakeMapObject(64, nullptr);
  for (int i = 0; i < 64; ++i) {
    colours->Colors[i] = GifColorType{static_cast<GifByteType>(i), static_cast<GifByteType>(2 * i),
                                      static_cast<GifByteType>(3 * i)};
  }
  EGifPutScreenDesc(gif, 6, 7, 6, 0, colours);
  EGifPutImageDesc(gif, left, top, width, height, interlaced, nullptr);
  // An interlaced frame's lines are stored by pass: rows 0, 8, ... then 4, ... then 2, ... then 1.
  std::vector<int> order;
  if (interlaced) {
    for (const auto& [start, step] : {std::pair{0, 8}, {4, 8}, {2, 4}, {1, 2}}) {
      for (int row = start; row < height; row += step) order.push_back(row);
    }
  } else {
    for (int row = 0; row < height; ++row) order.push_back(row);
  }
  std::vector<GifPixelType> line(static_cast<size_t>(width));
  for (const int row : order) {
    for (int x = 0; x < width; ++x) line[x] = static_cast<GifPixelType>(1 + x + 4 * row);
    EGifPutLine(gif, line.data(), width);
  }
  EGifCloseFile(gif, &error);
  GifFreeMapObject(colours);
  return file;
}

// The screen around a frame is transparent row by row: above it, beside it, below it, and a frame
// running past the screen's edges is cut there, whether its lines come in order or by pass.
TEST_F(GifReaderTest, FrameInsideTheScreenIsPlacedWithTransparentRowsAroundIt) {
  static const struct {
    int left, top, width, height;
  } kFrames[] = {
      {1, 2, 4, 3},  // rows above and below
      {3, 5, 4, 3},  // past the right and the bottom edges
      {0, 0, 2, 7},  // the full height, part of the width
  };
  lmtest::PageFolder folder;
  for (const auto& frame : kFrames) {
    for (const bool interlaced : {false, true}) {
      SCOPED_TRACE(testing::Message() << "frame at " << frame.left << "," << frame.top
                                      << (interlaced ? ", interlaced" : ""));
      const std::string path = folder.WriteText(
          "frame.gif", FrameOnScreen(frame.left, frame.top, frame.width, frame.height, interlaced));
      FakeReceiver receiver;
      ASSERT_EQ(RunDecode(DecodeSetup{kGifFormatId, path}, receiver), 0);
      EXPECT_EQ(receiver.offered, (std::vector<int32_t>{PixelFormatRGBA, PixelFormatRGB}));
      ASSERT_EQ(receiver.rowNumbers, (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6}));
      for (int y = 0; y < 7; ++y) {
        for (int x = 0; x < 6; ++x) {
          const int fx = x - frame.left;
          const int fy = y - frame.top;
          std::vector<uint8_t> want = {0, 0, 0, 0};
          if (fx >= 0 && fx < frame.width && fy >= 0 && fy < frame.height) {
            const int index = 1 + fx + 4 * fy;
            want = {static_cast<uint8_t>(index), static_cast<uint8_t>(2 * index),
                    static_cast<uint8_t>(3 * index), 255};
          }
          EXPECT_EQ(receiver.Pixel(x, y), want) << x << "," << y;
        }
      }
    }
  }
}

}  // namespace
