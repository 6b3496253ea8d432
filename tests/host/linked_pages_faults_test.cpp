// Every host call of a two-page linked import, made to fail once: the run answers what the failure
// means, as the one-page import does, and nothing is left held whatever happens. The second page
// shares the first page's button, so the sweep goes through a shared group, a go-to member per
// page and the second page's own opening.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "host/result_codes.h"
#include "hostsim/session/import_session.h"
#include "support/page_fixture.h"
#include "winapi/control.h"

#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace {

constexpr ResultCode kInjected = Code(0x8004DEADu);

const std::set<std::string> kEndsWithHostCode = {
    "HostCallback.GetService",        "HostApplication.GetActiveMovie",
    "AssetCallback.Lookup",           "HostCallback.CreateObject",
    "Instance.Lookup",                "DataSourceFactory.NewDataSource",
    "DataSourceFactory.OpenFileSource", "ImageReader.OpenReaderJob",
    "MediaUtilities.MediaFromFileData", "CastMember.AttachMedia",
};
// An image, or the second page, that cannot be had: skipped, and the author told.
const std::set<std::string> kSkipsAFile = {
    "FormatRegistry.IdentifyFile", "FileAccessor.SetFilePath", "FileAccessor.GetFileSize",
    "FileAccessor.NewReadStream",  "ReadStream.OpenStream",    "ReadStream.ReadBytes",
    "ReadStream.CloseStream",
};
const std::set<std::string> kGivesBack = {"ValueUtilities.DropValue", "HandleAllocator.HandleUnlock",
                                          "HandleAllocator.HandleFree", "HostAllocator.FreeBlock"};

class LinkedPagesFaultsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string button = folder.AddImage("rgba.png", "button.png");
    const std::string over = folder.AddImage("plain.gif", "over.gif");
    const std::string photo = folder.AddImage("photo.jpg", "photo.jpg");
    page = Write("a.html", "b.html", button, over, "");
    Write("b.html", "a.html", button, over, photo);
  }

  std::string Write(const std::string& name, const std::string& link, const std::string& button,
                    const std::string& over, const std::string& extra) {
    std::string html =
        "<html><body>\n<div style=\"position:absolute; left:10px; top:10px\">\n"
        "<!-- norvo: rollover=1 navbutton=0 swap=0 -->\n<a href=\"" + link + "\"><img src=\"" +
        button + "\"></a>\n</div>\n"
        "<div style=\"position:absolute; left:10px; top:10px; visibility:invisible\">\n<img src=\"" +
        over + "\">\n</div>\n";
    if (!extra.empty()) {
      html += "<div style=\"position:absolute; left:40px; top:30px\"><img src=\"" + extra +
              "\"></div>\n";
    }
    return folder.WriteText(name, html + "</body></html>\n");
  }

  hostsim::ImportOutcome Run(int64_t failCall) {
    WinapiReset();
    hostsim::StandardHost standard;
    hostsim::ImportRequest request{.modulePath = LM_MODULE_PATH, .page = page,
                                   .failCall = failCall, .faultCode = kInjected};
    request.linkedPages = true;
    request.recordTrace = true;
    hostsim::ImportOutcome outcome = hostsim::RunImportSession(standard, request);
    members = standard.movie().EnsureCastLib(1).members.size();
    frames = standard.movie().LastFrame();
    EXPECT_EQ(standard.loader().Unload(), kOk);
    return outcome;
  }

  lmtest::PageFolder folder;
  std::string page;
  size_t members = 0;
  int32_t frames = 0;
};

TEST_F(LinkedPagesFaultsTest, EachHostCallFailingOnceIsHandled) {
  const hostsim::ImportOutcome clean = Run(0);
  ASSERT_EQ(clean.result, kOk);
  ASSERT_THAT(clean.messages, ::testing::IsEmpty());
  // Three bitmaps (the button and its over image shared), the hold and rollover behaviours, and
  // one go-to member per page.
  ASSERT_EQ(members, 7u);
  ASSERT_EQ(frames, 10);

  std::set<std::string> seen;
  int handleNews = 0;
  for (int64_t n = 1; n <= clean.hostCalls; ++n) {
    const std::string operation = clean.trace[n - 1];
    SCOPED_TRACE("call " + std::to_string(n) + ": " + operation);
    seen.insert(operation);
    const hostsim::ImportOutcome outcome = Run(n);
    ASSERT_TRUE(outcome.result.has_value()) << outcome.error;
    ASSERT_THAT(outcome.injected, ::testing::ElementsAre(operation));
    if (kGivesBack.count(operation) == 0) {
      EXPECT_TRUE(outcome.ledger.Clean()) << ::testing::PrintToString(outcome.holders);
      EXPECT_EQ(outcome.ledger.globalBlocks, 0);
    }
    EXPECT_THAT(outcome.problems, ::testing::IsEmpty());

    if (operation == "HandleAllocator.HandleNew" && ++handleNews == 1) {
      // The first page's own block: without it the page reads as empty.
      EXPECT_EQ(*outcome.result, ErrImportFailed);
    } else if (kEndsWithHostCode.count(operation) != 0) {
      EXPECT_EQ(*outcome.result, kInjected);
    } else if (kSkipsAFile.count(operation) != 0) {
      EXPECT_EQ(*outcome.result, kOk);
      EXPECT_LT(members, 7u) << "an image or the second page is missing";
      ASSERT_EQ(outcome.messages.size(), 1u);
      EXPECT_THAT(outcome.messages[0],
                  ::testing::AnyOf("Some images referenced in the HTML could not be found.",
                                   "Some pages linked from the HTML could not be read."));
    } else if (operation == "HandleAllocator.HandleNew" ||
               operation == "HostAllocator.AllocBlock") {
      // Memory for an image, or the second page's block (read as an empty page).
      EXPECT_THAT(*outcome.result, ::testing::AnyOf(ErrOutOfMemory, kOk));
    }
  }
  // The second page was opened by the host's file checks and its shared group met.
  for (const char* expected : {"FileAccessor.GetFileSize", "ReaderJob.DecodeInto",
                               "ScoreAccess.StoreFrame", "Movie.CallHandler"}) {
    EXPECT_EQ(seen.count(expected), 1u) << expected;
  }
}

}  // namespace
