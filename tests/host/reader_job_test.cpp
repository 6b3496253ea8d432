// A reader job's protocol with the receiver, whatever the format: a receiver's refusal ends the
// decode with the receiver's own code and no later call; a job over a source that was never
// opened, or handed something other than a pixel receiver, answers an error; a file that stopped
// being a regular file since its source was opened is refused without blocking; the fault gates.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <zlib.h>

#include "hostsim/imaging/decoded_size_memo.h"
#include "hostsim/imaging/decoders.h"
#include "hostsim/core/faults.h"
#include "hostsim/files/files.h"
#include "hostsim/imaging/formats.h"
#include "hostsim/core/ledger.h"
#include "image_fixtures.h"
#include "support/page_fixture.h"

namespace {

using namespace imaging_test;
using hostsim::kPngFormatId;

// Distinct from the host's own error codes used in these tests, so an equality check shows that
// the receiver's answer came back unchanged.
constexpr ResultCode kReceiverCode = Code(0x80040001u);

class ReaderJobTest : public ::testing::Test {
 protected:
  // Faults are global to the process, so one left set by an earlier test would make this test's
  // decodes fail.
  void SetUp() override { hostsim::Faults::Clear(); }
  // This runs after the test body has returned and its local receivers, setups and readers are
  // destroyed, so any reference still in the ledger was leaked by a decode.
  void TearDown() override {
    hostsim::Faults::Clear();
    EXPECT_EQ(hostsim::Ledger::Snapshot().references, 0);
  }
};

TEST_F(ReaderJobTest, ReceiverThatRefusesEveryFormatEndsTheDecodeWithItsCode) {
  // The first file has alpha and offers two formats, the second offers RGB alone. One choose call
  // for each shows that the whole offer is made at once and not retried format by format.
  for (const char* file : {"rgba.png", "rgb.png"}) {
    SCOPED_TRACE(file);
    FakeReceiver receiver;
    receiver.chooseAnswer = kReceiverCode;
    EXPECT_EQ(DecodeFixture(kPngFormatId, file, receiver), kReceiverCode);
    EXPECT_EQ(receiver.chooseCalls, 1);
    EXPECT_EQ(receiver.beginCalls, 0);
    EXPECT_TRUE(receiver.rows.empty());
  }
}

TEST_F(ReaderJobTest, BeginImageRefusalEndsTheDecodeBeforeAnyRow) {
  FakeReceiver receiver;
  receiver.beginAnswer = Code(0x80040002u);
  EXPECT_EQ(DecodeFixture(kPngFormatId, "rgb.png", receiver), Code(0x80040002u));
  EXPECT_EQ(receiver.beginCalls, 1);
  EXPECT_TRUE(receiver.rows.empty());
}

TEST_F(ReaderJobTest, RowRefusalEndsTheDecodeAtThatRow) {
  FakeReceiver receiver;
  // The image has four rows. The refused row 1 is still recorded by the receiver, while rows 2 and
  // 3 must never arrive.
  receiver.failRow = 1;
  receiver.rowAnswer = kReceiverCode;
  EXPECT_EQ(DecodeFixture(kPngFormatId, "rgb.png", receiver), kReceiverCode);
  EXPECT_EQ(receiver.rowNumbers, (std::vector<int32_t>{0, 1}));
}

TEST_F(ReaderJobTest, ChoiceThatWasNotOfferedIsRefusedBeforeTheImageBegins) {
  FakeReceiver receiver;
  receiver.writeChoice = PixelFormatRGBA;  // the opaque image offered only RGB
  // The receiver's choose call succeeds here, so this code comes from the host's own check of the
  // choice against its offer.
  EXPECT_EQ(DecodeFixture(kPngFormatId, "rgb.png", receiver), hostsim::kHostErrBadArgument);
  EXPECT_EQ(receiver.beginCalls, 0);
}

TEST_F(ReaderJobTest, SourceNeverOpenedOrWrongReceiverIdAnswersAnError) {
  static const Guid kOtherId = {1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
  FakeReceiver receiver;
  DecodeSetup unopened{kPngFormatId, Fixture("rgb.png")};
  unopened.openSource = false;
  EXPECT_EQ(RunDecode(unopened, receiver), hostsim::kHostErrSourceNotOpen);
  DecodeSetup otherId{kPngFormatId, Fixture("rgb.png")};
  otherId.receiverId = &kOtherId;
  EXPECT_EQ(RunDecode(otherId, receiver), hostsim::kHostErrBadArgument);
  // Both runs share this receiver, so a single zero covers the unopened source and the wrong id
  // alike.
  EXPECT_EQ(receiver.chooseCalls, 0);
}

// ---- An image with alpha taken as RGB: the decoders write the three channels themselves, and
// they must be the very bytes the RGBA rows have before their alpha.

void PutChunk(std::string* file, const char* type, const std::string& data) {
  // PNG integers are big-endian: a size of 13 is written as the bytes 0, 0, 0, 13.
  auto put32 = [file](uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) file->push_back(static_cast<char>(value >> shift));
  };
  put32(static_cast<uint32_t>(data.size()));
  // The chunk's length counts the data alone, but its CRC covers the type and the data, so those
  // two are joined first.
  const std::string typed = std::string(type, 4) + data;
  file->append(typed);
  put32(static_cast<uint32_t>(
      crc32(0, reinterpret_cast<const Bytef*>(typed.data()), static_cast<uInt>(typed.size()))));
}

// A 7 x 5 PNG of the colour type and depth, its samples varied in every byte, with `trns` as its
// tRNS chunk when given and a palette of 256 colours for the indexed type.
std::string MakePng(uint8_t colourType, uint8_t bitDepth, const std::string& trns) {
  const int width = 7;
  const int height = 5;
  // Samples per pixel, indexed by PNG colour type: grey 1, RGB 3, indexed 1, grey with alpha 2,
  // RGBA 4. Types 1 and 5 do not exist, hence their zeros.
  static const int kSamples[7] = {1, 0, 3, 1, 2, 0, 4};
  // Exact only for depths of 8 and 16. RGBA of 16 bits gives 4 * 16 / 8 = 8 bytes a pixel, so 56
  // bytes a row; a depth of 1 with one sample would round down to 0.
  const int bytesPerPixel = kSamples[colourType] * bitDepth / 8;
  std::string raw;
  for (int y = 0; y < height; ++y) {
    // Each PNG scanline starts with a filter byte; 0 means unfiltered, so the samples below are
    // the pixel values themselves.
    raw.push_back(0);
    // Values wrap modulo 256. Row 0 starts 0, 53, 106, and row 1 starts at 29; the tRNS colour
    // used with the RGB case depends on that first triple.
    for (int i = 0; i < width * bytesPerPixel; ++i) raw.push_back(static_cast<char>(i * 53 + y * 29));
  }
  // The buffer starts at zlib's worst-case size; compress2 then overwrites packedSize with the
  // real length, and the resize cuts off the unused tail.
  uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
  std::string packed(packedSize, '\0');
  compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
            reinterpret_cast<const Bytef*>(raw.data()), static_cast<uLong>(raw.size()), 9);
  packed.resize(packedSize);
  std::string file = "\x89PNG\r\n\x1a\n";
  // Width and height are four-byte big-endian fields of which only the last byte is filled, so
  // both must stay small. The three final zeros select deflate, the standard filters and no
  // interlacing.
  const char header[13] = {0, 0, 0, width, 0, 0, 0, height, static_cast<char>(bitDepth),
                           static_cast<char>(colourType), 0, 0, 0};
  PutChunk(&file, "IHDR", std::string(header, 13));
  // PNG requires the palette before tRNS and both before IDAT. With 256 entries, every sample byte
  // is a valid index.
  if (colourType == 3) {
    std::string palette;
    for (int i = 0; i < 256 * 3; ++i) palette.push_back(static_cast<char>(i * 7));
    PutChunk(&file, "PLTE", palette);
  }
  if (!trns.empty()) PutChunk(&file, "tRNS", trns);
  PutChunk(&file, "IDAT", packed);
  PutChunk(&file, "IEND", "");
  return file;
}

TEST_F(ReaderJobTest, ImageWithAlphaTakenAsRgbGetsItsRgbaRowsWithoutTheAlpha) {
  lmtest::PageFolder folder;
  struct Case {
    const char* name;
    uint16_t reader;
    std::string path;
  };
  // The tRNS strings are built with explicit lengths because they contain zero bytes. For RGB the
  // chunk is one colour of three 16-bit samples; for indexed images it is one alpha per palette
  // entry, so the first pixel, index 0, becomes fully transparent.
  const std::vector<Case> cases = {
      {"rgba.png", kPngFormatId, Fixture("rgba.png")},
      {"grey with alpha", kPngFormatId,
       folder.WriteText("grey-alpha.png", MakePng(4, 8, ""))},
      {"RGBA of 16 bits", kPngFormatId, folder.WriteText("rgba16.png", MakePng(6, 16, ""))},
      // The colour 0x00 0x35 0x6a is the first pixel's.
      {"RGB with a tRNS colour", kPngFormatId,
       folder.WriteText("trns.png", MakePng(2, 8, std::string("\0\0\0\x35\0\x6a", 6)))},
      {"indexed with tRNS", kPngFormatId,
       folder.WriteText("indexed.png", MakePng(3, 8, std::string("\x00\x80\xff\x10", 4)))},
      {"transparent.gif", hostsim::kGifFormatId, Fixture("transparent.gif")},
      {"frame-outside.gif", hostsim::kGifFormatId, Fixture("frame-outside.gif")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeReceiver rgba;
    ASSERT_EQ(RunDecode(DecodeSetup{c.reader, c.path}, rgba), 0);
    ASSERT_EQ(rgba.description.bytesPerPixel, 4) << "an image with alpha offers RGBA first";
    FakeReceiver rgb;
    rgb.accept = PixelFormatRGB;
    ASSERT_EQ(RunDecode(DecodeSetup{c.reader, c.path}, rgb), 0);
    ASSERT_EQ(rgb.description.bytesPerPixel, 3);
    ASSERT_EQ(rgb.rows.size(), rgba.rows.size());
    // Guards against an empty proof: a fully opaque image would pass the row comparison without
    // showing that alpha was dropped rather than blended into the colours.
    bool someAlphaBelowOpaque = false;
    for (size_t y = 0; y < rgba.rows.size(); ++y) {
      std::vector<uint8_t> withoutAlpha;
      // Keeps the first three bytes of each four-byte pixel. Comparing whole vectors also checks
      // that the RGB row is exactly three bytes a pixel, without padding.
      for (size_t x = 0; x < rgba.rows[y].size(); x += 4) {
        withoutAlpha.insert(withoutAlpha.end(), rgba.rows[y].begin() + x,
                            rgba.rows[y].begin() + x + 3);
        someAlphaBelowOpaque = someAlphaBelowOpaque || rgba.rows[y][x + 3] != 255;
      }
      EXPECT_EQ(rgb.rows[y], withoutAlpha) << "row " << y;
    }
    EXPECT_TRUE(someAlphaBelowOpaque) << "the case shows no alpha";
  }
}

std::vector<uint8_t> FixtureBytes(const std::string& name) {
  std::ifstream in(Fixture(name), std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The media learns an image's size from the reader's last decode, and only from one that
// delivered the whole image: a later decode by the same reader that fails, or that the receiver
// stops, leaves nothing to recall.
TEST_F(ReaderJobTest, OnlyAWholeGoodDecodeLeavesItsSizeForTheMedia) {
  const std::vector<uint8_t> good = FixtureBytes("rgb.png");
  const std::vector<uint8_t> damaged = FixtureBytes("corrupt.png");
  auto recalls = [](const std::vector<uint8_t>& bytes) {
    int32_t width = 0;
    int32_t height = 0;
    const bool known =
        hostsim::RecallDecodedSize(kPngFormatId, bytes.data(), bytes.size(), &width, &height);
    return known ? std::to_string(width) + "x" + std::to_string(height) : std::string("none");
  };
  DecodeSetup setup{kPngFormatId, Fixture("rgb.png")};
  setup.reader = hostsim::MakePngReader();
  FakeReceiver first;
  ASSERT_EQ(RunDecode(setup, first), 0);
  EXPECT_EQ(recalls(good), "5x4");

  // The copy carries the same reader, so the failing decode runs on the one that has just
  // remembered 5x4.
  DecodeSetup broken = setup;
  broken.path = Fixture("corrupt.png");
  FakeReceiver second;
  EXPECT_EQ(RunDecode(broken, second), hostsim::kHostErrCorruptImage);
  EXPECT_EQ(recalls(good), "none");
  EXPECT_EQ(recalls(damaged), "none");

  // Puts a size back in memory first; otherwise the last check would pass merely because the
  // corrupt file had already cleared it.
  ASSERT_EQ(RunDecode(setup, first), 0);
  FakeReceiver stopping;
  // Rows 0 and 1 are accepted before the stop, so the size was already known and a partial
  // delivery still must not be remembered.
  stopping.failRow = 2;
  stopping.rowAnswer = kReceiverCode;
  EXPECT_EQ(RunDecode(setup, stopping), kReceiverCode);
  EXPECT_EQ(recalls(good), "none");
}

TEST_F(ReaderJobTest, OpenFileSourceRefusesAMissingFileAndAcceptsBackslashPaths) {
  FakeReceiver receiver;
  EXPECT_EQ(DecodeFixture(kPngFormatId, "no-such.png", receiver), hostsim::kHostErrFileNotFound);
  // The module joins folder and file with a backslash.
  const std::string joined = std::string(LM_FIXTURES) + "\\images\\rgb.png";
  // On POSIX a backslash is an ordinary file name character, so this opens only if the separators
  // are converted.
  EXPECT_EQ(RunDecode(DecodeSetup{kPngFormatId, joined}, receiver), 0);
  EXPECT_EQ(receiver.rows.size(), 4u);
}

TEST_F(ReaderJobTest, FileReplacedByAFifoOrAFolderAfterOpeningIsRefusedWithoutBlocking) {
  namespace fs = std::filesystem;
  static const struct {
    const char* what;
    bool (*replace)(const fs::path& path);
  } kCases[] = {
      {"fifo", [](const fs::path& path) { return ::mkfifo(path.c_str(), 0600) == 0; }},
      {"folder", [](const fs::path& path) { return ::mkdir(path.c_str(), 0700) == 0; }},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    // The process id and the case name keep concurrent runs and the two cases out of each other's
    // folders.
    const fs::path folder = fs::temp_directory_path() /
                            ("reader-job-" + std::to_string(::getpid()) + "-" + c.what);
    fs::create_directories(folder);
    const fs::path image = folder / "image.png";
    fs::copy_file(Fixture("rgb.png"), image, fs::copy_options::overwrite_existing);
    bool replaced = false;
    FakeReceiver receiver;
    // The callback swaps the file between opening the source and decoding. The original is removed
    // first because mkfifo and mkdir fail on an existing path. A plain open of a FIFO for reading
    // would wait for a writer, hanging the test.
    EXPECT_EQ(RunDecode(DecodeSetup{kPngFormatId, image.string()}, receiver,
                        [&] { replaced = fs::remove(image) && c.replace(image); }),
              hostsim::kHostErrFileNotFound);
    // Without this, a swap that failed halfway and left no file could be mistaken for a refused
    // FIFO or folder.
    EXPECT_TRUE(replaced);
    EXPECT_EQ(receiver.chooseCalls, 0);
    fs::remove_all(folder);
  }
}

TEST_F(ReaderJobTest, InjectedFaultsAnswerTheirCodeWithoutTouchingTheReceiver) {
  static const char* kOperations[] = {"DataSourceFactory.NewDataSource",
                                      "DataSourceFactory.OpenFileSource",
                                      "ImageReader.OpenReaderJob", "ReaderJob.DecodeInto"};
  for (const char* operation : kOperations) {
    SCOPED_TRACE(operation);
    // Drops the previous pass's fault, so that the code seen below can come only from the
    // operation named in this pass.
    hostsim::Faults::Clear();
    hostsim::Faults::FailOperation(operation, Code(0x80049999u));
    FakeReceiver receiver;
    EXPECT_EQ(DecodeFixture(kPngFormatId, "rgb.png", receiver), Code(0x80049999u));
    EXPECT_EQ(receiver.chooseCalls, 0);
  }
}

}  // namespace
