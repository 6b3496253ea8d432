// A reader job's protocol with the receiver, whatever the format: a receiver's refusal ends the
// decode with the receiver's own code and no later call; a job over a source that was never
// opened, or handed something other than a pixel receiver, answers an error; a file that stopped
// being a regular file since its source was opened is refused without blocking; the fault gates.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "hostsim/imaging/decoders.h"
#include "hostsim/core/faults.h"
#include "hostsim/files/files.h"
#include "hostsim/imaging/formats.h"
#include "hostsim/core/ledger.h"
#include "image_fixtures.h"

namespace {

using namespace imaging_test;
using hostsim::kPngFormatId;

constexpr ResultCode kReceiverCode = Code(0x80040001u);

class ReaderJobTest : public ::testing::Test {
 protected:
  void SetUp() override { hostsim::Faults::Clear(); }
  void TearDown() override {
    hostsim::Faults::Clear();
    EXPECT_EQ(hostsim::Ledger::Snapshot().references, 0);
  }
};

TEST_F(ReaderJobTest, ReceiverThatRefusesEveryFormatEndsTheDecodeWithItsCode) {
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
  receiver.failRow = 1;
  receiver.rowAnswer = kReceiverCode;
  EXPECT_EQ(DecodeFixture(kPngFormatId, "rgb.png", receiver), kReceiverCode);
  EXPECT_EQ(receiver.rowNumbers, (std::vector<int32_t>{0, 1}));
}

TEST_F(ReaderJobTest, ChoiceThatWasNotOfferedIsRefusedBeforeTheImageBegins) {
  FakeReceiver receiver;
  receiver.writeChoice = PixelFormatRGBA;  // the opaque image offered only RGB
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
  EXPECT_EQ(receiver.chooseCalls, 0);
}

TEST_F(ReaderJobTest, OpenFileSourceRefusesAMissingFileAndAcceptsBackslashPaths) {
  FakeReceiver receiver;
  EXPECT_EQ(DecodeFixture(kPngFormatId, "no-such.png", receiver), hostsim::kHostErrFileNotFound);
  // The module joins folder and file with a backslash.
  const std::string joined = std::string(LM_FIXTURES) + "\\images\\rgb.png";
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
    const fs::path folder = fs::temp_directory_path() /
                            ("reader-job-" + std::to_string(::getpid()) + "-" + c.what);
    fs::create_directories(folder);
    const fs::path image = folder / "image.png";
    fs::copy_file(Fixture("rgb.png"), image, fs::copy_options::overwrite_existing);
    bool replaced = false;
    FakeReceiver receiver;
    EXPECT_EQ(RunDecode(DecodeSetup{kPngFormatId, image.string()}, receiver,
                        [&] { replaced = fs::remove(image) && c.replace(image); }),
              hostsim::kHostErrFileNotFound);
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
    hostsim::Faults::Clear();
    hostsim::Faults::FailOperation(operation, Code(0x80049999u));
    FakeReceiver receiver;
    EXPECT_EQ(DecodeFixture(kPngFormatId, "rgb.png", receiver), Code(0x80049999u));
    EXPECT_EQ(receiver.chooseCalls, 0);
  }
}

}  // namespace
