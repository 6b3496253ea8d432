// "Import Linked Pages": an exported site through the loaded library. The sample site becomes one
// movie whose navigation bar is made once and whose buttons lead to the pages their links name;
// links that must not be followed are not, each page is taken once, a group of layers is shared
// only where it is exact, and both options on are refused with nothing changed.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <optional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "host/result_codes.h"
#include "hostsim/player/player.h"
#include "hostsim/session/import_session.h"
#include "support/module_fixture.h"
#include "support/page_fixture.h"
#include "winapi/control.h"

#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace {

namespace fs = std::filesystem;
using hostsim::MemberData;
using hostsim::MovieModel;
using hostsim::Player;
using hostsim::PlayStep;

const std::string kSite = std::string(LM_EXAMPLES) + "/navsite/";
const std::string kUnreadPages = "Some pages linked from the HTML could not be read.";

constexpr const char* kThreeState = "rollover=1 navbutton=1 swap=0";

// A layer of a test page: the img, where it sits, and the link around it (none when empty).
struct SiteLayer {
  std::string src;
  int left = 0;
  int top = 0;
  bool hidden = false;
  std::string annotation;
  std::string href;
};

std::string LayerHtml(const SiteLayer& layer) {
  std::string html = "<div style=\"position:absolute; left:" + std::to_string(layer.left) +
                     "px; top:" + std::to_string(layer.top) + "px;" +
                     (layer.hidden ? " visibility:invisible;" : "") + "\">\n";
  if (!layer.annotation.empty()) html += "<!-- norvo: " + layer.annotation + " -->\n";
  const std::string img = "<img src=\"" + layer.src + "\" border=\"0\">";
  html += layer.href.empty() ? img : "<a href=\"" + layer.href + "\">" + img + "</a>";
  return html + "\n</div>\n";
}

// Writes a page at `name` (folders made as needed) below the folder and answers its path.
std::string WriteSitePage(lmtest::PageFolder& folder, const std::string& name,
                          const std::vector<SiteLayer>& layers) {
  fs::create_directories((folder.dir() / name).parent_path());
  std::string html = "<html><body>\n";
  for (const SiteLayer& layer : layers) html += LayerHtml(layer);
  return folder.WriteText(name, html + "</body></html>\n");
}

std::vector<std::string> BitmapNames(const MovieModel& movie) {
  std::vector<std::string> names;
  for (const auto& [number, member] : movie.CastLib(1)->members) {
    if (member.type == "bitmap") names.push_back(member.name.value_or(""));
  }
  return names;
}

std::vector<std::string> ScriptNames(const MovieModel& movie) {
  std::vector<std::string> names;
  for (const auto& [number, member] : movie.CastLib(1)->members) {
    if (member.type == "script") names.push_back(member.name.value_or(""));
  }
  return names;
}

class LinkedPagesTest : public lmtest::ModuleFixture {
 protected:
  void SetUp() override {
    WinapiReset();
    lmtest::ModuleFixture::SetUp();
  }
  void TearDown() override {
    if (player) {
      for (const auto& e : player->errors()) {
        ADD_FAILURE() << "script error in member " << e.member.member << ", " << e.handler
                      << " line " << e.line << ": " << e.text;
      }
    }
    player.reset();
    if (other) {
      EXPECT_EQ(other->loader().Unload(), kOk);
    }
    other.reset();
    lmtest::ModuleFixture::TearDown();
  }

  hostsim::ImportOutcome Import(const std::string& page, hostsim::ImportRequest request = {}) {
    return ImportInto(standard(), page, request);
  }
  // A table's case runs in a host of its own, into an empty movie, with the module loaded
  // afresh; `other` then stands in for the fixture's host until the next case.
  hostsim::ImportOutcome ImportAfresh(const std::string& page, hostsim::ImportRequest request = {}) {
    WinapiReset();
    if (other) {
      EXPECT_EQ(other->loader().Unload(), kOk);
    }
    other = std::make_unique<hostsim::StandardHost>();
    return ImportInto(*other, page, request);
  }
  hostsim::ImportOutcome ImportInto(hostsim::StandardHost& host, const std::string& page,
                                    hostsim::ImportRequest request) {
    request.modulePath = LM_MODULE_PATH;
    request.page = page;
    if (!request.linkedPages) request.linkedPages = true;
    hostsim::ImportOutcome outcome = hostsim::RunImportSession(host, request);
    EXPECT_TRUE(outcome.result.has_value()) << outcome.error;
    EXPECT_TRUE(outcome.ledger.Clean()) << ::testing::PrintToString(outcome.holders);
    EXPECT_EQ(outcome.ledger.globalBlocks, 0);
    for (const auto& statement : host.movie().statements) {
      EXPECT_TRUE(statement.ok) << statement.text << ": " << statement.reason;
    }
    return outcome;
  }

  MovieModel& movie() { return other ? other->movie() : standard().movie(); }

  int32_t MemberNamed(const std::string& name) {
    for (const auto& [number, member] : movie().CastLib(1)->members) {
      if (member.name == name) return number;
    }
    return 0;
  }
  int32_t CellMember(int32_t frame, int32_t channel) {
    const hostsim::SpriteCell* cell = movie().Cell(frame, channel);
    return cell != nullptr ? cell->member.member : 0;
  }
  std::vector<int32_t> ScriptList(int32_t frame, int32_t channel) {
    std::vector<int32_t> list;
    const hostsim::SpriteCell* cell = movie().Cell(frame, channel);
    if (cell != nullptr) {
      for (const MemberRef& ref : cell->scriptList) list.push_back(ref.member);
    }
    return list;
  }
  int32_t FrameScript(int32_t frame) {
    auto found = movie().frames.find(frame);
    return found != movie().frames.end() ? found->second.script.member : 0;
  }

  PlayStep Click(int32_t x, int32_t y) {
    player->Move(x, y);
    player->Down();
    return player->Up();
  }
  // Plays frames until the playhead stays where it is; answers the step it stayed on.
  PlayStep Settle() {
    PlayStep step = player->Frame();
    for (int i = 0; i < 40; ++i) {
      const PlayStep next = player->Frame();
      if (next.frame == step.frame) return next;
      step = next;
    }
    ADD_FAILURE() << "the playhead did not hold";
    return step;
  }
  static int32_t Shown(const PlayStep& step, int32_t channel) {
    for (const auto& sprite : step.sprites) {
      if (sprite.channel == channel) return sprite.member.member;
    }
    return -1;
  }

  std::unique_ptr<Player> player;
  std::unique_ptr<hostsim::StandardHost> other;
};

// The sample site's pages in the order the import takes them: the first page's links in the
// order of its layers. Each button's centre on the stage, as the pages place them.
const char* const kPages[] = {"index", "about", "news", "contact"};
const struct {
  const char* label;
  int x;
  int y;
  int page;  // the index in kPages its link names
} kButtons[] = {
    {"Home", 280, 40, 0}, {"About", 404, 40, 1}, {"News", 528, 40, 2}, {"Contact", 652, 40, 3}};

TEST_F(LinkedPagesTest, TheSampleSiteIsOneMovieWhoseNavigationBarIsMadeOnce) {
  const hostsim::ImportOutcome outcome = Import(kSite + "index.html");
  ASSERT_EQ(outcome.result, kOk);
  EXPECT_THAT(outcome.messages, ::testing::IsEmpty());

  // The navigation bar and the logo once, then each page's panel in the order the pages came.
  EXPECT_THAT(BitmapNames(movie()),
              ::testing::ElementsAre("logo.png", "nav_home.gif", "nav_home_over.gif",
                                     "nav_home_down.gif", "nav_about.gif", "nav_about_over.gif",
                                     "nav_about_down.gif", "nav_news.gif", "nav_news_over.gif",
                                     "nav_news_on.gif", "nav_news_on_over.gif", "nav_contact.gif",
                                     "nav_contact_over.gif", "panel_index.png", "panel_about.png",
                                     "panel_news.png", "panel_contact.png"));
  EXPECT_THAT(ScriptNames(movie()),
              ::testing::ElementsAre("LM Hold on Current Frame", "LM Rollover Member Change",
                                     "LM Multi State Button", "LM 3 State Button",
                                     "LM Go to index.html", "LM Go to about.html",
                                     "LM Go to news.html", "LM Go to contact.html"));

  const int32_t hold = MemberNamed("LM Hold on Current Frame");
  const int32_t threeState = MemberNamed("LM 3 State Button");
  const int32_t multiState = MemberNamed("LM Multi State Button");
  const int32_t rollover = MemberNamed("LM Rollover Member Change");
  EXPECT_EQ(movie().LastFrame(), 20);
  EXPECT_EQ(movie().frame, 1) << "the playhead back on the first page";
  for (int k = 0; k < 4; ++k) {
    SCOPED_TRACE(kPages[k]);
    const int32_t first = 1 + 5 * k;
    const int32_t goTo[4] = {MemberNamed("LM Go to index.html"),
                             MemberNamed("LM Go to about.html"), MemberNamed("LM Go to news.html"),
                             MemberNamed("LM Go to contact.html")};
    // Every page: the shared logo and buttons in channels 1 to 5, its own panel in 6.
    for (int32_t f = first; f < first + 5; ++f) {
      EXPECT_EQ(CellMember(f, 1), MemberNamed("logo.png"));
      EXPECT_EQ(CellMember(f, 2), MemberNamed("nav_home.gif"));
      EXPECT_EQ(CellMember(f, 5), MemberNamed("nav_contact.gif"));
      EXPECT_EQ(CellMember(f, 6), MemberNamed(std::string("panel_") + kPages[k] + ".png"));
      EXPECT_EQ(FrameScript(f), f == first + 4 ? hold : 0) << "frame " << f;
    }
    EXPECT_THAT(ScriptList(first, 2), ::testing::ElementsAre(threeState, goTo[0]));
    EXPECT_THAT(ScriptList(first, 3), ::testing::ElementsAre(threeState, goTo[1]));
    EXPECT_THAT(ScriptList(first, 4), ::testing::ElementsAre(multiState, goTo[2]));
    EXPECT_THAT(ScriptList(first, 5), ::testing::ElementsAre(rollover, goTo[3]));
    EXPECT_THAT(ScriptList(first, 6), ::testing::IsEmpty());

    // The go-to behaviour of this page names its first frame in its text.
    const MemberData* script = movie().CastLib(1)->Member(goTo[k]);
    ASSERT_NE(script, nullptr);
    const std::string frame = std::to_string(first);
    EXPECT_EQ(script->scriptText,
              "on mouseUp me\r"
              "  go to frame " + frame + "\r"
              "end\r"
              "\r"
              "on getBehaviorTooltip me\r"
              "  return \"Sends the playhead to frame " + frame + ", where the linked page begins.\"\r"
              "end\r"
              "\r"
              "on isOKToAttach me, aSpriteType, aSpriteNum\r"
              "  if aSpriteType = #graphic then\r"
              "    return 1\r"
              "  else\r"
              "    return 0\r"
              "  end if\r"
              "end\r");
    EXPECT_EQ(script->scriptType, "score");
  }
}

TEST_F(LinkedPagesTest, ClickingAboutOnTheFirstPageHoldsOnTheAboutPage) {
  ASSERT_EQ(Import(kSite + "index.html").result, kOk);
  player = std::make_unique<Player>(movie(), 1);
  player->Start();
  const PlayStep up = Click(404, 40);
  EXPECT_EQ(up.frame, 6) << "the About page's first frame";
  const PlayStep held = Settle();
  EXPECT_EQ(held.frame, 10) << "the About page's last frame holds";
  EXPECT_EQ(Shown(held, 6), MemberNamed("panel_about.png"));
  EXPECT_EQ(Shown(held, 3), MemberNamed("nav_about_over.gif")) << "the pointer is still over it";
  EXPECT_EQ(player->Frame().frame, 10);
}

TEST_F(LinkedPagesTest, EveryButtonOfEveryPageLeadsWhereItsLinkSays) {
  ASSERT_EQ(Import(kSite + "index.html").result, kOk);
  for (int from = 0; from < 4; ++from) {
    for (const auto& button : kButtons) {
      SCOPED_TRACE(std::string(kPages[from]) + ": " + button.label);
      player = std::make_unique<Player>(movie(), 1 + 5 * from);
      player->Start();
      EXPECT_EQ(Settle().frame, 5 + 5 * from) << "each page holds before the click";
      EXPECT_EQ(Click(button.x, button.y).frame, 1 + 5 * button.page);
      const PlayStep held = Settle();
      EXPECT_EQ(held.frame, 5 + 5 * button.page);
      EXPECT_EQ(Shown(held, 6),
                MemberNamed(std::string("panel_") + kPages[button.page] + ".png"));
      EXPECT_THAT(player->errors(), ::testing::IsEmpty());
    }
  }
}

// With behaviours off the pages are imported without navigation: no behaviour member, no frame
// script, and each page takes the 15 frames of a page without annotations.
TEST_F(LinkedPagesTest, WithoutBehavioursThePagesHaveNoNavigation) {
  hostsim::ImportRequest request;
  request.rolloverBehaviours = false;
  ASSERT_EQ(Import(kSite + "index.html", request).result, kOk);
  EXPECT_THAT(ScriptNames(movie()), ::testing::IsEmpty());
  EXPECT_EQ(BitmapNames(movie()).size(), 17u) << "the sharing does not depend on behaviours";
  EXPECT_EQ(movie().LastFrame(), 60);
  for (const auto& [number, frame] : movie().frames) {
    EXPECT_EQ(frame.script.member, 0) << "frame " << number;
    for (const auto& [channel, cell] : frame.sprites) EXPECT_TRUE(cell.scriptList.empty());
  }
  EXPECT_EQ(CellMember(46, 6), MemberNamed("panel_contact.png"));
}

// Each case is a page of one linked layer; the page it names exists where it can, with an image
// of its own, so a page read by mistake would show as a member.
TEST_F(LinkedPagesTest, LinksThatAreNotFollowedLeadNowhere) {
  static const struct {
    const char* name;
    const char* href;
    const char* target;  // a page written there, relative to the site's folder; empty: none
    bool folder;         // the target is a folder named like a page
    bool fifo;           // the target is a FIFO, which must not be waited on
    bool unreadable;     // the import says some page could not be read
  } kCases[] = {
      {"an absolute URL", "http://example.com/b.html", "", false, false, false},
      {"mailto", "mailto:author@example.com", "", false, false, false},
      {"javascript", "javascript:history.back()", "", false, false, false},
      {"a page above the folder", "../b.html", "../b.html", false, false, false},
      {"through .. out of the folder", "sub/../../b.html", "../b.html", false, false, false},
      {"a path from the root", "/b.html", "", false, false, false},
      {"a query", "b.html?page=2", "b.html", false, false, false},
      {"not a page", "b.txt", "b.txt", false, false, false},
      {"only a fragment", "#top", "", false, false, false},
      {"a page that does not exist", "missing.html", "", false, false, true},
      {"a folder named like a page", "folder.html", "folder.html", true, false, true},
      {"a FIFO named like a page", "fifo.html", "fifo.html", false, true, true},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    lmtest::PageFolder outer;
    const fs::path site = outer.dir() / "site";
    fs::create_directories(site / "images");
    fs::copy_file(lmtest::ImageFixture("rgb.png"), site / "images/a.png");
    fs::copy_file(lmtest::ImageFixture("plain.gif"), outer.dir() / "images/b.gif");
    fs::copy_file(lmtest::ImageFixture("plain.gif"), site / "images/b.gif");
    if (*c.target != '\0') {
      const fs::path target = site / c.target;
      if (c.folder) {
        fs::create_directories(target);
      } else if (c.fifo) {
        ASSERT_EQ(::mkfifo(target.c_str(), 0600), 0);
      } else {
        WriteSitePage(outer, fs::relative(target, outer.dir()).string(),
                      {{"images/b.gif", 10, 10}});
      }
    }
    const std::string page = WriteSitePage(outer, "site/index.html",
                                           {{"images/a.png", 0, 0, false, "", c.href}});
    const hostsim::ImportOutcome outcome = ImportAfresh(page);
    EXPECT_EQ(outcome.result, kOk);
    EXPECT_THAT(BitmapNames(movie()), ::testing::ElementsAre("a.png"));
    for (const std::string& name : ScriptNames(movie())) {
      EXPECT_EQ(name.rfind("LM Go to ", 0), std::string::npos) << name;
    }
    EXPECT_EQ(movie().LastFrame(), 15) << "one page's frames, without annotations";
    if (c.unreadable) {
      EXPECT_THAT(outcome.messages, ::testing::ElementsAre(kUnreadPages));
    } else {
      EXPECT_THAT(outcome.messages, ::testing::IsEmpty());
    }
  }
}

// A chain of 21 pages, each linking to the next: twenty are imported, and the twentieth's link
// leads nowhere.
TEST_F(LinkedPagesTest, TheTwentyFirstPageIsNotTaken) {
  lmtest::PageFolder folder;
  folder.AddImage("rgb.png", "a.png");
  std::string first;
  for (int i = 0; i < 21; ++i) {
    const std::string page = WriteSitePage(
        folder, "p" + std::to_string(i) + ".html",
        {{"images/a.png", 10 * i, 0, false, "", "p" + std::to_string(i + 1) + ".html"}});
    if (i == 0) first = page;
  }
  ASSERT_EQ(Import(first).result, kOk);
  // Without annotations a page takes 15 frames.
  EXPECT_EQ(movie().LastFrame(), 300);
  EXPECT_EQ(BitmapNames(movie()).size(), 20u) << "one image at another place on every page";
  EXPECT_NE(MemberNamed("LM Go to p19.html"), 0);
  EXPECT_EQ(MemberNamed("LM Go to p20.html"), 0);
  // The twentieth page's image leads nowhere; the nineteenth's to the twentieth.
  EXPECT_THAT(ScriptList(286, 1), ::testing::IsEmpty());
  EXPECT_THAT(ScriptList(271, 1), ::testing::ElementsAre(MemberNamed("LM Go to p19.html")));
  EXPECT_EQ(FrameScript(300), MemberNamed("LM Hold on Current Frame"));
}

TEST_F(LinkedPagesTest, EachPageIsTakenOnce) {
  static const struct {
    const char* name;
    std::vector<std::pair<std::string, std::vector<std::string>>> pages;  // file, its links
    std::vector<std::string> goTo;  // the go-to members made, in order
    int32_t frames;
  } kCases[] = {
      {"a loop", {{"a.html", {"b.html"}}, {"b.html", {"a.html"}}},
       {"LM Go to a.html", "LM Go to b.html"}, 30},
      {"a page linking to itself", {{"a.html", {"a.html"}}}, {"LM Go to a.html"}, 15},
      {"two spellings of one page", {{"a.html", {"b.html", "./b.html"}}, {"b.html", {}}},
       {"LM Go to b.html"}, 30},
      {"a spelling through a folder", {{"a.html", {"sub/../b.html", "b.html#top"}}, {"b.html", {}}},
       {"LM Go to b.html"}, 30},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    lmtest::PageFolder folder;
    folder.AddImage("rgb.png", "a.png");
    std::string first;
    int page = 0;
    for (const auto& [file, links] : c.pages) {
      std::vector<SiteLayer> layers;
      int layer = 0;
      // Each page's buttons at places of their own, so no member is shared between pages.
      for (const std::string& link : links) {
        layers.push_back({"images/a.png", 100 * page, 10 * layer++, false, "", link});
      }
      if (links.empty()) layers.push_back({"images/a.png", 100 * page, 0});
      const std::string path = WriteSitePage(folder, file, layers);
      if (first.empty()) first = path;
      ++page;
    }
    const hostsim::ImportOutcome outcome = ImportAfresh(first);
    ASSERT_EQ(outcome.result, kOk);
    EXPECT_THAT(outcome.messages, ::testing::IsEmpty());
    EXPECT_EQ(movie().LastFrame(), c.frames);
    std::vector<std::string> goTo;
    for (const std::string& name : ScriptNames(movie())) {
      if (name.rfind("LM Go to ", 0) == 0) goTo.push_back(name);
    }
    EXPECT_EQ(goTo, c.goTo);
  }
}

TEST_F(LinkedPagesTest, APageLinkingToItselfGoesToItsOwnFirstFrame) {
  lmtest::PageFolder folder;
  folder.AddImage("rgb.png", "a.png");
  const std::string page =
      WriteSitePage(folder, "a.html", {{"images/a.png", 0, 0, false, "", "a.html"}});
  ASSERT_EQ(Import(page).result, kOk);
  player = std::make_unique<Player>(movie(), 1);
  player->Start();
  EXPECT_EQ(Settle().frame, 15);
  EXPECT_THAT(ScriptList(1, 1), ::testing::ElementsAre(MemberNamed("LM Go to a.html")));
  EXPECT_EQ(Click(1, 1).frame, 1);
  EXPECT_EQ(Settle().frame, 15);
}

// Two pages; the second's layers differ from the first's as each case says. One set of members
// where the group is the same, two where anything of it differs, in every registration mode; and
// every sprite sits on the stage where its page puts it.
TEST_F(LinkedPagesTest, AGroupIsSharedOnlyWhereItIsExact) {
  static const struct {
    const char* name;
    std::vector<SiteLayer> second;
    size_t bitmaps;
  } kCases[] = {
      {"the same group at the same place",
       {{"images/b.gif", 40, 20, false, kThreeState}, {"images/c.gif", 40, 20, true},
        {"images/d.gif", 40, 20, true}},
       3},
      {"the same group at another place",
       {{"images/b.gif", 60, 20, false, kThreeState}, {"images/c.gif", 60, 20, true},
        {"images/d.gif", 60, 20, true}},
       6},
      {"a state layer of another image",
       {{"images/b.gif", 40, 20, false, kThreeState}, {"images/c.gif", 40, 20, true},
        {"images/e.gif", 40, 20, true}},
       6},
      {"the same images without the annotation",
       {{"images/b.gif", 40, 20}, {"images/c.gif", 40, 20, true}, {"images/d.gif", 40, 20, true}},
       6},
  };
  static const int kModes[] = {0, 1, 2};  // default, common centre, top-left
  for (int mode : kModes) {
    for (const auto& c : kCases) {
      SCOPED_TRACE(std::string(c.name) + ", registration " + std::to_string(mode));
      lmtest::PageFolder folder;
      for (const char* name : {"b.gif", "c.gif", "d.gif", "e.gif"}) {
        folder.AddImage("plain.gif", name);
      }
      const std::string first = WriteSitePage(
          folder, "a.html",
          {{"images/b.gif", 40, 20, false, kThreeState, "two.html"},
           {"images/c.gif", 40, 20, true},
           {"images/d.gif", 40, 20, true}});
      WriteSitePage(folder, "two.html", c.second);
      hostsim::ImportRequest request;
      request.registrationItem = mode;
      ASSERT_EQ(ImportAfresh(first, request).result, kOk);
      EXPECT_EQ(BitmapNames(movie()).size(), c.bitmaps);
      // The visible layer of each page is one sprite; where the page puts its image's corner.
      for (int32_t frame : {1, 6}) {
        const hostsim::SpriteCell* cell = movie().Cell(frame, 1);
        ASSERT_NE(cell, nullptr) << "frame " << frame;
        const MemberData* member = movie().Member(cell->member);
        ASSERT_NE(member, nullptr);
        const HostPoint reg = member->regPoint.value_or(HostPoint{0, 0});
        const SiteLayer& layer = frame == 1 ? SiteLayer{"", 40, 20} : c.second[0];
        // In every mode the image's corner is drawn where the page puts it: a shared member's
        // point moved twice would put the second page's sprite elsewhere.
        EXPECT_EQ(cell->loc.h - reg.h, layer.left) << "frame " << frame;
        EXPECT_EQ(cell->loc.v - reg.v, layer.top) << "frame " << frame;
      }
    }
  }
}

TEST_F(LinkedPagesTest, WithTheUpdateOptionNothingIsImported) {
  hostsim::ImportRequest request;
  request.updateMembers = true;
  const hostsim::ImportOutcome outcome = Import(kSite + "index.html", request);
  EXPECT_EQ(outcome.result, ErrUpdateRefused);
  EXPECT_THAT(outcome.messages,
              ::testing::ElementsAre("Update Members of an Earlier Import cannot be combined with "
                                     "Import Linked Pages. Nothing was imported."));
  ASSERT_EQ(outcome.desktop.messageBoxes.size(), 1u);
  EXPECT_EQ(outcome.desktop.messageBoxes[0].icon, "warning") << "the module's message style";
  EXPECT_TRUE(movie().CastLib(1)->members.empty());
  EXPECT_TRUE(movie().frames.empty());
  // The options were stored as chosen, as any import stores them.
  const hostsim::PreferenceRecord* linked = standard().preferences()->Find("linkedPages");
  ASSERT_NE(linked, nullptr);
  EXPECT_EQ(linked->bytes, std::vector<uint8_t>{1});
  // The update is chosen for the one import and never stored.
  EXPECT_EQ(standard().preferences()->Find("updateMembers"), nullptr);
}

TEST_F(LinkedPagesTest, APageThatCannotBeReadIsSkippedAndSaid) {
  lmtest::PageFolder folder;
  folder.AddImage("rgb.png", "a.png");
  folder.AddImage("plain.gif", "b.gif");
  const std::string first = WriteSitePage(
      folder, "a.html",
      {{"images/a.png", 0, 0, false, kThreeState, "gone.html"},
       {"images/a.png", 0, 40, false, kThreeState, "b.html"},
       {"images/missing.png", 0, 80}});
  WriteSitePage(folder, "b.html", {{"images/b.gif", 0, 0}});
  const hostsim::ImportOutcome outcome = Import(first);
  EXPECT_EQ(outcome.result, kOk);
  EXPECT_THAT(outcome.messages,
              ::testing::ElementsAre("Some images referenced in the HTML could not be found. " +
                                     kUnreadPages));
  EXPECT_EQ(movie().LastFrame(), 10) << "the page read follows the first, 5 frames each";
  EXPECT_EQ(MemberNamed("LM Go to gone.html"), 0);
  EXPECT_NE(MemberNamed("LM Go to b.html"), 0);
}

// The option is kept under its own key, one byte, apart from the option record: written when it
// is on or when the store already holds it, so a store from before the option stays as it was and
// "myData" stays 8 bytes; read after the record, anything but a one-byte 1 as off.
TEST(LinkedPagesFlagTest, TheFlagIsStoredUnderItsOwnKeyOnlyOnceItWasOn) {
  using Bytes = std::vector<uint8_t>;
  static const struct {
    const char* name;
    std::optional<Bytes> stored;  // "linkedPages" before the import
    std::optional<bool> answer;   // what the author sets in the dialog
    WPARAM shown;                 // the check box as the dialog opened
    std::optional<Bytes> after;
    int32_t lastFrame;            // 20 for the site, 5 for its first page alone
  } kCases[] = {
      {"never stored, left off", std::nullopt, std::nullopt, BST_UNCHECKED, std::nullopt, 5},
      {"never stored, unchecked", std::nullopt, false, BST_UNCHECKED, std::nullopt, 5},
      {"never stored, checked", std::nullopt, true, BST_UNCHECKED, Bytes{1}, 20},
      {"stored on, left", Bytes{1}, std::nullopt, BST_CHECKED, Bytes{1}, 20},
      {"stored on, unchecked", Bytes{1}, false, BST_CHECKED, Bytes{0}, 5},
      {"stored off, left", Bytes{0}, std::nullopt, BST_UNCHECKED, Bytes{0}, 5},
      {"stored 2 reads as off", Bytes{2}, std::nullopt, BST_UNCHECKED, Bytes{0}, 5},
      {"two bytes are not read", Bytes{1, 1}, std::nullopt, BST_UNCHECKED, Bytes{1, 1}, 5},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    WinapiReset();
    hostsim::StandardHost standard;
    hostsim::PreferenceStoreObject* store = standard.preferences();
    ASSERT_NE(store, nullptr);
    if (c.stored) {
      ASSERT_EQ(store->Put("linkedPages", kValueTypeBytes, *c.stored), kOk);
    }
    hostsim::ImportRequest request{.modulePath = LM_MODULE_PATH, .page = kSite + "index.html"};
    request.linkedPages = c.answer;
    const hostsim::ImportOutcome outcome = hostsim::RunImportSession(standard, request);
    ASSERT_EQ(outcome.result, kOk) << outcome.error;
    EXPECT_TRUE(outcome.ledger.Clean()) << ::testing::PrintToString(outcome.holders);
    const WinapiDialogControl* box = nullptr;
    for (const WinapiDialogControl& control : outcome.desktop.controls) {
      if (control.id == 1010) box = &control;
    }
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text, "Import Linked Pages");
    EXPECT_EQ(box->check, c.shown);
    const hostsim::PreferenceRecord* record = store->Find("linkedPages");
    if (c.after) {
      ASSERT_NE(record, nullptr);
      EXPECT_EQ(record->type, kValueTypeBytes);
      EXPECT_EQ(record->bytes, *c.after);
    } else {
      EXPECT_EQ(record, nullptr);
    }
    ASSERT_NE(store->Find("myData"), nullptr);
    EXPECT_EQ(store->Find("myData")->bytes.size(), 8u);
    EXPECT_EQ(standard.movie().LastFrame(), c.lastFrame);
    EXPECT_EQ(standard.loader().Unload(), kOk);
  }
}

}  // namespace
