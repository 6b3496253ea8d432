// A page imported and played the way a visitor uses it: the pointer over every rollover and
// button, each pressed and released, switched ON and OFF again. Every sprite must stay where the
// page puts it in every step: a button whose state images are missing or misplaced shows the
// images of the layers after it, which lie elsewhere on the page, and so leaves its place.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "support/tool_run.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

struct Rect {
  int64_t left, top, right, bottom;
  bool operator==(const Rect&) const = default;
};

std::string Shown(const Rect& r) {
  return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + ")-(" +
         std::to_string(r.right) + "," + std::to_string(r.bottom) + ")";
}

void PrintTo(const Rect& r, std::ostream* os) { *os << Shown(r); }

struct Member {
  std::string name;
  int64_t width = 0, height = 0, regH = 0, regV = 0;
};

// A sprite as the score holds it in the span's first frame.
struct Sprite {
  int channel = 0;
  int64_t locH = 0, locV = 0;
  int member = 0;
  std::set<std::string> behaviours;
};

class PageSessionTest : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    dir = fs::path(testing::TempDir()) / ("page_session_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  // Where the sprite draws `member`: its location less the member's registration point.
  Rect Drawn(const Sprite& sprite, int member) const {
    const Member& m = members.at(member);
    const int64_t left = sprite.locH - m.regH;
    const int64_t top = sprite.locV - m.regV;
    return Rect{left, top, left + m.width, top + m.height};
  }

  void Load(const json& movie) {
    for (const json& m : movie["castLibs"][0]["members"]) {
      Member member;
      member.name = m["name"];
      if (m["type"] == "bitmap") {
        member.width = m["width"];
        member.height = m["height"];
        member.regH = m["regPoint"]["h"];
        member.regV = m["regPoint"]["v"];
      }
      members[m["number"].get<int>()] = member;
    }
    for (const json& s : movie["score"]["frames"][0]["sprites"]) {
      Sprite sprite;
      sprite.channel = s["channel"];
      sprite.locH = s["loc"]["h"];
      sprite.locV = s["loc"]["v"];
      sprite.member = s["member"]["member"];
      for (const json& script : s["scriptList"]) {
        sprite.behaviours.insert(members.at(script["member"].get<int>()).name);
      }
      sprites.push_back(sprite);
    }
  }

  fs::path dir;
  std::map<int, Member> members;
  std::vector<Sprite> sprites;
};

const std::set<std::string> kButtonBehaviours = {"LM Rollover Member Change",
                                                 "LM Multi State Button", "LM 3 State Button"};

TEST_P(PageSessionTest, EveryButtonStaysAtItsPlaceInEveryStep) {
  const fs::path page = fs::path(LM_SOURCE_DIR) / GetParam();
  const fs::path saved = dir / "movie.json";
  const lmtest::ToolRun import = lmtest::RunTool(
      LM_TOOL_PATH, {page.string(), "--no-prefs", "--save", saved.string()}, dir / "import.txt");
  ASSERT_EQ(import.exit, 0) << import.out << import.err;
  Load(json::parse(lmtest::ReadAll(saved)));

  // The page's own places, from the images the sprites begin with; a point outside all of them.
  std::map<int, Rect> place;
  int64_t farRight = 0, farBottom = 0;
  std::vector<const Sprite*> buttons;
  for (const Sprite& sprite : sprites) {
    place[sprite.channel] = Drawn(sprite, sprite.member);
    farRight = std::max(farRight, place[sprite.channel].right);
    farBottom = std::max(farBottom, place[sprite.channel].bottom);
    for (const std::string& name : sprite.behaviours) {
      if (kButtonBehaviours.count(name) != 0) {
        buttons.push_back(&sprite);
        break;
      }
    }
  }
  ASSERT_FALSE(buttons.empty()) << "the page has no rollover or button";

  // Over each button, press, release (ON), away; then each again (OFF, or ON with the others
  // switched OFF), so every state of every button is drawn at least once.
  std::vector<std::string> events;
  const std::string away = "move " + std::to_string(farRight + 5) + "," + std::to_string(farBottom + 5);
  std::map<size_t, int> overStep;  // the step at which the pointer first came over a button
  for (int round = 0; round < 2; ++round) {
    for (const Sprite* button : buttons) {
      const Rect& r = place[button->channel];
      if (round == 0) overStep[events.size() + 1] = button->channel;
      events.push_back("move " + std::to_string((r.left + r.right) / 2) + "," +
                       std::to_string((r.top + r.bottom) / 2));
      events.push_back("down");
      events.push_back("up");
      events.push_back(away);
    }
  }
  std::string joined;
  for (const std::string& e : events) joined += (joined.empty() ? "" : "; ") + e;
  const lmtest::ToolRun play = lmtest::RunTool(
      LM_PLAY_TOOL_PATH, {saved.string(), "--json", "--events", joined}, dir / "play.txt");
  ASSERT_EQ(play.exit, 0) << play.err;
  const json doc = json::parse(play.out, nullptr, false);
  ASSERT_FALSE(doc.is_discarded()) << play.out;
  EXPECT_EQ(doc["errors"], json::array());
  ASSERT_EQ(doc["steps"].size(), events.size() + 1);

  std::map<int, const Sprite*> byChannel;
  for (const Sprite& sprite : sprites) byChannel[sprite.channel] = &sprite;
  for (size_t i = 0; i < doc["steps"].size(); ++i) {
    const json& step = doc["steps"][i];
    for (const json& shown : step["sprites"]) {
      const int channel = shown["channel"];
      const int member = shown["member"]["member"];
      ASSERT_EQ(byChannel.count(channel), 1u) << "step " << i << ": channel " << channel;
      const Rect drawn = Drawn(*byChannel[channel], member);
      EXPECT_EQ(drawn, place[channel])
          << "step " << i << " (" << step["event"] << "): channel " << channel << " shows "
          << members[member].name << " at " << Shown(drawn) << ", its place is "
          << Shown(place[channel]);
    }
    // Each button answers the pointer: the image changes as the pointer comes over it, so the
    // places above were checked on the state images too, not on the standard image alone.
    if (overStep.count(i) != 0) {
      const int channel = overStep[i];
      EXPECT_EQ(step["rollover"], channel) << "step " << i;
      int member = 0;
      for (const json& shown : step["sprites"]) {
        if (shown["channel"] == channel) member = shown["member"]["member"];
      }
      EXPECT_NE(member, byChannel[channel]->member)
          << "step " << i << ": channel " << channel << " shows no over image";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Pages, PageSessionTest, ::testing::Values("examples/navbar/index.html",
                                                   "tests/fixtures/page_from_format/index.html"),
                         [](const auto& info) {
                           std::string name = fs::path(info.param).parent_path().filename();
                           return name.empty() ? std::string("page") : name;
                         });

}  // namespace
