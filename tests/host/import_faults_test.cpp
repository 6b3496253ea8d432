// Every host call an import makes, made to fail once: the import answers what the failure means
// (the host's own code where it ends the run, out of memory for memory, a reported image for a
// failed decode), and whatever happens, nothing is left held and nothing crashes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "host/result_codes.h"
#include "hostsim/session/import_session.h"
#include "support/page_fixture.h"
#include "winapi/control.h"

#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace {

constexpr ResultCode kInjected = Code(0x8004DEADu);

// Operations whose failure ends the run with the host's code.
const std::set<std::string> kEndsWithHostCode = {
    "HostCallback.GetService",        "HostApplication.GetActiveMovie",
    "AssetCallback.Lookup",           "HostCallback.CreateObject",
    "Instance.Lookup",
    "DataSourceFactory.NewDataSource", "DataSourceFactory.OpenFileSource",
    "ImageReader.OpenReaderJob",      "MediaUtilities.MediaFromFileData",
    "CastMember.AttachMedia",
};
// Operations whose failure means the image file cannot be had: that image is skipped and reported
// like one no reader decodes.
const std::set<std::string> kSkipsTheImage = {
    "FormatRegistry.IdentifyFile", "FileAccessor.SetFilePath", "FileAccessor.GetFileSize",
    "FileAccessor.NewReadStream",  "ReadStream.OpenStream",    "ReadStream.ReadBytes",
    "ReadStream.CloseStream",
};
// Operations whose failure means no memory.
const std::set<std::string> kEndsOutOfMemory = {"HandleAllocator.HandleNew",
                                                "HostAllocator.AllocBlock"};
// Operations that give something back to the host. When the host refuses to take it, the thing
// stays with the host's books, which is the host's doing; the run must still go on unharmed.
const std::set<std::string> kGivesBack = {"ValueUtilities.DropValue", "HandleAllocator.HandleUnlock",
                                          "HandleAllocator.HandleFree", "HostAllocator.FreeBlock"};

class ImportFaultsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    page = folder.WritePage({
        {folder.AddImage("rgba.png", "a.png"), 0, 0, false, "rollover=1 navbutton=0 swap=0"},
        {folder.AddImage("plain.gif", "b.gif"), 0, 0, true},
        {folder.AddImage("photo.jpg", "c.jpg"), 40, 10},
    });
  }

  hostsim::ImportOutcome Run(int64_t failCall) {
    WinapiReset();
    hostsim::StandardHost standard;
    hostsim::ImportRequest request{.modulePath = LM_MODULE_PATH, .page = page,
                                   .failCall = failCall, .faultCode = kInjected};
    request.recordTrace = true;
    hostsim::ImportOutcome outcome = hostsim::RunImportSession(standard, request);
    members = standard.movie().EnsureCastLib(1).members.size();
    EXPECT_EQ(standard.loader().Unload(), kOk);
    return outcome;
  }

  lmtest::PageFolder folder;
  std::string page;
  size_t members = 0;
};

TEST_F(ImportFaultsTest, EachHostCallFailingOnceIsHandled) {
  const hostsim::ImportOutcome clean = Run(0);
  ASSERT_EQ(clean.result, kOk);
  ASSERT_EQ(members, 5u) << "three bitmaps and two behaviours";
  ASSERT_GT(clean.hostCalls, 50);

  std::set<std::string> seen;
  int handleNews = 0;
  for (int64_t n = 1; n <= clean.hostCalls; ++n) {
    const std::string operation = clean.trace[n - 1];
    SCOPED_TRACE("call " + std::to_string(n) + ": " + operation);
    seen.insert(operation);
    const hostsim::ImportOutcome outcome = Run(n);
    ASSERT_TRUE(outcome.result.has_value()) << outcome.error;
    ASSERT_THAT(outcome.injected, ::testing::ElementsAre(operation))
        << "the same calls come in the same order";
    if (kGivesBack.count(operation) == 0) {
      EXPECT_TRUE(outcome.ledger.Clean()) << ::testing::PrintToString(outcome.holders);
      EXPECT_EQ(outcome.ledger.globalBlocks, 0);
    }
    EXPECT_THAT(outcome.problems, ::testing::IsEmpty());

    const bool firstHandle = operation == "HandleAllocator.HandleNew" && ++handleNews == 1;
    if (firstHandle) {
      // The page's own block: without it the page reads as empty.
      EXPECT_EQ(*outcome.result, ErrImportFailed);
      EXPECT_THAT(outcome.messages, ::testing::ElementsAre("No images were found in the HTML."));
    } else if (kEndsWithHostCode.count(operation) != 0) {
      EXPECT_EQ(*outcome.result, kInjected);
      EXPECT_THAT(outcome.messages, ::testing::IsEmpty());
    } else if (kSkipsTheImage.count(operation) != 0) {
      EXPECT_EQ(*outcome.result, kOk) << "the other images were imported";
      EXPECT_LT(members, 5u) << "that image's member is missing";
      EXPECT_THAT(outcome.messages, ::testing::ElementsAre(
                                        "Some images referenced in the HTML could not be found."));
    } else if (kEndsOutOfMemory.count(operation) != 0) {
      EXPECT_EQ(*outcome.result, ErrOutOfMemory);
    } else if (operation == "ReaderJob.DecodeInto") {
      // When the attempt that would have succeeded fails, that image is skipped and reported;
      // an attempt that fails anyway (the PNG reader on the GIF) changes nothing.
      EXPECT_EQ(*outcome.result, kOk);
      if (members == 5) {
        EXPECT_THAT(outcome.messages, ::testing::IsEmpty());
      } else {
        EXPECT_LT(members, 5u) << "that image's member is missing";
        EXPECT_THAT(outcome.messages, ::testing::ElementsAre(
                                          "Some images referenced in the HTML could not be found."));
      }
    }
    // Any other failure is one whose result the run does not examine: it goes on, and what
    // follows may fail in turn for want of what the call should have given.
  }
  // The page touched every kind of call the run makes.
  for (const char* expected : {"ReaderJob.DecodeInto", "MediaUtilities.MediaFromFileData",
                               "ScoreAccess.StoreFrame", "Movie.CallHandler"}) {
    EXPECT_EQ(seen.count(expected), 1u) << expected;
  }
}

}  // namespace
