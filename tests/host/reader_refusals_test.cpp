// The readers' refusals. What a file's header already shows (another format, an absurd size, a
// zero screen, a file cut before its image data, a failing CRC) is answered with the reader's code
// before the receiver hears anything, so the import goes on to the next reader. Damage inside the
// image data is found only while decoding it, as the rows are delivered: the receiver then has the
// image's description and the good rows before the damage, the decode answers the reader's code,
// and the import drops the image it began and skips it as it skips any image no reader decodes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gif_lib.h>
#include <zlib.h>

#include "hostsim/core/faults.h"
#include "hostsim/core/host_codes.h"
#include "hostsim/core/ledger.h"
#include "hostsim/imaging/decoders.h"
#include "hostsim/imaging/formats.h"
#include "hostsim/session/import_session.h"
#include "image_fixtures.h"
#include "support/module_fixture.h"
#include "support/page_fixture.h"
#include "winapi/control.h"

// Requests name only what a test varies; the rest keep their defaults.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace {

using namespace imaging_test;
using ::testing::ElementsAre;

class ReaderRefusalsTest : public ::testing::Test {
 protected:
  void SetUp() override { hostsim::Faults::Clear(); }
  void TearDown() override { EXPECT_EQ(hostsim::Ledger::Snapshot().references, 0); }
};

TEST_F(ReaderRefusalsTest, WhatTheHeaderShowsIsAnsweredBeforeAnyDelivery) {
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

// ---- Files whose header and chunks are sound but whose image data breaks off halfway.

constexpr int kSide = 40;

std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void PutChunk(std::vector<uint8_t>* file, const char* type, const uint8_t* data, size_t size) {
  auto put32 = [file](uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) file->push_back(static_cast<uint8_t>(value >> shift));
  };
  put32(static_cast<uint32_t>(size));
  const size_t typeAt = file->size();
  file->insert(file->end(), type, type + 4);
  file->insert(file->end(), data, data + size);
  put32(static_cast<uint32_t>(crc32(0, file->data() + typeAt, static_cast<uInt>(size + 4))));
}

// The test pattern as an RGB PNG whose compressed data is split over two IDAT chunks, each with
// a right CRC. Cut after the first, it is a file cut between whole chunks, which only the decoder
// finds short, halfway through the rows.
std::vector<uint8_t> PngInTwoDataChunks(bool cutAfterTheFirst) {
  std::vector<uint8_t> raw;
  for (int y = 0; y < kSide; ++y) {
    raw.push_back(0);  // no filter
    for (int x = 0; x < kSide; ++x) {
      const Rgb pixel = Pattern(x, y);
      raw.insert(raw.end(), {pixel.r, pixel.g, pixel.b});
    }
  }
  uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
  std::vector<uint8_t> packed(packedSize);
  EXPECT_EQ(compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 1),
            Z_OK);
  const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> file(signature, signature + 8);
  const uint8_t header[13] = {0, 0, 0, kSide, 0, 0, 0, kSide, 8, 2, 0, 0, 0};
  PutChunk(&file, "IHDR", header, sizeof header);
  PutChunk(&file, "IDAT", packed.data(), packedSize / 2);
  if (cutAfterTheFirst) return file;
  PutChunk(&file, "IDAT", packed.data() + packedSize / 2, packedSize - packedSize / 2);
  PutChunk(&file, "IEND", nullptr, 0);
  return file;
}

// The same file whole, with the CRC of its first image data chunk failing: its data is sound, so
// only a reader that checks the CRC refuses it, once it reaches the second chunk.
std::vector<uint8_t> PngWithAFailingFirstDataCrc() {
  std::vector<uint8_t> file = PngInTwoDataChunks(false);
  // Signature 8, IHDR 25: the first IDAT's length is at 33, its data from 41, its CRC after.
  const size_t firstLength = (size_t{file[33]} << 24) | (size_t{file[34]} << 16) |
                             (size_t{file[35]} << 8) | file[36];
  file[41 + firstLength] ^= 0x01;
  return file;
}

int WriteToVector(GifFileType* gif, const GifByteType* bytes, int length) {
  auto* out = static_cast<std::vector<uint8_t>*>(gif->UserData);
  out->insert(out->end(), bytes, bytes + length);
  return length;
}

// A GIF of many colours (so that its data does not shrink to a few bytes), cut three quarters into
// the file, inside its image data.
std::vector<uint8_t> GifCutInsideItsData(std::vector<uint8_t>* whole) {
  int error = 0;
  GifFileType* gif = EGifOpen(whole, &WriteToVector, &error);
  ColorMapObject* colours = GifMakeMapObject(256, nullptr);
  for (int i = 0; i < 256; ++i) {
    colours->Colors[i] = GifColorType{static_cast<GifByteType>(i), static_cast<GifByteType>(255 - i),
                                      static_cast<GifByteType>(i * 7)};
  }
  EGifPutScreenDesc(gif, kSide, kSide, 8, 0, colours);
  EGifPutImageDesc(gif, 0, 0, kSide, kSide, false, nullptr);
  std::vector<GifPixelType> line(kSide);
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) line[x] = static_cast<GifPixelType>((x * 37 + y * 101) % 251);
    EGifPutLine(gif, line.data(), kSide);
  }
  EGifCloseFile(gif, &error);
  GifFreeMapObject(colours);
  return std::vector<uint8_t>(whole->begin(), whole->begin() + whole->size() * 3 / 4);
}

struct DamagedFile {
  const char* name;
  uint16_t reader;
  std::vector<uint8_t> bytes;
  // The rows the undamaged image decodes to, which the rows before the damage must match.
  hostsim::DecodedRows whole;
};

std::vector<DamagedFile> FilesDamagedInTheirData() {
  std::vector<DamagedFile> files;
  files.push_back({"cut.png", hostsim::kPngFormatId, PngInTwoDataChunks(true), {}});
  files.push_back({"bad-crc.png", hostsim::kPngFormatId, PngWithAFailingFirstDataCrc(), {}});
  std::vector<uint8_t> wholeGif;
  files.push_back({"cut.gif", hostsim::kGifFormatId, GifCutInsideItsData(&wholeGif), {}});
  // Cut three quarters in, where the rows of the first blocks are final.
  const std::vector<uint8_t> gradient = ReadBytes(Fixture("gradient.jpg"));
  files.push_back({"cut.jpg", hostsim::kJpegFormatId,
                   std::vector<uint8_t>(gradient.begin(), gradient.begin() + gradient.size() * 3 / 4),
                   {}});
  EXPECT_EQ(hostsim::DecodeRows(hostsim::kGifFormatId, wholeGif.data(), wholeGif.size(), false,
                                &files[2].whole),
            0);
  EXPECT_EQ(hostsim::DecodeRows(hostsim::kJpegFormatId, gradient.data(), gradient.size(), false,
                                &files[3].whole),
            0);
  return files;
}

// The delivered row `y` against the undamaged image: the pattern for the PNG, else its decode.
void ExpectGoodRow(const DamagedFile& file, const FakeReceiver& receiver, int32_t y) {
  const std::vector<uint8_t>& row = receiver.rows[static_cast<size_t>(y)];
  if (file.reader == hostsim::kPngFormatId) {
    for (int x = 0; x < kSide; ++x) {
      const Rgb want = Pattern(x, y);
      ASSERT_EQ(std::vector<uint8_t>(row.begin() + x * 3, row.begin() + x * 3 + 3),
                (std::vector<uint8_t>{want.r, want.g, want.b}))
          << "pixel " << x << " of row " << y;
    }
    return;
  }
  const uint8_t* want = file.whole.Row(y);
  EXPECT_EQ(row, std::vector<uint8_t>(want, want + file.whole.rowBytes())) << "row " << y;
}

TEST_F(ReaderRefusalsTest, DamageInsideTheImageDataEndsTheDeliveryWithTheReadersCode) {
  lmtest::PageFolder folder;
  for (const DamagedFile& file : FilesDamagedInTheirData()) {
    SCOPED_TRACE(file.name);
    const std::string path = folder.WriteText(
        file.name, std::string(file.bytes.begin(), file.bytes.end()));
    FakeReceiver receiver;
    EXPECT_EQ(RunDecode(DecodeSetup{file.reader, path}, receiver), hostsim::kHostErrCorruptImage);
    EXPECT_EQ(receiver.beginCalls, 1);
    const int32_t height = receiver.description.height;
    const size_t delivered = receiver.rows.size();
    EXPECT_GT(delivered, 0u) << "the damage lies past the first rows";
    EXPECT_LT(delivered, static_cast<size_t>(height)) << "rows past the damage were delivered";
    for (size_t y = 0; y < delivered; ++y) {
      EXPECT_EQ(receiver.rowNumbers[y], static_cast<int32_t>(y));
      ExpectGoodRow(file, receiver, static_cast<int32_t>(y));
    }
  }
}

constexpr const char* kMissingImages = "Some images referenced in the HTML could not be found.";

class DamagedImageImportTest : public lmtest::ModuleFixture {};

// The image begun and then broken off is dropped whole: the next readers are tried, the image is
// reported as the import reports any image no reader decodes, and nothing of it is left held.
TEST_F(DamagedImageImportTest, AnImageDamagedInsideItsDataIsSkippedWithNothingLeftHeld) {
  for (const DamagedFile& file : FilesDamagedInTheirData()) {
    SCOPED_TRACE(file.name);
    lmtest::PageFolder folder;
    WinapiReset();
    standard().movie().EnsureCastLib(1).members.clear();
    folder.WriteText("images/" + std::string(file.name),
                     std::string(file.bytes.begin(), file.bytes.end()));
    const std::string page = folder.WritePage({
        {folder.AddImage("rgb.png", "first.png")},
        {"images/" + std::string(file.name)},
        {folder.AddImage("photo.jpg", "last.jpg")},
    });
    hostsim::ImportRequest request;
    request.modulePath = LM_MODULE_PATH;
    request.page = page;
    request.toScore = false;
    const hostsim::ImportOutcome outcome = hostsim::RunImportSession(standard(), request);
    ASSERT_TRUE(outcome.result.has_value()) << outcome.error;
    EXPECT_EQ(*outcome.result, kOk);
    EXPECT_THAT(outcome.messages, ElementsAre(kMissingImages));
    std::vector<std::string> members;
    for (const auto& [number, member] : standard().movie().EnsureCastLib(1).members) {
      members.push_back(std::to_string(number) + ":" + member.name.value_or(""));
    }
    EXPECT_THAT(members, ElementsAre("1:first.png", "2:last.jpg"));
    EXPECT_TRUE(outcome.ledger.Clean()) << ::testing::PrintToString(outcome.holders);
    EXPECT_EQ(outcome.ledger.globalBlocks, 0);
    EXPECT_EQ(outcome.ledger.handles, 0);
    // Its own format's reader began it and answered the damage; the others refused it unread.
    ASSERT_EQ(outcome.images.size(), 3u);
    const hostsim::ImageRecord& damaged = outcome.images[1];
    ASSERT_FALSE(damaged.decodes.empty());
    bool ownReaderAnsweredDamage = false;
    for (const hostsim::DecodeAnswer& answer : damaged.decodes) {
      if (answer.readerFormat == file.reader) {
        ownReaderAnsweredDamage = answer.code == hostsim::kHostErrCorruptImage;
      } else {
        EXPECT_EQ(answer.code, hostsim::kHostErrNotAnImage);
      }
    }
    EXPECT_TRUE(ownReaderAnsweredDamage);
  }
}

}  // namespace
