// The order in which the import run gives back what it holds: one order when the run reaches its
// end, another when a failure ends it early. The stand-in traces every release among the host
// calls, so the test reads the order as the host saw it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/result_codes.h"
#include "hostsim/session/import_session.h"
#include "support/module_fixture.h"
#include "support/page_fixture.h"
#include "winapi/control.h"

#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace {

using ::testing::ElementsAreArray;

class ImportReleaseOrderTest : public lmtest::ModuleFixture {
 protected:
  void SetUp() override {
    WinapiReset();
    lmtest::ModuleFixture::SetUp();
    page = folder.WritePage({{folder.AddImage("rgb.png", "a.png")},
                             {folder.AddImage("photo.jpg", "b.jpg")}});
  }

  // The releases and frees of the run from its last call of `after` on.
  std::vector<std::string> GivingBack(hostsim::ImportRequest request, const std::string& after) {
    request.modulePath = LM_MODULE_PATH;
    request.page = page;
    request.recordEvents = true;
    const hostsim::ImportOutcome outcome = hostsim::RunImportSession(standard(), request);
    EXPECT_TRUE(outcome.result.has_value()) << outcome.error;
    EXPECT_TRUE(outcome.ledger.Clean()) << ::testing::PrintToString(outcome.holders);
    size_t from = 0;
    for (size_t i = 0; i < outcome.events.size(); ++i) {
      if (outcome.events[i] == after) from = i + 1;
    }
    std::vector<std::string> given;
    for (size_t i = from; i < outcome.events.size(); ++i) {
      const std::string& event = outcome.events[i];
      if (event.ends_with(".Release") || event == "HandleAllocator.HandleFree" ||
          event == "HandleAllocator.HandleUnlock") {
        given.push_back(event);
      }
    }
    return given;
  }

  lmtest::PageFolder folder;
  std::string page;
};

// The page file is closed before layout and score writing; after them the movie and the host
// application go, then the document (its text freed, its allocator released), then the rest.
TEST_F(ImportReleaseOrderTest, AtTheEndTheMovieAndApplicationGoBeforeTheDocument) {
  EXPECT_THAT(GivingBack({}, "Movie.SetMovieProp"),
              ElementsAreArray({"Movie.Release", "HostApplication.Release",
                                "HandleAllocator.HandleFree", "HandleAllocator.Release",
                                "FileAccessor.Release", "PathObject.Release",
                                "CastLibrary.Release"}));
}

// An early end gives back the document first, then the image in hand (its bytes, or its read
// stream when the bytes could not be had), the file accessor, the path object, the movie, the host
// application and the cast library.
TEST_F(ImportReleaseOrderTest, AnEarlyEndGivesBackTheDocumentFirstAndTheCastLibraryLast) {
  EXPECT_THAT(GivingBack({.failOperation = "MediaUtilities.MediaFromFileData"},
                         "MediaUtilities.MediaFromFileData"),
              ElementsAreArray({"CastMember.Release",  // the member in hand, as its call ends
                                "HandleAllocator.HandleFree", "HandleAllocator.Release",
                                "HandleAllocator.HandleFree",  // the image's bytes
                                "FileAccessor.Release", "PathObject.Release", "Movie.Release",
                                "HostApplication.Release", "CastLibrary.Release"}));

  // No handle for the first image's bytes: its read stream is still held.
  hostsim::ImportRequest clean{.modulePath = LM_MODULE_PATH, .page = page};
  clean.recordTrace = true;
  const auto calls = hostsim::RunImportSession(standard(), clean).trace;
  int64_t secondHandleNew = 0;
  for (size_t i = 0, seen = 0; i < calls.size() && secondHandleNew == 0; ++i) {
    if (calls[i] == "HandleAllocator.HandleNew" && ++seen == 2) secondHandleNew = i + 1;
  }
  ASSERT_GT(secondHandleNew, 0);
  EXPECT_THAT(GivingBack({.failCall = secondHandleNew}, "HandleAllocator.HandleNew"),
              ElementsAreArray({"HandleAllocator.HandleFree", "HandleAllocator.Release",
                                "ReadStream.Release", "FileAccessor.Release",
                                "PathObject.Release", "Movie.Release",
                                "HostApplication.Release", "CastLibrary.Release"}));
}

}  // namespace
