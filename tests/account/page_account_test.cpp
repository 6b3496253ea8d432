// The page's account, from the library: the import run in memory in the test's own process, then
// BuildPageAccount through AccountOf, as lumora-import --check does. The fixture pages' accounts
// whole; each finding and note on a small page that has it and on its twin that does not; every
// layer of an import that failed accounted for; the account's bound; its JSON form.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/check_run.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

const fs::path kSource = LM_SOURCE_DIR;
const fs::path kChecks = kSource / "tests/fixtures/check";
const fs::path kImages = kSource / "examples/navbar/images";

class PageAccountTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::path(testing::TempDir()) /
          ("page_account_" +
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

  fs::path Write(const std::string& name, const std::string& body) {
    const fs::path page = dir / name;
    std::ofstream(page, std::ios::binary) << "<html><body>\n" << body << "</body></html>\n";
    return page;
  }

  fs::path dir;
};

std::set<std::string> Kinds(const PageAccount& account, bool findings) {
  std::set<std::string> kinds;
  for (const CheckItem& item : account.items) {
    if (item.finding == findings) kinds.insert(item.kind);
  }
  return kinds;
}

std::string Text(const PageAccount& account) {
  std::ostringstream out;
  PrintAccountText(out, account);
  return out.str();
}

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

const std::string kButton = Layer("b", "images/nav_news.gif", 0, 0, false, "rollover=0 navbutton=1 swap=0");
const std::string kOver = Layer("bOver", "images/nav_news_over.gif", 0, 0, true);
const std::string kOn = Layer("bOn", "images/nav_news_on.gif", 0, 0, true);
const std::string kOnOver = Layer("bOnOver", "images/nav_news_on_over.gif", 0, 0, true);
const std::string kNext = Layer("next", "images/caption.png", 0, 100);
const std::string kRollover = Layer("r", "images/nav_home.gif", 0, 0, false, "rollover=1 navbutton=0 swap=0");
const std::string kSwap = Layer("s", "images/nav_about.gif", 0, 0, false, "rollover=0 navbutton=0 swap=1");

// Each finding or note on a page that has it, and on a twin that does not. `fault`: a host
// operation that refuses every call while the page with it is imported.
const struct {
  const char* kind;
  bool finding;
  std::string with;
  std::string without;
  std::string fault;
} kItems[] = {
    {"missing-states", true, kButton + kOver + kNext, kButton + kOver + kOn + kOnOver + kNext, ""},
    {"missing-states", true, kRollover + kNext,
     kRollover + Layer("rOver", "images/nav_home_over.gif", 0, 0, true) + kNext, ""},
    {"annotation-not-read", true,
     Layer("a", "images/logo.png", 0, 0, false, "navbutton=0 rollover=1 swap=0") + kOver,
     Layer("a", "images/logo.png", 0, 0, false, "rollover=1 navbutton=0 swap=0") + kOver, ""},
    {"annotation-not-read", true,
     Layer("a", "images/logo.png", 0, 0, false, "rollover=1 navbutton=00 swap=0") + kOver,
     Layer("a", "images/logo.png", 0, 0, false, "rollover=1 navbutton=0 swap=0") + kOver, ""},
    {"annotation-not-read", true,
     Layer("a", "images/logo.png", 0, 0, false, "rollover=1 navbutton=0") + kOver,
     Layer("a", "images/logo.png", 0, 0, false, "rollover=1 navbutton=0 swap=0") + kOver, ""},
    {"state-misplaced", true,
     kRollover + Layer("rOver", "images/nav_home_over.gif", 0, 4, true),
     kRollover + Layer("rOver", "images/nav_home_over.gif", 0, 0, true), ""},
    {"state-misplaced", true,  // the same place, another size
     kRollover + Layer("rOver", "images/logo.png", 0, 0, true),
     kRollover + Layer("rOver", "images/nav_home_over.gif", 0, 0, true), ""},
    {"image-outside-layer", true, Tiles(1) + "<p><img src=\"images/logo.png\"></p>\n", Tiles(1), ""},
    {"second-image", true,
     "<div id=\"two\"><img src=\"images/logo.png\"><img src=\"images/caption.png\"></div>\n",
     "<div id=\"two\"><img src=\"images/logo.png\"></div>\n", ""},
    {"layer-without-image", true, Tiles(1) + "<div id=\"empty\">text</div>\n",
     Tiles(1) + "<div id=\"wrapper\">\n" + Tiles(1) + "</div>\n", ""},
    // The page's last layer a swap; its twin has the layer it shows after it.
    {"swap-without-target", true, Tiles(1) + kSwap, Tiles(1) + kSwap + kNext, ""},
    // A hidden layer after the swap is no sprite for it to show.
    {"swap-without-target", true, kSwap + kOver, kSwap + kOver + kNext, ""},
    {"past-the-limit", true, Tiles(99), Tiles(98), ""},
    {"check-stopped", true, Tiles(1001), Tiles(1000), ""},
    {"image-missing", true, Layer("m", "images/gone.png", 0, 0), Layer("m", "images/logo.png", 0, 0), ""},
    {"image-not-a-file", true, Layer("f", "images", 0, 0), Layer("f", "images/logo.png", 0, 0), ""},
    {"image-path-too-long", true, Layer("l", "images/" + std::string(300, 'a') + ".png", 0, 0),
     Layer("l", "images/logo.png", 0, 0), ""},
    {"image-path-too-long", true, Layer("l", "images/" + std::string(1100, 'a') + ".png", 0, 0),
     Layer("l", "images/logo.png", 0, 0), ""},
    {"image-not-decoded", true, Layer("c", "images/corrupt.png", 0, 0),
     Layer("c", "images/logo.png", 0, 0), ""},
    {"no-image-layers", true, "<p>no layers</p>\n", Tiles(1), ""},
    // The same page, the host refusing the member the import asks for.
    {"import-stopped", true, Tiles(3), Tiles(3), "CastLibrary.CreateMember"},
    {"unclaimed-hidden-layer", false, Tiles(1) + kOver, kRollover + kOver, ""},
    {"shared-image", false, Tiles(2),
     Layer("a", "images/logo.png", 0, 0) + Layer("b", "images/caption.png", 0, 0), ""},
};

TEST_F(PageAccountTest, EachFindingAppearsOnItsPageAndNotOnItsTwin) {
  int row = 0;
  for (const auto& item : kItems) {
    SCOPED_TRACE(std::string(item.kind) + ", row " + std::to_string(row++));
    const std::optional<PageAccount> with =
        lmtest::CheckPage(lmtest::CheckOptions(Write("with.html", item.with)), item.fault);
    ASSERT_TRUE(with);
    EXPECT_EQ(Kinds(*with, item.finding).count(item.kind), 1u) << Text(*with);
    if (item.finding) {
      EXPECT_EQ(CheckExitStatus(*with), 3);
    }
    const std::optional<PageAccount> without =
        lmtest::CheckPage(lmtest::CheckOptions(Write("without.html", item.without)));
    ASSERT_TRUE(without);
    EXPECT_EQ(Kinds(*without, true).count(item.kind) + Kinds(*without, false).count(item.kind), 0u)
        << Text(*without);
    EXPECT_EQ(CheckExitStatus(*without), Kinds(*without, true).empty() ? 0 : 3);
  }
}

// The accounts of the sample and of the fixture pages, whole. Paths under the source tree are
// written as SOURCE so that the expected texts hold in any checkout.
TEST_F(PageAccountTest, FixtureAccountsAreAsExpected) {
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
    const std::optional<PageAccount> account = lmtest::CheckPage(lmtest::CheckOptions(page.page));
    ASSERT_TRUE(account);
    EXPECT_EQ(CheckExitStatus(*account), page.exit);
    std::string out = Text(*account);
    const std::string root = kSource.string();
    for (size_t at = out.find(root); at != std::string::npos; at = out.find(root, at)) {
      out.replace(at, root.size(), "SOURCE");
    }
    EXPECT_EQ(out, lmtest::ReadFile(kChecks / page.expected));
  }
}

// However the host refuses the import, each layer of the page is a member or has a finding of its
// own saying why not: the layer the import ended on names the code, each later one that layer.
TEST_F(PageAccountTest, EveryLayerOfAFailedImportIsAccountedFor) {
  const fs::path sample = kSource / "examples/navbar/index.html";
  for (const char* fault : {"CastLibrary.CreateMember", "MediaUtilities.MediaFromFileData",
                            "ReaderJob.DecodeInto", "PathObject.SetPathText"}) {
    SCOPED_TRACE(fault);
    const std::optional<PageAccount> account =
        lmtest::CheckPage(lmtest::CheckOptions(sample), fault);
    ASSERT_TRUE(account);
    ASSERT_EQ(account->layers.size(), 16u);
    EXPECT_TRUE(std::any_of(account->layers.begin(), account->layers.end(),
                            [](const CheckedLayer& layer) { return !layer.member; }))
        << "the refusal changed nothing";
    for (const CheckedLayer& layer : account->layers) {
      SCOPED_TRACE("layer " + std::to_string(layer.number));
      if (layer.member) continue;
      EXPECT_FALSE(layer.skipped.empty());
      const bool named = std::any_of(
          account->items.begin(), account->items.end(),
          [&](const CheckItem& item) { return item.finding && item.layer == layer.number; });
      EXPECT_TRUE(named) << Text(*account);
    }
  }
  // The member refused: layer 1 decoded and is where the import ended; the other 15 name it.
  const std::optional<PageAccount> refused =
      lmtest::CheckPage(lmtest::CheckOptions(sample), "CastLibrary.CreateMember");
  ASSERT_TRUE(refused);
  ASSERT_EQ(refused->items.size(), 16u) << Text(*refused);
  EXPECT_EQ(refused->items[0].layer, 1);
  EXPECT_NE(refused->items[0].text.find("decodes, but the import ended with 0x"),
            std::string::npos)
      << refused->items[0].text;
  for (size_t i = 1; i < refused->items.size(); ++i) {
    EXPECT_EQ(refused->items[i].kind, "import-stopped");
    EXPECT_NE(refused->items[i].text.find("on layer 1 \"logo\""), std::string::npos)
        << refused->items[i].text;
  }
}

// A page of very many layers gives an account of bounded size: the items of one kind past the
// most it lists are counted in one last item.
TEST_F(PageAccountTest, ItemsOfOneKindAreListedUpToTheirMostAndCounted) {
  const std::optional<PageAccount> account =
      lmtest::CheckPage(lmtest::CheckOptions(Write("many.html", Tiles(1000))));
  ASSERT_TRUE(account);
  EXPECT_EQ(CheckExitStatus(*account), 3);
  EXPECT_EQ(account->layers.size(), 1000u);
  std::vector<CheckItem> past;
  for (const CheckItem& item : account->items) {
    if (item.kind == "past-the-limit") past.push_back(item);
  }
  ASSERT_EQ(past.size(), 101u);
  EXPECT_EQ(past[99].layer, 198);
  EXPECT_EQ(past[100].text, "and 802 more of the kind past-the-limit after this one");
}

TEST_F(PageAccountTest, TheSampleHasNoFindingAndItsNoticeLayerIsANote) {
  const std::optional<PageAccount> account =
      lmtest::CheckPage(lmtest::CheckOptions(kSource / "examples/navbar/index.html"));
  ASSERT_TRUE(account);
  EXPECT_EQ(CheckExitStatus(*account), 0);
  EXPECT_TRUE(Kinds(*account, true).empty()) << Text(*account);
  ASSERT_EQ(account->items.size(), 1u);
  EXPECT_EQ(account->items[0].kind, "unclaimed-hidden-layer");
  ASSERT_TRUE(account->items[0].layer);
  EXPECT_EQ(account->layers[*account->items[0].layer - 1].id, "notice");
}

// The states a button's behaviour shows are the members after its own, by the behaviours' table:
// a multi-state button reads three, a three-state button two, a rollover one.
TEST_F(PageAccountTest, EachButtonReadsTheMembersItsBehaviourShows) {
  const struct {
    std::string page;
    std::vector<std::string> reads;
  } kButtons[] = {
      {kButton + kOver + kOn + kOnOver,
       {"over: member 2, the image of layer 2 \"bOver\" (\"images/nav_news_over.gif\")",
        "down and ON: member 3, the image of layer 3 \"bOn\" (\"images/nav_news_on.gif\")",
        "ON over and ON down: member 4, the image of layer 4 \"bOnOver\" "
        "(\"images/nav_news_on_over.gif\")"}},
      {kRollover + Layer("rOver", "images/nav_home_over.gif", 0, 0, true),
       {"over: member 2, the image of layer 2 \"rOver\" (\"images/nav_home_over.gif\")"}},
  };
  for (const auto& button : kButtons) {
    const std::optional<PageAccount> account =
        lmtest::CheckPage(lmtest::CheckOptions(Write("button.html", button.page)));
    ASSERT_TRUE(account);
    EXPECT_EQ(account->layers[0].reads, button.reads) << Text(*account);
    for (size_t i = 1; i < account->layers.size(); ++i) {
      EXPECT_EQ(account->layers[i].stateOf, 1) << Text(*account);
    }
  }
}

// Bytes that are not UTF-8 (a page in another charset) never stop the JSON document: such a text
// is written in the escaped form, and a text that is UTF-8 stays a string.
TEST_F(PageAccountTest, TextsThatAreNotUtf8AreEscapedInJson) {
  const fs::path page = Write("latin.html",
                              "<div id=\"caf\xE9\"><img src=\"images/gone\xFF.png\"></div>\n"
                              "<div id=\"caf\xC3\xA9 \\xE9\"><img src=\"images/logo.png\"></div>\n"
                              "<div id=\"a\\b\xFF\"><img src=\"images/caption.png\"></div>\n");
  const std::optional<PageAccount> checked = lmtest::CheckPage(lmtest::CheckOptions(page));
  ASSERT_TRUE(checked);
  const json account = json::parse(AccountJson(*checked), nullptr, false);
  ASSERT_FALSE(account.is_discarded());
  ASSERT_EQ(account["layers"].size(), 3u);
  EXPECT_EQ(account["layers"][0]["id"], json({{"escaped", "caf\\xE9"}}));
  EXPECT_EQ(account["layers"][0]["source"], json({{"escaped", "images/gone\\xFF.png"}}));
  // A text that is UTF-8 stays a string, even where it reads like the escape.
  EXPECT_EQ(account["layers"][1]["id"], "caf\xC3\xA9 \\xE9");
  // In the escaped form a backslash of the text is doubled, so the escape can be undone.
  EXPECT_EQ(account["layers"][2]["id"], json({{"escaped", "a\\\\b\\xFF"}}));
  EXPECT_EQ(CheckExitStatus(*checked), 3);  // the missing image
}

}  // namespace
