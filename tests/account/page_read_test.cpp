// The tool's own read of the page, which tells the summary whether the page can be read to its
// end: the module takes a read that fails part way for the page's end and says nothing of it.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <sstream>
#include <string>

#include "hostsim/movie/movie_model.h"
#include "account/page_read.h"
#include "account/summary.h"
#include "support/page_document.h"

namespace {

// A page longer than the read's buffer, so that a failure can come after whole steps.
std::string LongPage() {
  std::string page;
  while (page.size() < 200 * 1024) page += "<div><img src=\"a.png\"></div>\n";
  return page;
}

TEST(PageRead, TellsAReadThatFailedFromThePageEnd) {
  const std::string page = LongPage();
  const struct {
    const char* name;
    size_t failAfter;
    bool failed;
  } kCases[] = {
      {"read whole", page.size(), false},
      {"the first read fails", 0, true},
      {"a read fails after whole steps", 128 * 1024, true},
      {"a read fails inside a step", 100 * 1024 + 17, true},
      {"only the last byte is lost", page.size() - 1, true},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    std::FILE* stream = OpenFailingStream(page, c.failAfter);
    ASSERT_NE(stream, nullptr);
    const PageRead read = ReadToEnd(stream);
    std::fclose(stream);
    EXPECT_EQ(read.failed, c.failed);
    EXPECT_EQ(read.delivered, c.failAfter);
    const std::string line = PageReadLine(read);
    if (c.failed) {
      EXPECT_NE(read.error, "");
      EXPECT_NE(line.find("not read to its end"), std::string::npos) << line;
      EXPECT_NE(line.find("after " + std::to_string(c.failAfter) + " bytes"), std::string::npos)
          << line;
    } else {
      EXPECT_EQ(line, "");
    }
  }
}

TEST(PageRead, APageThatCannotBeOpenedIsNotReadToItsEnd) {
  const PageRead read = ReadPageToEnd("/nonexistent-folder-of-lumora-tests/page.html");
  EXPECT_TRUE(read.failed);
  EXPECT_EQ(read.delivered, 0u);
  EXPECT_NE(PageReadLine(read), "");
}

// The summary carries the line where the run's other lines are, and only when the read failed.
TEST(PageRead, TheSummarySaysThePageWasNotReadToItsEnd) {
  const hostsim::MovieModel movie;
  const std::set<MemberKey> before;
  const hostsim::RunRecord run;
  for (const bool failed : {false, true}) {
    SCOPED_TRACE(failed ? "failed" : "read whole");
    SummaryFacts facts{movie, before, run, {}, {}, false, false, false, {}, {}, {}, {}, {}, {}};
    facts.pageRead.failed = failed;
    facts.pageRead.delivered = 4096;
    facts.pageRead.error = "Input/output error";
    std::ostringstream out;
    PrintSummary(out, facts);
    const std::string summary = out.str();
    const bool said = summary.find("page: not read to its end") != std::string::npos;
    EXPECT_EQ(said, failed) << summary;
    if (failed) {
      EXPECT_NE(summary.find("after 4096 bytes (Input/output error)"), std::string::npos)
          << summary;
      EXPECT_LT(summary.find("page: not read"), summary.find("result: "));
    }
  }
}

}  // namespace
