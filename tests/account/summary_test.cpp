// The summary's content from the library: what it says of images the host never saw, told by the
// module's message as the import's list of messages identifies it.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "import/import_messages.h"
#include "account/summary.h"

namespace {

// Prints the summary of a new movie for a chosen list of messages and skipped images, and looks
// for this phrase in it. The phrase is expected only when the module's missing-images message is
// there in full and no image refused by the host already accounts for it.
constexpr const char* kBeforeTheHost = "images skipped before the host was asked";

std::string Summary(const std::vector<std::string>& messages, std::vector<SkippedImage> skipped) {
  const hostsim::MovieModel movie;
  const std::set<MemberKey> before;
  hostsim::RunRecord run;
  run.result = kOk;
  run.messages = messages;
  SummaryFacts facts{movie, before, run, std::move(skipped), {}, false, false, false,
                     {},    {},     {},  {},  {}, {}};
  std::ostringstream out;
  PrintSummary(out, facts);
  return out.str();
}

TEST(SummaryOfSkippedImages, ImagesTheHostNeverSawAreToldByTheModulesMessage) {
  const std::string missing = import_messages::Text(import_messages::kMissingImages);
  // The last field tells the two images apart: with true the host refused the image, which
  // explains the message, while an image that decoded but got no member leaves it unexplained.
  const SkippedImage refused{"\"images/gone.png\"", "no such file", true};
  const SkippedImage undecided{"\"images/a.png\"", "decodes, but no member", false};
  const struct {
    const char* what;
    std::vector<std::string> messages;
    std::vector<SkippedImage> skipped;
    bool said;
  } kCases[] = {
      {"the message, the host saw nothing fail", {missing}, {}, true},
      {"the message, the host saw an image decode", {missing}, {undecided}, true},
      {"the message, the host refused an image", {missing}, {refused}, false},
      {"no message", {}, {}, false},
      {"another message of the module", {import_messages::Text(import_messages::kNoImages)}, {},
       false},
      {"a text that only begins like it", {missing + " And more."}, {}, false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    const std::string summary = Summary(c.messages, c.skipped);
    EXPECT_EQ(summary.find(kBeforeTheHost) != std::string::npos, c.said) << summary;
  }
}

}  // namespace
