// The sample site through the command lines: lumora-import --linked-pages gives the movie document
// the fixture pins (members, frames per page, behaviours and their texts), --no-linked-pages the
// sample's first page alone, and lumora-play over the saved site follows the About button to the
// About page's frames, as the README's session shows.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/tool_run.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Runs the two built command-line tools as separate processes and judges them by exit status,
// printed text, JSON and the files they write. Every test works in a scratch folder that the
// fixture makes before it and removes after it, so a movie saved by the import can be handed to
// the player within one test. Some tests read the sample site and rely on its fixed numbering of
// pages, frames and members; others write small sites of their own to reach refused links and the
// page limit. One test compares against a stored fixture, which it can also rewrite.
const std::string kSitePage = std::string(LM_EXAMPLES) + "/navsite/index.html";

class LinkedPagesCliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test's name and the process id make the folder's name, so tests running at the same time
    // in different processes do not delete each other's files.
    dir = fs::path(testing::TempDir()) /
          ("linked_cli_" +
           std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
           std::to_string(::getpid()));
    // Process ids are reused, so a folder left by an interrupted run could bear this name;
    // clearing it first keeps old files out of the test.
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  // Checks nothing itself: each caller tests the exit status, because some runs are meant to end
  // with 3. The error text goes to a file inside the scratch folder and so is removed with it.
  lmtest::ToolRun Import(const std::vector<std::string>& args) {
    return lmtest::RunTool(LM_TOOL_PATH, args, dir / "stderr.txt");
  }
  lmtest::ToolRun Play(const std::vector<std::string>& args) {
    return lmtest::RunTool(LM_PLAY_TOOL_PATH, args, dir / "stderr.txt");
  }
  fs::path dir;
};

TEST_F(LinkedPagesCliTest, TheSampleSiteGivesTheExpectedMovieDocument) {
  const lmtest::ToolRun run = Import({kSitePage, "--linked-pages", "--json", "--no-prefs"});
  ASSERT_EQ(run.exit, 0) << run.err;
  // The last argument turns exceptions off: malformed output gives a discarded value, which the
  // next line reports together with the raw text.
  json doc = json::parse(run.out, nullptr, false);
  ASSERT_FALSE(doc.is_discarded()) << run.out;
  // Media paths start with the place of the source tree, which differs between machines. The loop
  // below puts a fixed marker there, so that with a source of /w/src the file /w/src/a.png is
  // compared as <source>/a.png.
  const std::string source = fs::path(LM_SOURCE_DIR).lexically_normal().string();
  for (json& lib : doc["castLibs"]) {
    for (json& member : lib["members"]) {
      if (!member.contains("mediaFile")) continue;
      std::string file = member["mediaFile"];
      // Searching backwards from position 0 can match only at the start, so this is a prefix test.
      // It must hold before the substr below cuts off that many characters.
      ASSERT_EQ(file.rfind(source, 0), 0u) << file;
      member["mediaFile"] = "<source>" + file.substr(source.size());
    }
  }
  const fs::path expectedPath = fs::path(LM_FIXTURES) / "navsite_movie.json";
  // Runs after the paths are replaced, so no machine's own path gets into the fixture. The stream
  // is a temporary that closes at the end of its statement, so the read below sees the whole file.
  // In such a run the document is compared with what it has just written, so the comparison shows
  // no regression.
  if (std::getenv("LM_UPDATE_FIXTURES") != nullptr) {
    std::ofstream(expectedPath) << doc.dump(2) << "\n";
  }
  const json expected = json::parse(lmtest::ReadAll(expectedPath), nullptr, false);
  ASSERT_FALSE(expected.is_discarded()) << expectedPath;
  // Key by key first, so a difference names where it is; rerun with LM_UPDATE_FIXTURES=1 after
  // checking that a change of the document is intended.
  for (const auto& [key, value] : expected.items()) {
    EXPECT_EQ(doc[key], value) << "document key \"" << key << "\" differs";
  }
  // The loop walks only the fixture's keys; this comparison also catches a key that the document
  // has and the fixture lacks.
  EXPECT_EQ(doc, expected);
  // Stated apart from the fixture, so that rewriting the fixture cannot make a leftover reference
  // count as expected.
  EXPECT_EQ(doc["ledger"]["references"], 0);
}

TEST_F(LinkedPagesCliTest, WithoutTheOptionTheFirstPageIsImportedAlone) {
  // The two argument lists differ only in the explicit --no-linked-pages, so the default and the
  // spelled-out refusal are held to the same result.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{kSitePage, "--json", "--no-prefs"},
        std::vector<std::string>{kSitePage, "--no-linked-pages", "--json", "--no-prefs"}}) {
    const lmtest::ToolRun run = Import(args);
    ASSERT_EQ(run.exit, 0) << run.err;
    const json doc = json::parse(run.out, nullptr, false);
    ASSERT_FALSE(doc.is_discarded());
    std::vector<std::string> names;
    for (const json& member : doc["castLibs"][0]["members"]) names.push_back(member["name"]);
    EXPECT_THAT(names, ::testing::Contains("panel_index.png"));
    EXPECT_THAT(names, ::testing::Not(::testing::Contains("panel_about.png")));
    // Go-to behaviours are named with this prefix; none may exist when no link is followed.
    for (const std::string& name : names) EXPECT_EQ(name.rfind("LM Go to ", 0), std::string::npos);
  }
}

// The README's session: click About on the first page, and the playhead holds on the About
// page's frames, whose panel is About's (member 15); Home then leads back to the first page.
TEST_F(LinkedPagesCliTest, ClickingAboutInThePlayerHoldsOnTheAboutPage) {
  const fs::path movie = dir / "site.json";
  ASSERT_EQ(Import({kSitePage, "--linked-pages", "--no-prefs", "--save", movie.string()}).exit, 0);
  // The 16 events give 17 steps, because the starting state is reported before the first event.
  // Mouse events advance the playhead as well, which is why frames 2 and 3 pass before the first
  // click is complete.
  const lmtest::ToolRun run =
      Play({movie.string(), "--json", "--events",
            "move 404,40; down; up; frame; frame; frame; frame; frame; move 280,40; down; up; "
            "frame; frame; frame; frame; frame"});
  ASSERT_EQ(run.exit, 0) << run.err;
  const json doc = json::parse(run.out, nullptr, false);
  ASSERT_FALSE(doc.is_discarded()) << run.out;
  EXPECT_EQ(doc["errors"], json::array());
  std::vector<int> frames;
  std::vector<int> panels;
  for (const json& step : doc["steps"]) {
    frames.push_back(step["frame"]);
    for (const json& sprite : step["sprites"]) {
      // Channel 6 holds the page's own panel, while channels 1 to 5 hold the logo and buttons
      // common to all pages, so this sprite tells which page is showing.
      if (sprite["channel"] == 6) panels.push_back(sprite["member"]["member"]);
    }
  }
  // Start, move and down give 1, 2, 3; the release jumps to 6, and five frames run 7, 8, 9, 10,
  // 10. The next move and down stay on 10, the release jumps to 1, and five frames end 4, 5, 5,
  // held on the first page's last frame.
  EXPECT_THAT(frames, ::testing::ElementsAre(1, 2, 3, 6, 7, 8, 9, 10, 10, 10, 10, 1, 2, 3, 4, 5,
                                             5));
  EXPECT_THAT(panels, ::testing::ElementsAre(14, 14, 14, 15, 15, 15, 15, 15, 15, 15, 15, 14, 14,
                                             14, 14, 14, 14));
}

// The five shared members are the logo and the four buttons' normal images; rollover images have
// no sprite of their own and are not counted. Four buttons on each of four pages make 16 links.
// Layer numbers are not channels: About is layer 5 on the first page but stands in channel 3.
TEST_F(LinkedPagesCliTest, TheSummaryListsThePagesTheSharedMembersAndEveryLink) {
  const lmtest::ToolRun run = Import({kSitePage, "--linked-pages", "--no-prefs"});
  ASSERT_EQ(run.exit, 0) << run.err;
  for (const char* line :
       {"pages: 4 read of 4 linked\n", "  page 1 index.html: frames 1 to 5\n",
        "  page 2 about.html: frames 6 to 10\n", "  page 3 news.html: frames 11 to 15\n",
        "  page 4 contact.html: frames 16 to 20\n",
        "members whose sprites stand on more than one page: 5\n",
        "  member 1 \"logo.png\" on 4 pages\n", "  member 12 \"nav_contact.gif\" on 4 pages\n",
        "links: 16\n", "  index.html layer 5 \"about.html\": page 2 about.html, frames 6 to 10\n",
        "  contact.html layer 2 \"index.html\": page 1 index.html, frames 1 to 5\n"}) {
    EXPECT_NE(run.out.find(line), std::string::npos) << line << "\n" << run.out;
  }
  const size_t shared = run.out.find("members whose sprites stand on more than one page");
  const size_t links = run.out.find("links: 16");
  // A missing first heading is npos and fails here too, and the order keeps the subtraction below
  // from wrapping round.
  ASSERT_LT(shared, links);
  EXPECT_EQ(run.out.substr(shared, links - shared).find("panel_"), std::string::npos)
      << "a page's own panel stands on that page only";
}

TEST_F(LinkedPagesCliTest, TheSummarySaysWhyALinkLeadsNowhere) {
  fs::create_directories(dir / "site/images");
  fs::copy_file(std::string(LM_FIXTURES) + "/images/rgb.png", dir / "site/images/a.png");
  // The order fixes the layer numbers expected below, 1 to 4. Only gone.html passes the checks on
  // the link's form, so it alone joins the first page in the count of 2 linked pages; the other
  // three are refused without counting as pages.
  const std::string layers[] = {"mailto:a@example.com", "../up.html", "gone.html", "b.html?x=1"};
  std::string html = "<html><body>\n";
  int top = 0;
  for (const std::string& href : layers) {
    html += "<div style=\"position:absolute; left:0px; top:" + std::to_string(top) +
            "px\"><a href=\"" + href + "\"><img src=\"images/a.png\"></a></div>\n";
    top += 10;
  }
  // The temporary stream closes at the end of this statement, so the page is complete on disk
  // before the tool reads it.
  std::ofstream(dir / "site/index.html") << html << "</body></html>\n";
  const lmtest::ToolRun run =
      Import({(dir / "site/index.html").string(), "--linked-pages", "--no-prefs"});
  ASSERT_EQ(run.exit, 0) << run.err;
  for (const char* line :
       {"pages: 1 read of 2 linked\n", "  page 2 gone.html: could not be read\n",
        "  index.html layer 1 \"mailto:a@example.com\": not followed: the link has a scheme\n",
        "  index.html layer 2 \"../up.html\": not followed: the link lies outside the page's "
        "folder\n",
        "  index.html layer 3 \"gone.html\": not followed: gone.html could not be read\n",
        "  index.html layer 4 \"b.html?x=1\": not followed: the link has a query\n",
        "message: Some pages linked from the HTML could not be read.\n"}) {
    EXPECT_NE(run.out.find(line), std::string::npos) << line << "\n" << run.out;
  }
}

// --check with linked pages: every page and link accounted for; a link that leads nowhere is a
// note with its reason, a page past the limit a finding (exit status 3).
TEST_F(LinkedPagesCliTest, TheCheckAccountsForEveryPageAndLink) {
  fs::create_directories(dir / "site/images");
  fs::copy_file(std::string(LM_FIXTURES) + "/images/rgb.png", dir / "site/images/a.png");
  // Page i links to page i + 1, and its image sits 10 pixels further right on each page.
  auto write = [&](int i, const std::string& extra) {
    std::ofstream(dir / "site" / ("p" + std::to_string(i) + ".html"))
        << "<html><body>\n<div style=\"position:absolute; left:" << 10 * i
        << "px; top:0px\"><a href=\"p" << i + 1 << ".html\"><img src=\"images/a.png\"></a></div>\n"
        << extra << "</body></html>\n";
  };
  // The script link is the first page's second layer, which is the layer number the note must
  // give.
  write(0, "<div style=\"position:absolute; left:0px; top:50px\"><a href=\"javascript:go()\">"
           "<img src=\"images/a.png\"></a></div>\n");
  // Together with page 0 this makes 21 pages, p0 to p20. The import takes p0 to p19, so the link
  // from p19 meets a page that exists and is refused only for the limit.
  for (int i = 1; i <= 20; ++i) write(i, "");
  const std::string first = (dir / "site/p0.html").string();
  const lmtest::ToolRun text = Import({first, "--check", "--linked-pages"});
  EXPECT_EQ(text.exit, 3) << text.out << text.err;
  EXPECT_NE(text.out.find("pages: 20\n"), std::string::npos) << text.out;
  EXPECT_NE(text.out.find("  Import Linked Pages on (the command line): the page and the pages "
                          "its layers link to, at most 20\n"),
            std::string::npos);
  EXPECT_NE(text.out.find("  p0.html layer 1 \"p1.html\": page 2 p1.html\n"), std::string::npos);
  EXPECT_NE(text.out.find("  p19.html layer 1 \"p20.html\": not followed: past the 20 pages the "
                          "import takes\n"),
            std::string::npos)
      << text.out;

  const lmtest::ToolRun run = Import({first, "--check", "--linked-pages", "--json"});
  EXPECT_EQ(run.exit, 3);
  const json doc = json::parse(run.out, nullptr, false);
  ASSERT_FALSE(doc.is_discarded()) << run.out;
  EXPECT_EQ(doc["pages"].size(), 20u);
  // Twenty links of the chain, from p0 to p19, plus the script link; p20 is not taken, so its own
  // link is not counted.
  EXPECT_EQ(doc["links"].size(), 21u);
  // Stops the test unless there is exactly one finding, since indexing an empty constant array
  // below would be undefined.
  ASSERT_EQ(doc["findings"].size(), 1u);
  EXPECT_EQ(doc["findings"][0]["kind"], "page-past-the-limit");
  // The page's own notes (its two layers share an image) and the one link that leads nowhere.
  std::vector<json> notLinked;
  for (const json& note : doc["notes"]) {
    if (note["kind"] == "link-not-followed") notLinked.push_back(note);
  }
  ASSERT_EQ(notLinked.size(), 1u) << doc["notes"].dump();
  EXPECT_EQ(notLinked[0]["layer"], 2);
  EXPECT_NE(notLinked[0]["text"].get<std::string>().find("the link has a scheme"),
            std::string::npos);

  // Without the option the account is the one page's, as it always was.
  const lmtest::ToolRun plain = Import({first, "--check", "--json"});
  EXPECT_EQ(plain.exit, 0) << plain.out;
  const json one = json::parse(plain.out, nullptr, false);
  EXPECT_FALSE(one.contains("pages"));
  EXPECT_FALSE(one.contains("links"));
}

// The report of a site import: a section per page with its frames, its stage drawn at its first
// frame, and each link leading to its target's section.
TEST_F(LinkedPagesCliTest, TheReportHasASectionPerPage) {
  const fs::path report = dir / "site.html";
  const lmtest::ToolRun run =
      Import({kSitePage, "--linked-pages", "--no-prefs", "--report", report.string()});
  ASSERT_EQ(run.exit, 0) << run.err;
  const std::string html = lmtest::ReadAll(report);
  const char* const names[] = {"index.html", "about.html", "news.html", "contact.html"};
  size_t at = html.find("<h2 id=\"pages\">The pages of the site</h2>");
  ASSERT_NE(at, std::string::npos);
  for (int k = 0; k < 4; ++k) {
    SCOPED_TRACE(names[k]);
    // The closing bracket is left out, so the tag may carry further attributes after the id.
    const std::string open = "<section class=\"page\" id=\"page-" + std::to_string(k + 1) + "\"";
    const size_t begin = html.find(open, at);
    ASSERT_NE(begin, std::string::npos);
    const size_t end = html.find("</section>", begin);
    const std::string section = html.substr(begin, end - begin);
    // Each page takes five frames, so the sections begin at frames 1, 6, 11 and 16.
    const int first = 1 + 5 * k;
    EXPECT_NE(section.find("<h3>Page " + std::to_string(k + 1) + ": " + names[k] + "</h3>"),
              std::string::npos);
    EXPECT_NE(section.find("Frames " + std::to_string(first) + " to " + std::to_string(first + 4)),
              std::string::npos);
    EXPECT_NE(section.find("alt=\"the stage at frame " + std::to_string(first) + "\""),
              std::string::npos);
    // The page's panel outlined on its stage: member 14 + k in channel 6.
    EXPECT_NE(section.find("data-channel=\"6\" data-member=\"" + std::to_string(14 + k) + "\""),
              std::string::npos);
    // Every page carries all four buttons, so each section must also hold a link to itself.
    for (int target = 1; target <= 4; ++target) {
      EXPECT_NE(section.find("<li class=\"link\" data-target=\"" + std::to_string(target) + "\">"),
                std::string::npos);
      EXPECT_NE(section.find("<a href=\"#page-" + std::to_string(target) + "\">"),
                std::string::npos);
    }
    // The next search starts after this section, so the sections must come in page order and none
    // can stand in for another.
    at = end;
  }
}

}  // namespace
