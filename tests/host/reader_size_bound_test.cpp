// The bound a file's size puts on the image it may declare: a file of a few hundred bytes that
// claims 10000 x 10000 is refused as corrupt before any room for its pixels is taken, and the
// receiver never hears of it; while the most compressible images each format can hold (a single
// colour, compressed as hard as the encoders go) still decode, and the same images cut short fail
// without room for the whole image having been taken first.
#include <gtest/gtest.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include <gif_lib.h>
#include <jpeglib.h>

#include "hostsim/core/faults.h"
#include "hostsim/core/ledger.h"
#include "hostsim/imaging/decoders.h"
#include "hostsim/imaging/formats.h"
#include "hostsim/imaging/jpeg_error_jump.h"
#include "tools/common/png_file.h"
#include "image_fixtures.h"

namespace {

using namespace imaging_test;

std::vector<uint8_t> FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

class ReaderSizeBoundTest : public ::testing::Test {
 protected:
  void SetUp() override { hostsim::Faults::Clear(); }
  void TearDown() override { EXPECT_EQ(hostsim::Ledger::Snapshot().references, 0); }
};

TEST_F(ReaderSizeBoundTest, TinyFileDeclaringAHugeImageIsRefusedBeforeItsPixelsAreAllocated) {
  static const struct {
    const char* file;
    uint16_t formatId;
  } kCases[] = {
      {"declares-huge.png", hostsim::kPngFormatId},
      {"declares-huge.gif", hostsim::kGifFormatId},  // a 6 x 6 frame on a 10000 x 10000 screen
      {"declares-huge.jpg", hostsim::kJpegFormatId},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.file);
    const std::vector<uint8_t> bytes = FileBytes(Fixture(c.file));
    ASSERT_FALSE(bytes.empty());
    ASSERT_LT(bytes.size(), 1000u);

    hostsim::DecodedRows rows;
    EXPECT_EQ(hostsim::DecodeRows(c.formatId, bytes.data(), bytes.size(), false, &rows),
              hostsim::kHostErrCorruptImage);
    EXPECT_EQ(rows.pixels.capacity(), 0u) << "room for pixels was taken before refusing";

    FakeReceiver receiver;
    EXPECT_EQ(DecodeFixture(c.formatId, c.file, receiver), hostsim::kHostErrCorruptImage);
    EXPECT_EQ(receiver.chooseCalls, 0);
    EXPECT_EQ(receiver.beginCalls, 0);
  }
}

// ---- The most compressible images, made with the same libraries' encoders.

std::vector<uint8_t> SolidPng(uint32_t side) {
  std::vector<uint8_t> pixels(static_cast<size_t>(side) * side * 3, 200);
  std::string png;
  std::string error;
  if (!EncodePng(pixels, static_cast<int32_t>(side), static_cast<int32_t>(side), false,
                 PngCompression::kSmallest, &png, &error)) {
    ADD_FAILURE() << error;
  }
  return std::vector<uint8_t>(png.begin(), png.end());
}

int WriteToVector(GifFileType* gif, const GifByteType* bytes, int length) {
  auto* out = static_cast<std::vector<uint8_t>*>(gif->UserData);
  out->insert(out->end(), bytes, bytes + length);
  return length;
}

std::vector<uint8_t> SolidGif(int side) {
  std::vector<uint8_t> file;
  int error = 0;
  GifFileType* gif = EGifOpen(&file, &WriteToVector, &error);
  ColorMapObject* colours = GifMakeMapObject(2, nullptr);
  EGifPutScreenDesc(gif, side, side, 1, 0, colours);
  EGifPutImageDesc(gif, 0, 0, side, side, false, nullptr);
  std::vector<GifPixelType> line(static_cast<size_t>(side), 1);
  for (int y = 0; y < side; ++y) EGifPutLine(gif, line.data(), side);
  EGifCloseFile(gif, &error);
  GifFreeMapObject(colours);
  return file;
}

std::vector<uint8_t> SolidJpeg(JDIMENSION side) {
  jpeg_compress_struct info;
  hostsim::JpegErrors errors;
  info.err = hostsim::JpegErrorJump(&errors);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  std::vector<uint8_t> row(static_cast<size_t>(side), 128);
  if (setjmp(errors.jump) != 0) {
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return {};
  }
  jpeg_create_compress(&info);
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = info.image_height = side;
  info.input_components = 1;
  info.in_color_space = JCS_GRAYSCALE;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 10, TRUE);
  jpeg_simple_progression(&info);  // an end-of-band run then covers many blocks in few bits
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    JSAMPROW pointer = row.data();
    jpeg_write_scanlines(&info, &pointer, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::vector<uint8_t> file(buffer, buffer + size);
  std::free(buffer);
  return file;
}

struct SolidCase {
  const char* name;
  uint16_t formatId;
  std::vector<uint8_t> (*make)();
};
const SolidCase kSolidCases[] = {
    {"png", hostsim::kPngFormatId, [] { return SolidPng(3000); }},
    {"gif", hostsim::kGifFormatId, [] { return SolidGif(3000); }},
    {"jpeg", hostsim::kJpegFormatId, [] { return SolidJpeg(3000); }},
};

TEST_F(ReaderSizeBoundTest, MostCompressibleImagesOfEachFormatStillDecode) {
  for (const SolidCase& c : kSolidCases) {
    SCOPED_TRACE(c.name);
    const std::vector<uint8_t> file = c.make();
    ASSERT_FALSE(file.empty());
    hostsim::DecodedRows rows;
    ASSERT_EQ(hostsim::DecodeRows(c.formatId, file.data(), file.size(), false, &rows), 0)
        << file.size() << " bytes";
    EXPECT_EQ(rows.width, 3000);
    EXPECT_EQ(rows.height, 3000);
  }
}

TEST_F(ReaderSizeBoundTest, FileCutShortFailsBeforeRoomForTheWholeImageIsTaken) {
  for (const SolidCase& c : kSolidCases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> file = c.make();
    ASSERT_FALSE(file.empty());
    file.resize(file.size() / 4);
    hostsim::DecodedRows rows;
    EXPECT_EQ(hostsim::DecodeRows(c.formatId, file.data(), file.size(), false, &rows),
              hostsim::kHostErrCorruptImage);
    EXPECT_LT(rows.pixels.capacity(), size_t{3000} * 3000 * 3)
        << "room for the whole image was taken before the damage was found";
  }
}

}  // namespace
