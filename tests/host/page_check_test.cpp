// lumora-import --check as a program: the account of the sample page and of the fixture pages on
// its standard output, whole, with their exit statuses; the options it says it assumed from its
// flags, that it writes nothing, its exit statuses for paths it refuses, and that it agrees with
// what the import itself puts in the movie. What the account says of each finding is tested on
// the library (tests/account/page_account_test.cpp).
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/tool_run.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

const fs::path kSource = LM_SOURCE_DIR;
const fs::path kChecks = kSource / "tests/fixtures/check";
const fs::path kImages = kSource / "examples/navbar/images";

class PageCheckTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::path(testing::TempDir()) /
          ("page_check_" +
           std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
           std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "images");
    for (const auto& entry : fs::directory_iterator(kImages)) {
      fs::copy_file(entry.path(), dir / "images" / entry.path().filename());
    }
    fs::copy_file(kSource / "tests/fixtures/images/corrupt.png", dir / "images/corrupt.png");
  }
  void TearDown() override { fs::remove_all(dir); }

  lmtest::ToolRun Tool(std::vector<std::string> args) {
    return lmtest::RunTool(LM_TOOL_PATH, args, dir / "stderr.txt");
  }
  // The account of `page` as JSON; the exit status in *exit.
  json Account(const fs::path& page, int* exit, std::vector<std::string> more = {}) {
    std::vector<std::string> args = {"--check", "--json", page.string()};
    args.insert(args.end(), more.begin(), more.end());
    const lmtest::ToolRun run = Tool(args);
    *exit = run.exit;
    json account = json::parse(run.out, nullptr, false);
    EXPECT_FALSE(account.is_discarded()) << run.out << run.err;
    return account;
  }
  fs::path Write(const std::string& name, const std::string& body) {
    const fs::path page = dir / name;
    std::ofstream(page, std::ios::binary) << "<html><body>\n" << body << "</body></html>\n";
    return page;
  }

  fs::path dir;
};

// A layer at (left, top) with an optional annotation, hidden or not.
std::string Layer(const std::string& id, const std::string& source, int left, int top,
                  bool hidden = false, const std::string& annotation = "") {
  return "<div id=\"" + id + "\" style=\"position:absolute; left:" + std::to_string(left) +
         "px; top:" + std::to_string(top) + "px" + (hidden ? "; visibility:invisible" : "") +
         "\">\n" + (annotation.empty() ? "" : "<!-- norvo: " + annotation + " -->\n") +
         "<img src=\"" + source + "\">\n</div>\n";
}

std::string Tiles(int count) {
  std::string body;
  for (int i = 1; i <= count; ++i) body += Layer("t" + std::to_string(i), "images/logo.png", i, 0);
  return body;
}

// The accounts of the sample and of the fixture pages, whole. Paths under the source tree are
// written as SOURCE so that the expected texts hold in any checkout.
TEST_F(PageCheckTest, FixtureAccountsAreAsExpected) {
  const struct {
    fs::path page;
    const char* expected;
    int exit;
  } kPages[] = {
      {kSource / "examples/navbar/index.html", "navbar.expected.txt", 0},
      {kChecks / "news-one-state.html", "news-one-state.expected.txt", 3},
      {kChecks / "every-finding.html", "every-finding.expected.txt", 3},
      {kChecks / "past-the-limit.html", "past-the-limit.expected.txt", 3},
  };
  for (const auto& page : kPages) {
    SCOPED_TRACE(page.page.string());
    const lmtest::ToolRun run = Tool({"--check", page.page.string()});
    EXPECT_EQ(run.exit, page.exit) << run.err;
    std::string out = run.out;
    const std::string root = kSource.string();
    for (size_t at = out.find(root); at != std::string::npos; at = out.find(root, at)) {
      out.replace(at, root.size(), "SOURCE");
    }
    EXPECT_EQ(out, lmtest::ReadAll(kChecks / page.expected));
  }
}

// The kinds met while the tags are walked are counted past their most as the others are, and
// the ones listed keep the places counted from the page's start: blank lines before each tag.
TEST_F(PageCheckTest, StrayTagsPastTheMostAreCountedAndTheListedOnesPlaced) {
  const struct {
    const char* kind;
    std::string stray;  // one of them, on its own line
  } kCases[] = {
      {"image-outside-layer", "<p><img src=\"images/logo.png\"></p>"},
      {"layer-without-image", "<div id=\"empty\">text</div>"},
  };
  for (const auto& c : kCases) {
    std::string body = Tiles(1);  // lines 2 to 4
    for (int i = 0; i < 130; ++i) body += "\n\n" + c.stray + "\n";  // line 7 + 3i
    int exit = -1;
    const json account = Account(Write("stray.html", body), &exit);
    EXPECT_EQ(exit, 3) << c.kind;
    json listed = json::array();
    for (const json& item : account["findings"]) {
      if (item["kind"] == c.kind) listed.push_back(item);
    }
    ASSERT_EQ(listed.size(), 101u) << c.kind;
    EXPECT_EQ(listed[0]["place"]["line"], 7) << c.kind;
    EXPECT_EQ(listed[99]["place"]["line"], 7 + 3 * 99) << c.kind;
    EXPECT_EQ(listed[100]["text"], "and 30 more of the kind " + std::string(c.kind) +
                                       " after this one")
        << c.kind;
  }
}

// A text from the page is quoted in a finding up to 200 bytes, cut where a character begins
// ("\u2014" is three bytes), with its length: a long annotation makes no long finding.
TEST_F(PageCheckTest, AFindingQuotesAtMost200BytesOfAPageText) {
  std::string dashes;
  for (int i = 0; i < 5000; ++i) dashes += "\xE2\x80\x94";
  const std::string page =
      Layer("a", "images/logo.png", 0, 0, false, "rollover=" + dashes + " navbutton=0 swap=0") +
      Layer("aOver", "images/nav_news_over.gif", 0, 0, true);
  int exit = -1;
  const json account = Account(Write("long.html", page), &exit);
  ASSERT_EQ(account["findings"].size(), 1u);
  const std::string text = account["findings"][0]["text"];
  std::string quoted, value;
  for (int i = 0; i < 61; ++i) quoted += "\xE2\x80\x94";
  for (int i = 0; i < 66; ++i) value += "\xE2\x80\x94";
  EXPECT_NE(text.find("its annotation \"norvo: rollover=" + quoted +
                      "...\" (the first 199 of its 15035 bytes) is not read as written"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("the value of rollover is \"" + value +
                      "...\" (the first 198 of its 15000 bytes), not one character"),
            std::string::npos)
      << text;
  EXPECT_LT(text.size(), 1000u);
}

// Whether `out` holds a byte or code point a terminal acts on: C0 but the line feeds, DEL, and
// C1 as UTF-8 writes it (C2 80 to C2 9F).
bool HoldsAControl(const std::string& out) {
  for (size_t i = 0; i < out.size(); ++i) {
    const auto b = static_cast<unsigned char>(out[i]);
    if ((b < 0x20 && b != '\n') || b == 0x7F) return true;
    if (b == 0xC2 && i + 1 < out.size() && static_cast<unsigned char>(out[i + 1]) <= 0x9F) {
      return true;
    }
  }
  return false;
}

// An id and an image name that would clear the terminal and write a line of their own: the
// check's text account and the import's summary show them escaped, and pass "\u2014" as it is.
TEST_F(PageCheckTest, TheTerminalIsShownNoControlCharacterOfAPageOrFileName) {
  const std::string image = "n\x1B]0;title\x07\xC2\x9B" "2J\xE2\x80\x94.png";
  fs::copy_file(kImages / "logo.png", dir / "images" / image);
  const fs::path page = Write("controls.html",
                              Layer("x\x1B[2J\x1B[Hfindings: 0\nnotes: 0\x7F", "images/" + image, 0, 0) +
                                  "<p><img src=\"images/logo.png\"></p>\n");
  for (const char* mode : {"--check", "--no-prefs"}) {
    SCOPED_TRACE(mode);
    const lmtest::ToolRun run = Tool({mode, page.string()});
    EXPECT_EQ(run.exit, std::string(mode) == "--check" ? 3 : 0) << run.err;
    EXPECT_FALSE(HoldsAControl(run.out)) << run.out;
    EXPECT_NE(run.out.find("n\\x1B]0;title\\x07\\xC2\\x9B2J\xE2\x80\x94.png"), std::string::npos)
        << run.out;
    if (std::string(mode) == "--check") {
      EXPECT_NE(run.out.find("id \"x\\x1B[2J\\x1B[Hfindings: 0\\x0Anotes: 0\\x7F\""),
                std::string::npos)
          << run.out;
      EXPECT_EQ(run.out.find("\nfindings: 0"), std::string::npos) << run.out;
    }
  }
}

// What the account says each layer becomes is what the import puts in the movie.
TEST_F(PageCheckTest, MembersAndChannelsAreThoseOfTheImport) {
  for (const std::vector<std::string>& options :
       {std::vector<std::string>{}, {"--insert-at", "40", "--selection", "[[5,9,1,1]]"}}) {
    int exit = -1;
    const fs::path page = kChecks / "every-finding.html";
    const json account = Account(page, &exit, options);
    std::vector<std::string> args = {"--json", page.string()};
    args.insert(args.end(), options.begin(), options.end());
    const lmtest::ToolRun run = Tool(args);
    const json movie = json::parse(run.out, nullptr, false);
    ASSERT_FALSE(movie.is_discarded()) << run.err;
    std::set<std::pair<int, int>> imported;  // (member, channel) in the start frame
    for (const json& frame : movie["score"]["frames"]) {
      if (frame["frame"] != 1) continue;
      for (const json& sprite : frame["sprites"]) {
        imported.insert({sprite["member"]["member"].get<int>(), sprite["channel"].get<int>()});
      }
    }
    std::set<std::pair<int, int>> accounted;
    for (const json& layer : account["layers"]) {
      if (!layer["channel"].is_null()) {
        accounted.insert({layer["member"].get<int>(), layer["channel"].get<int>()});
      }
    }
    EXPECT_FALSE(accounted.empty());
    EXPECT_EQ(accounted, imported) << movie["score"].dump(2);
  }
}

TEST_F(PageCheckTest, OptionsComeFromTheFlagsAndAreSaid) {
  int exit = -1;
  const fs::path sample = kSource / "examples/navbar/index.html";
  const json account = Account(sample, &exit, {"--no-behaviours", "--registration", "default"});
  const std::vector<std::string> options = account["options"];
  EXPECT_EQ(options[0], "registration default (the command line)");
  EXPECT_EQ(options[1], "color 32 (the importer's own)");
  EXPECT_EQ(options[3], "Import Rollover Behaviors as Norvo off (the command line)");
  // Without behaviours every visible layer is a plain image and each hidden one a note.
  std::set<std::string> roles;
  for (const json& layer : account["layers"]) {
    for (const json& role : layer["roles"]) roles.insert(role);
  }
  EXPECT_EQ(roles, (std::set<std::string>{"plain image", "hidden layer"}));
  EXPECT_EQ(account["notes"].size(), 9u);
  EXPECT_EQ(exit, 0);
}

TEST_F(PageCheckTest, WritesNothing) {
  const fs::path page = Write("page.html", Tiles(2));
  const auto listing = [&] {
    std::set<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
      if (entry.path().filename() != "stderr.txt") names.insert(entry.path().string());
    }
    return names;
  };
  const std::set<std::string> before = listing();
  const std::string command = "cd " + lmtest::Quote(dir.string()) + " && " +
                              lmtest::Quote(LM_TOOL_PATH) + " --check page.html >/dev/null";
  EXPECT_EQ(std::system(command.c_str()), 0);
  EXPECT_EQ(listing(), before);
  // Options that write are refused, before anything runs.
  for (const std::vector<std::string>& writer :
       {std::vector<std::string>{"--save", "movie.json"}, {"--render", "frame.png"},
        {"--prefs", "prefs.json"}, {"--dialog-report", "dialog.json"}, {"--cancel"}}) {
    std::vector<std::string> args = {"--check", page.string()};
    args.insert(args.end(), writer.begin(), writer.end());
    const lmtest::ToolRun run = Tool(args);
    EXPECT_EQ(run.exit, 2) << writer[0];
    EXPECT_NE(run.err.find("takes no " + writer[0]), std::string::npos) << run.err;
  }
  EXPECT_EQ(listing(), before);
}

// 2 for a usage error, 1 when the page cannot be read as one (here: no module to read it with).
TEST_F(PageCheckTest, ExitStatuses) {
  EXPECT_EQ(Tool({"--check", dir.string()}).exit, 2);                      // a folder
  EXPECT_EQ(Tool({"--check", (dir / "none.html").string()}).exit, 2);     // missing
  const fs::path fifo = dir / "fifo.html";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(Tool({"--check", fifo.string()}).exit, 2);
  const lmtest::ToolRun noModule =
      Tool({"--check", Write("page.html", Tiles(1)).string(), "--module", (dir / "none").string()});
  EXPECT_EQ(noModule.exit, 1) << noModule.err;
  EXPECT_TRUE(noModule.out.empty());
}

}  // namespace
