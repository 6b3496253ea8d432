// lumora-import --report: the page stands alone (no script, nothing to fetch, every picture a
// PNG data: URI), names in bytes that are not UTF-8 read as the page's declared charset does,
// every text from the page escaped, a skipped layer marked at its place at the img tag's size,
// and a report that cannot be written fails the run. The browser test (tests/browser) looks at
// the same pages laid out. After an update, the report lists the members updated and the sprites
// drawn elsewhere exactly as the summary does, or the refusal's message; a plain import has no
// such list.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "hostsim/core/text_bytes.h"
#include "support/black_png.h"
#include "support/tool_run.h"

namespace fs = std::filesystem;

namespace {

const fs::path kImages = fs::path(LM_SOURCE_DIR) / "examples/navbar/images";

class ReportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::path(testing::TempDir()) /
          ("report_" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) +
           "_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  fs::path Page(const std::string& head, const std::string& body) {
    const fs::path page = dir / "page.html";
    std::ofstream(page, std::ios::binary)
        << "<html><head>" << head << "</head><body>\n" << body << "</body></html>\n";
    return page;
  }
  // The report of `page`, by an import or by the check; the run in *run.
  std::string Report(const fs::path& page, bool check, lmtest::ToolRun* run = nullptr) {
    const fs::path report = dir / "report.html";
    fs::remove(report);
    std::vector<std::string> args = {page.string(), "--report", report.string()};
    args.push_back(check ? "--check" : "--no-prefs");
    const lmtest::ToolRun done = lmtest::RunTool(LM_TOOL_PATH, args, dir / "stderr.txt");
    if (run) *run = done;
    EXPECT_TRUE(fs::exists(report)) << done.out << done.err;
    return lmtest::ReadAll(report);
  }

  fs::path dir;
};

std::string Layer(const std::string& id, const std::string& img, int left, int top) {
  return "<div id=\"" + id + "\" style=\"position:absolute; left:" + std::to_string(left) +
         "px; top:" + std::to_string(top) + "px\">\n" + img + "\n</div>\n";
}

TEST_F(ReportTest, StandsAloneWithEveryPictureEmbedded) {
  fs::copy_file(kImages / "logo.png", dir / "logo.png");
  fs::copy_file(kImages / "nav_home.gif", dir / "home.gif");
  fs::copy_file(kImages / "nav_home_over.gif", dir / "over.gif");
  const fs::path page =
      Page("", Layer("logo", "<img src=\"logo.png\">", 0, 0) +
                   "<div id=\"b\" style=\"position:absolute; left:0px; top:80px\">\n"
                   "<!-- norvo: rollover=1 navbutton=0 swap=0 -->\n<img src=\"home.gif\">\n</div>\n" +
                   "<div id=\"bOver\" style=\"position:absolute; left:0px; top:80px; "
                   "visibility:hidden\">\n<img src=\"over.gif\">\n</div>\n");
  for (const bool check : {false, true}) {
    SCOPED_TRACE(check ? "--check" : "import");
    const std::string html = Report(page, check);
    EXPECT_EQ(html.find("<script"), std::string::npos);
    EXPECT_EQ(html.find("http:"), std::string::npos);
    EXPECT_EQ(html.find("https:"), std::string::npos);
    EXPECT_EQ(html.find("url("), std::string::npos);
    EXPECT_EQ(html.rfind("<!DOCTYPE html>", 0), 0u);
    // The stage, three member thumbnails and the rollover's two states.
    const std::regex src("src=\"([^\"]*)\"");
    int pictures = 0;
    for (auto it = std::sregex_iterator(html.begin(), html.end(), src); it != std::sregex_iterator();
         ++it) {
      EXPECT_EQ((*it)[1].str().rfind("data:image/png;base64,iVBORw0KGgo", 0), 0u) << (*it)[1];
      ++pictures;
    }
    EXPECT_EQ(pictures, 1 + 3 + 2);
    EXPECT_NE(html.find("data-channel=\"2\" data-member=\"2\" data-rect=\"0,80,120,32\""),
              std::string::npos);
    EXPECT_NE(html.find("<b>over</b>: member 3 at left 0, top 80"), std::string::npos);
  }
}

TEST_F(ReportTest, NamesReadAsThePageDeclares) {
  fs::copy_file(kImages / "nav_home.gif", dir / "caf\xE9.gif");
  const struct {
    std::string head;
    const char* shown;  // how the member's name reads
  } cases[] = {
      {"<meta http-equiv=\"Content-Type\" content=\"text/html; charset=iso-8859-1\">",
       "caf\xC3\xA9.gif"},
      {"<META CHARSET='ISO-8859-1'>", "caf\xC3\xA9.gif"},
      {"<meta charset=\"utf-8\">", "caf\\xE9.gif"},
      {"", "caf\\xE9.gif"},
      // Only the page's first 1,024 bytes declare its charset (the head begins at byte 12).
      {std::string(980, ' ') + "<meta charset=\"iso-8859-1\">", "caf\xC3\xA9.gif"},
      {std::string(1020, ' ') + "<meta charset=\"iso-8859-1\">", "caf\\xE9.gif"},
      // Metas left open run to the page's end, and the first one still declares it.
      {"<meta charset=\"iso-8859-1\"" + std::string(2000, ' ') + "<meta <meta <meta ",
       "caf\xC3\xA9.gif"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.head.substr(0, 100));
    const std::string html = Report(Page(c.head, Layer("x", "<img src=\"caf\xE9.gif\">", 0, 0)), false);
    EXPECT_NE(html.find("<dt>name</dt><dd>" + std::string(c.shown) + "</dd>"), std::string::npos);
    EXPECT_EQ(html.find('\xE9'), std::string::npos) << "a stray byte is in the page";
  }
}

// The report says it is UTF-8, and is, whatever bytes the page and the movie document hold: the
// declared charset's name and a member's script type from --movie included.
TEST_F(ReportTest, EveryByteOfTheReportIsUtf8) {
  fs::copy_file(kImages / "nav_home.gif", dir / "caf\xE9.gif");
  const fs::path page =
      Page("<meta charset=\"x\xFF\xE9\">", Layer("i\xE9", "<img src=\"caf\xE9.gif\">", 0, 0));
  const fs::path movie = dir / "movie.json";
  std::ofstream(movie, std::ios::binary) << R"({"castLibs": [{"number": 1, "members": [
      {"number": 1, "type": "script", "name": {"escaped": "n\\xE9"},
       "scriptType": {"escaped": "score\\xFE"}, "text": ""}]}]})";
  const fs::path report = dir / "report.html";
  const lmtest::ToolRun run = lmtest::RunTool(
      LM_TOOL_PATH,
      {page.string(), "--check", "--movie", movie.string(), "--insert-at", "2", "--report",
       report.string()},
      dir / "stderr.txt");
  ASSERT_TRUE(fs::exists(report)) << run.out << run.err;
  const std::string html = lmtest::ReadAll(report);
  EXPECT_TRUE(hostsim::IsValidUtf8(html));
  EXPECT_NE(html.find("declares the charset x\\xFF\\xE9."), std::string::npos);
  EXPECT_NE(html.find("script (score\\xFE)"), std::string::npos);
}

// Each match of `pattern` in `text`, as its groups joined by "|".
std::vector<std::string> Matches(const std::string& text, const std::string& pattern) {
  const std::regex re(pattern);
  std::vector<std::string> found;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), re); it != std::sregex_iterator();
       ++it) {
    std::string joined;
    for (size_t group = 1; group < it->size(); ++group) {
      joined += (group == 1 ? "" : "|") + (*it)[group].str();
    }
    found.push_back(joined);
  }
  return found;
}

// The report's pictures follow what a screen shows, not what the page holds: 60 swap layers
// over one wide image give a stage scaled to the page's column, state pictures of at most 640
// pixels, and of their 120 state pictures the first 100 drawn, the others said at their places
// and counted at the end.
TEST_F(ReportTest, PicturesAreScaledAndCountedWithinTheReportsBudget) {
  const std::vector<uint8_t> wide = lmtest::BlackPng(1300, 100);
  std::ofstream(dir / "wide.png", std::ios::binary)
      .write(reinterpret_cast<const char*>(wide.data()), static_cast<std::streamsize>(wide.size()));
  std::string body;
  for (int i = 0; i < 60; ++i) {
    body += "<div id=\"s" + std::to_string(i) +
            "\" style=\"position:absolute; left:0px; top:0px\">\n"
            "<!-- norvo: rollover=0 navbutton=0 swap=1 -->\n<img src=\"wide.png\">\n</div>\n";
  }
  const std::string html = Report(Page("", body), true);
  const std::vector<std::string> stage = Matches(
      html, "<div class=\"stage\" style=\"max-width:(\\d+)px\" data-width=\"(\\d+)\" "
            "data-height=\"(\\d+)\"><img src=\"[^\"]*\" width=\"(\\d+)\" height=\"(\\d+)\"");
  ASSERT_EQ(stage.size(), 1u);
  int maxWidth = 0, width = 0, height = 0, shownWidth = 0, shownHeight = 0;
  ASSERT_EQ(std::sscanf(stage[0].c_str(), "%d|%d|%d|%d|%d", &maxWidth, &width, &height,
                        &shownWidth, &shownHeight),
            5);
  EXPECT_GE(width, 1300);  // the stage in the movie's pixels
  EXPECT_EQ(shownWidth, 1200);
  EXPECT_EQ(shownHeight, height * 1200 / width);
  EXPECT_EQ(maxWidth, 1202);

  const std::string buttons = html.substr(html.find("<h2 id=\"buttons\">"));
  const std::vector<std::string> shots =
      Matches(buttons, "<figure class=\"shot\"><img src=\"[^\"]*\" width=\"(\\d+)\" height=\"(\\d+)\"");
  EXPECT_EQ(shots.size(), 100u);
  for (const std::string& shot : shots) {
    int w = 0, h = 0;
    ASSERT_EQ(std::sscanf(shot.c_str(), "%d|%d", &w, &h), 2);
    EXPECT_LE(std::max(w, h), 640) << shot;
  }
  EXPECT_EQ(Matches(buttons, "<figure class=\"shot\">(<p class=\"muted not-drawn\">not drawn: the "
                             "report draws at most 100 state pictures</p>)")
                .size(),
            20u);
  EXPECT_NE(html.find("<li>20 state pictures</li>"), std::string::npos);
  // The pictures scaled, and 20 of them not drawn: the whole report stays small.
  EXPECT_LT(html.size(), size_t{1} << 20);
}

TEST_F(ReportTest, EveryTextFromThePageIsEscaped) {
  fs::copy_file(kImages / "nav_home.gif", dir / "a&b.gif");
  const std::string html =
      Report(Page("", Layer("<i 'x'&amp;", "<img src=\"a&b.gif\">", 0, 0)), true);
  EXPECT_NE(html.find("id <code>&lt;i &#39;x&#39;&amp;amp;</code>"), std::string::npos);
  EXPECT_NE(html.find("<code>a&amp;b.gif</code>"), std::string::npos);
  EXPECT_EQ(html.find("<i '"), std::string::npos);
  EXPECT_EQ(html.find("a&b"), std::string::npos);
}

TEST_F(ReportTest, SkippedLayerMarkedAtItsPlaceAtTheTagsSize) {
  fs::copy_file(kImages / "logo.png", dir / "logo.png");
  const struct {
    const char* img;
    const char* box;  // on the 640 by 480 stage
  } cases[] = {
      {"<img src=\"gone.png\" width=\"64\" height=\"48\">",
       "left:10.0000%;top:20.0000%;width:10.0000%;height:10.0000%"},
      {"<img width=128 src=\"gone.png\" HEIGHT='96'>",
       "left:10.0000%;top:20.0000%;width:20.0000%;height:20.0000%"},
      // Without both sizes: the fixed marker.
      {"<img src=\"gone.png\" width=\"64\">",
       "left:10.0000%;top:20.0000%;width:3.7500%;height:5.0000%"},
      {"<img src=\"gone.png\">", "left:10.0000%;top:20.0000%;width:3.7500%;height:5.0000%"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.img);
    const std::string html = Report(
        Page("", Layer("logo", "<img src=\"logo.png\">", 0, 0) + Layer("lost", c.img, 64, 96)), true);
    EXPECT_NE(html.find("class=\"outline skipped\" data-layer=\"2\" style=\"" + std::string(c.box) +
                        "\"><span class=\"tag\">layer 2: skipped, the host cannot open "),
              std::string::npos)
        << html.substr(html.find("outline skipped"), 300);
  }
}

TEST_F(ReportTest, AReportThatCannotBeWrittenFailsTheRun) {
  fs::copy_file(kImages / "logo.png", dir / "logo.png");
  const fs::path page = Page("", Layer("logo", "<img src=\"logo.png\">", 0, 0));
  fs::create_directories(dir / "folder");
  for (const char* mode : {"--no-prefs", "--check"}) {
    SCOPED_TRACE(mode);
    const lmtest::ToolRun run = lmtest::RunTool(
        LM_TOOL_PATH, {page.string(), mode, "--report", (dir / "folder").string()},
        dir / "stderr.txt");
    EXPECT_EQ(run.exit, 1);
    EXPECT_NE(run.err.find("--report: "), std::string::npos) << run.err;
    EXPECT_TRUE(fs::is_empty(dir / "folder"));
  }
}

// The report's section after an update, from its heading to the stage's; empty when it has none.
std::string UpdateSection(const std::string& html) {
  const size_t begin = html.find("<h2 id=\"update\">Members updated</h2>");
  const size_t end = html.find("<h2 id=\"stage\">");
  if (begin == std::string::npos || end == std::string::npos || end < begin) return "";
  return html.substr(begin, end - begin);
}

const std::string kSample = std::string(LM_SOURCE_DIR) + "/examples/navbar/index.html";
const std::string kReexport = std::string(LM_SOURCE_DIR) + "/tests/fixtures/navbar_reexport/index.html";

// The sample imported and saved, its re-export updated into it: the report's rows are the
// summary's lines, member for member and sprite for sprite.
TEST_F(ReportTest, AnUpdatesReportListsWhatItsSummaryLists) {
  const fs::path movie = dir / "movie.json";
  const fs::path plain = dir / "plain.html";
  const fs::path updated = dir / "updated.json";
  const fs::path report = dir / "update.html";
  const lmtest::ToolRun imported = lmtest::RunTool(
      LM_TOOL_PATH, {kSample, "--no-prefs", "--save", movie.string(), "--report", plain.string()},
      dir / "stderr.txt");
  ASSERT_EQ(imported.exit, 0) << imported.out << imported.err;
  const std::string plainHtml = lmtest::ReadAll(plain);
  ASSERT_NE(plainHtml.find("<h2 id=\"stage\">"), std::string::npos);
  EXPECT_EQ(plainHtml.find("id=\"update\""), std::string::npos) << "a plain import updates nothing";
  EXPECT_EQ(plainHtml.find("Members updated"), std::string::npos);

  const lmtest::ToolRun run = lmtest::RunTool(
      LM_TOOL_PATH,
      {kReexport, "--no-prefs", "--update", "--movie", movie.string(), "--insert-at", "1",
       "--save", updated.string(), "--report", report.string()},
      dir / "stderr.txt");
  ASSERT_EQ(run.exit, 0) << run.out << run.err;
  const std::string section = UpdateSection(lmtest::ReadAll(report));
  ASSERT_FALSE(section.empty());

  // castLib|member|name|what changed, with "" for no change.
  const std::vector<std::string> summaryMembers = Matches(
      run.out, "\n  member (\\d+) of castLib (\\d+) \"([^\"\\n]*)\": updated with "
               "(?:a change: ([^\\n]*)|no change)");
  std::vector<std::string> summaryWithChange;
  std::vector<std::string> reportMembers = Matches(
      section, "<tr class=\"updated\" data-castlib=\"(\\d+)\" data-member=\"(\\d+)\" "
               "data-change=\"(?:yes|no)\"><td>[^<]*</td><td>([^<]*)</td><td>with (?:a|no) "
               "change</td><td>([^<]*)</td></tr>");
  // Swapped so that both read castLib first.
  std::vector<std::string> summaryByLib;
  for (const std::string& line : summaryMembers) {
    const size_t bar = line.find('|');
    const size_t next = line.find('|', bar + 1);
    summaryByLib.push_back(line.substr(bar + 1, next - bar - 1) + "|" + line.substr(0, bar) +
                           line.substr(next));
    if (line.back() != '|') summaryWithChange.push_back(line.substr(0, bar));
  }
  ASSERT_EQ(summaryMembers.size(), 16u) << run.out;
  EXPECT_EQ(reportMembers, summaryByLib) << section;
  EXPECT_EQ(summaryWithChange, (std::vector<std::string>{"1", "14", "15"}));
  EXPECT_EQ(Matches(section, "data-member=\"(\\d+)\" data-change=\"yes\""), summaryWithChange);
  EXPECT_NE(section.find("<p>16 members updated: 3 with a change, 13 with no change.</p>"),
            std::string::npos)
      << section;
  EXPECT_NE(run.out.find("members updated: 16 (3 with a change, 13 with no change)\n"),
            std::string::npos);

  // channel|first frame|member|shift
  const std::vector<std::string> summarySprites = Matches(
      run.out, "\n  channel (\\d+) from frame (\\d+): member (\\d+), ([^\\n]*)");
  const std::vector<std::string> reportSprites = Matches(
      section, "<tr class=\"shifted\" data-channel=\"\\d+\" data-frame=\"\\d+\" "
               "data-member=\"\\d+\"><td>(\\d+)</td><td>(\\d+)</td><td>(\\d+)</td><td>([^<]*)</td>"
               "</tr>");
  EXPECT_EQ(summarySprites, (std::vector<std::string>{"7|1|15|10 right, 6 up"})) << run.out;
  EXPECT_EQ(reportSprites, summarySprites) << section;

  // The host failing the first member's media: the update ends there, and both say so.
  const lmtest::ToolRun ended = lmtest::RunTool(
      LM_TOOL_PATH,
      {kReexport, "--no-prefs", "--update", "--movie", movie.string(), "--insert-at", "1",
       "--fail-op", "CastMember.AttachMedia", "--report", report.string()},
      dir / "stderr.txt");
  EXPECT_EQ(ended.exit, 1);
  const std::string endedSection = UpdateSection(lmtest::ReadAll(report));
  for (const std::string& shown : {ended.out, endedSection}) {
    EXPECT_NE(shown.find("no member was updated, the member in hand is the first one"),
              std::string::npos)
        << shown;
  }
  EXPECT_EQ(endedSection.find("<tr"), std::string::npos) << endedSection;

  // The same page again: every member with no change, no sprite moved, in both.
  const lmtest::ToolRun again = lmtest::RunTool(
      LM_TOOL_PATH,
      {kReexport, "--no-prefs", "--update", "--movie", updated.string(), "--insert-at", "1",
       "--report", report.string()},
      dir / "stderr.txt");
  ASSERT_EQ(again.exit, 0) << again.out << again.err;
  const std::string secondSection = UpdateSection(lmtest::ReadAll(report));
  EXPECT_NE(secondSection.find("<p>16 members updated: 0 with a change, 16 with no change.</p>"),
            std::string::npos)
      << secondSection;
  EXPECT_EQ(secondSection.find("data-change=\"yes\""), std::string::npos);
  EXPECT_EQ(Matches(secondSection, "(data-change=\"no\")").size(), 16u);
  EXPECT_NE(secondSection.find("<h3>Sprites drawn elsewhere</h3>\n<p>None.</p>"),
            std::string::npos)
      << secondSection;
}

// A refused update's report gives the module's message, escaped as every text of the report,
// and lists no member; a member's name in an update is escaped the same way.
TEST_F(ReportTest, ARefusedUpdatesReportGivesTheModulesMessage) {
  const fs::path movie = dir / "movie.json";
  ASSERT_EQ(lmtest::RunTool(LM_TOOL_PATH, {kSample, "--no-prefs", "--save", movie.string()},
                            dir / "stderr.txt")
                .exit,
            0);
  fs::copy_file(kImages / "nav_home.gif", dir / "a&b'.gif");
  // A page whose name is a slot of the report's template is shown as named, not filled.
  const fs::path odd = dir / "{{update}}.html";
  std::ofstream(odd, std::ios::binary)
      << "<html><body>\n" << Layer("x", "<img src=\"a&b'.gif\">", 0, 0) << "</body></html>\n";
  const struct {
    std::string page;
    const char* insertAt;
    const char* shown;  // the message as the report shows it
  } cases[] = {
      {kReexport, "2",
       "The HTML does not match the earlier import: image &quot;logo.png&quot; but member 2 is "
       "&quot;nav_home.gif&quot;. Nothing was updated."},
      {odd.string(), "1",
       "The HTML does not match the earlier import: image &quot;a&amp;b&#39;.gif&quot; but "
       "member 1 is &quot;logo.png&quot;. Nothing was updated."},
  };
  const fs::path report = dir / "report.html";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.page);
    fs::remove(report);
    const lmtest::ToolRun run = lmtest::RunTool(
        LM_TOOL_PATH,
        {c.page, "--no-prefs", "--update", "--movie", movie.string(), "--insert-at", c.insertAt,
         "--report", report.string()},
        dir / "stderr.txt");
    EXPECT_EQ(run.exit, 1);
    EXPECT_NE(run.out.find("update refused, the movie is unchanged: The HTML does not match"),
              std::string::npos)
        << run.out;
    const std::string html = lmtest::ReadAll(report);
    const std::string section = UpdateSection(html);
    EXPECT_NE(section.find("<blockquote class=\"refusal\">" + std::string(c.shown) +
                           "</blockquote>"),
              std::string::npos)
        << section;
    EXPECT_EQ(section.find("<tr"), std::string::npos) << "a refused update lists no member";
    EXPECT_EQ(Matches(html, "(<h2 id=\"update\">)").size(), 1u);
    if (c.page == odd.string()) {
      EXPECT_NE(html.find("/{{update}}.html</title>"), std::string::npos) << "named as it is";
      EXPECT_NE(html.find("/{{update}}.html</code>: "), std::string::npos) << "named as it is";
    }
  }
  EXPECT_EQ(lmtest::ReadAll(report).find("a&b'"), std::string::npos);

  // Updated with itself: the member's name escaped in its row.
  const fs::path own = dir / "own.json";
  ASSERT_EQ(lmtest::RunTool(LM_TOOL_PATH, {odd.string(), "--no-prefs", "--save", own.string()},
                            dir / "stderr.txt")
                .exit,
            0);
  const lmtest::ToolRun run = lmtest::RunTool(
      LM_TOOL_PATH,
      {odd.string(), "--no-prefs", "--update", "--movie", own.string(), "--insert-at", "1",
       "--report", report.string()},
      dir / "stderr.txt");
  ASSERT_EQ(run.exit, 0) << run.out << run.err;
  const std::string html = lmtest::ReadAll(report);
  EXPECT_NE(UpdateSection(html).find("<td>a&amp;b&#39;.gif</td><td>with no change</td>"),
            std::string::npos)
      << UpdateSection(html);
  EXPECT_EQ(html.find("a&b'"), std::string::npos);
}


// Each finding and note links its entry in docs/page-format.md, whose anchor is the kind, and
// each finding says in one line how to fix it. The page has six kinds of finding and two notes.
TEST_F(ReportTest, EachFindingSaysHowToFixItAndLinksItsEntryInThePageFormat) {
  fs::copy_file(kImages / "logo.png", dir / "logo.png");
  fs::copy_file(kImages / "nav_home.gif", dir / "home.gif");
  const fs::path page = Page(
      "", "<div id=\"a\" style=\"position:absolute; left:10px; top:10px\">\n"
          "<!-- norvo: rollover=1 navbutton=0 swap=0 -->\n<img src=\"home.gif\">\n</div>\n" +
              Layer("b", "<img src=\"gone.png\">", 10, 100) + Layer("c", "", 10, 200) +
              "<div id=\"d\" style=\"position:absolute; left:200px; top:10px\">\n"
              "<!-- norvo: navbutton=1 rollover=0 swap=0 -->\n"
              "<img src=\"logo.png\"><img src=\"logo.png\">\n</div>\n<img src=\"logo.png\">\n"
              "<div id=\"e\" style=\"position:absolute; left:300px; top:300px; "
              "visibility:invisible\">\n<img src=\"logo.png\">\n</div>\n");
  const std::string format = lmtest::ReadAll(fs::path(LM_SOURCE_DIR) / "docs/page-format.md");
  ASSERT_FALSE(format.empty());
  for (const bool check : {false, true}) {
    SCOPED_TRACE(check ? "--check" : "import");
    const std::string html = Report(page, check);
    const std::vector<std::string> items =
        Matches(html, "<li( class=\"finding\")? data-kind=\"([a-z-]+)\">([^\n]*)</li>");
    std::set<std::string> findings;
    std::set<std::string> notes;
    for (const std::string& item : items) {
      const size_t first = item.find('|');
      const size_t second = item.find('|', first + 1);
      const std::string kind = item.substr(first + 1, second - first - 1);
      const std::string text = item.substr(second + 1);
      const bool finding = first > 0;
      (finding ? findings : notes).insert(kind);
      SCOPED_TRACE(kind);
      const std::string entry = "docs/page-format.md#" + kind;
      EXPECT_NE(text.find("See <a href=\"" + entry + "\">" + entry + "</a>."), std::string::npos)
          << text;
      EXPECT_NE(format.find("<a id=\"" + kind + "\"></a>`" + kind + "`"), std::string::npos)
          << "docs/page-format.md has no entry for " << kind;
      if (finding) {
        const size_t fix = text.find("How to fix: ");
        ASSERT_NE(fix, std::string::npos) << text;
        EXPECT_GT(text.find(". See", fix), fix + 20) << "a fix of a few words at least: " << text;
      }
    }
    EXPECT_EQ(findings, (std::set<std::string>{"missing-states", "image-missing",
                                               "layer-without-image", "annotation-not-read",
                                               "second-image", "image-outside-layer"}));
    EXPECT_EQ(notes, (std::set<std::string>{"shared-image", "unclaimed-hidden-layer"}));
  }
}

// What a person reads on the page: whose stage labels, which axis a point is on, what a column
// and a "+N" cell are, what a click left, which importer made the report and when.
TEST_F(ReportTest, ReadsWithoutGuessing) {
  const std::string html = Report(LM_EXAMPLES "/navbar/index.html", false);
  const std::string cmake = lmtest::ReadAll(fs::path(LM_SOURCE_DIR) / "CMakeLists.txt");
  const std::vector<std::string> version =
      Matches(cmake, "project\\(lumora_import VERSION ([0-9]+\\.[0-9]+\\.[0-9]+)");
  ASSERT_EQ(version.size(), 1u);
  const std::vector<std::string> made = Matches(
      html, "Made by the Lumora HTML importer ([0-9.]+) on (\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d) UTC\\.");
  ASSERT_EQ(made.size(), 1u) << html.substr(0, 3000);
  EXPECT_EQ(made[0].substr(0, made[0].find('|')), version[0]);
  const std::time_t now = std::time(nullptr);
  char today[16];
  std::strftime(today, sizeof today, "%Y-%m-%d", std::gmtime(&now));
  char yesterday[16];
  const std::time_t before = now - 24 * 3600;
  std::strftime(yesterday, sizeof yesterday, "%Y-%m-%d", std::gmtime(&before));
  const std::string day = made[0].substr(made[0].find('|') + 1, 10);
  EXPECT_TRUE(day == today || day == yesterday) << made[0] << " is not the UTC date of the run";

  EXPECT_NE(html.find("\">member 2: three-state button</span>"), std::string::npos);
  EXPECT_NE(html.find("\">member 8: multi-state button</span>"), std::string::npos);
  // A point outside its image (the caption's lies above it) is marked, and what it is measured
  // from is said before the members.
  EXPECT_NE(html.find("<dt>reg. point</dt><dd>left 346, top -90 <span class=\"muted\">(outside "
                      "the image)</span>"),
            std::string::npos);
  EXPECT_NE(html.find("counted in pixels from its member's image's top left corner"),
            std::string::npos);
  EXPECT_NE(html.find("is negative when it lies left of or above the image"), std::string::npos);
  EXPECT_NE(html.find("<th rowspan=\"2\">channel</th><th colspan=\"5\">frame</th></tr><tr><th>1</th>"),
            std::string::npos);
  EXPECT_NE(html.find("\"+N\" is a behaviour member N attached to that sprite"), std::string::npos);
  EXPECT_NE(html.find("<b>after a click</b>: member 4 at left"), std::string::npos);
  EXPECT_NE(html.find("<b>ON (after a click, the pointer away)</b>"), std::string::npos);
  EXPECT_EQ(html.find("released"), std::string::npos);
}

}  // namespace
