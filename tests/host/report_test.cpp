// lumora-import --report: the page stands alone (no script, nothing to fetch, every picture a
// PNG data: URI), names in bytes that are not UTF-8 read as the page's declared charset does,
// every text from the page escaped, a skipped layer marked at its place at the img tag's size,
// and a report that cannot be written fails the run. The browser test (tests/browser) looks at
// the same pages laid out.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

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
    const char* head;
    const char* shown;  // how the member's name reads
  } cases[] = {
      {"<meta http-equiv=\"Content-Type\" content=\"text/html; charset=iso-8859-1\">",
       "caf\xC3\xA9.gif"},
      {"<META CHARSET='ISO-8859-1'>", "caf\xC3\xA9.gif"},
      {"<meta charset=\"utf-8\">", "caf\\xE9.gif"},
      {"", "caf\\xE9.gif"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.head);
    const std::string html = Report(Page(c.head, Layer("x", "<img src=\"caf\xE9.gif\">", 0, 0)), false);
    EXPECT_NE(html.find("<dt>name</dt><dd>" + std::string(c.shown) + "</dd>"), std::string::npos);
    EXPECT_EQ(html.find('\xE9'), std::string::npos) << "a stray byte is in the page";
  }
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
                        "\"><span class=\"tag\">layer 2 skipped: the host cannot open "),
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

}  // namespace
