// The player's host model on hand-made movies: when spans begin and end, the order of the
// messages, who is under the pointer, and what a script error ends. Behaviour scripts here only
// write down what reached them.
#include "hostsim/player/player.h"

#include <nlohmann/json.hpp>

#include "hostsim/movie/movie_document.h"
#include "hostsim/movie/movie_script_world.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using hostsim::MovieModel;
using hostsim::Player;
using ::testing::ElementsAre;
namespace norvo = hostsim::norvo;

// Writes "<what> <channel>" into the global list gLog for each message it gets.
const char kRecorder[] =
    "global gLog\r"
    "property spriteNum\r"
    "on Note me, what\r"
    "  if voidP(gLog) then gLog = []\r"
    "  append(gLog, what && spriteNum)\r"
    "end\r"
    "on beginSprite me\r"
    "  Note(me, \"begin\")\r"
    "  sendAllSprites(#Hello, spriteNum)\r"
    "end\r"
    "on Hello me, from\r"
    "  Note(me, \"hello from \" & from & \" to\")\r"
    "end\r"
    "on endSprite me\r"
    "  Note(me, \"end\")\r"
    "end\r"
    "on mouseEnter me\r"
    "  Note(me, \"enter\")\r"
    "end\r"
    "on mouseLeave me\r"
    "  Note(me, \"leave\")\r"
    "end\r"
    "on mouseDown me\r"
    "  Note(me, \"down\")\r"
    "end\r"
    "on mouseUp me\r"
    "  Note(me, \"up\")\r"
    "end\r"
    "on mouseUpOutside me\r"
    "  Note(me, \"upOutside\")\r"
    "end\r";

class PlayerTest : public ::testing::Test {
 protected:
  MovieModel movie;

  // Member `number` of cast library 1: a bitmap `width` by `height` with its regPoint.
  void Bitmap(int32_t number, int32_t width, int32_t height, HostPoint reg = {0, 0}) {
    hostsim::MediaRecord media;
    media.width = width;
    media.height = height;
    hostsim::MemberData& member = movie.castLibs[1].members[number];
    member.type = "bitmap";
    member.regPoint = reg;
    member.media = movie.media->Add(media);
  }
  void Script(int32_t number, const std::string& text) {
    hostsim::MemberData& member = movie.castLibs[1].members[number];
    member.type = "script";
    member.scriptText = text;
  }
  // A span of `channel` over frames first..last showing `member` at `loc`, with the scripts.
  void Span(int32_t channel, int32_t member, int32_t first, int32_t last, HostPoint loc,
            std::vector<int32_t> scripts = {}) {
    for (int32_t f = first; f <= last; ++f) {
      hostsim::SpriteCell& cell = movie.frames[f].sprites[channel];
      cell.member = {1, member};
      cell.loc = loc;
      cell.tweened = f == first ? 0 : 1;
      cell.scriptList.clear();
      for (int32_t s : scripts) cell.scriptList.push_back({1, s});
    }
  }
  std::vector<std::string> Log(Player& player) {
    std::vector<std::string> log;
    auto found = player.interpreter().globals().find("glog");
    if (found == player.interpreter().globals().end()) return log;
    auto& list = std::get<norvo::ListRef>(found->second);
    for (const norvo::Value& v : list->values) log.push_back(std::get<std::string>(v));
    list->values.clear();
    return log;
  }
};

TEST_F(PlayerTest, SpansBeginAndEndAndMessagesGoInTheHostsOrder) {
  Bitmap(1, 10, 10);
  Script(9, kRecorder);
  Span(1, 1, 1, 3, {0, 0}, {9});
  Span(2, 1, 2, 3, {0, 0}, {9});
  Span(3, 1, 2, 3, {0, 0}, {9});
  // Frame 1's script holds the playhead there once the test says so.
  Script(8, "global gHold\ron exitFrame me\r  if gHold = 1 then go the frame\rend\r");
  movie.frames[1].script = {1, 8};
  Player player(movie, 1);

  player.Start();
  EXPECT_THAT(Log(player), ElementsAre("begin 1", "hello from 1 to 1"));

  // Two spans begin together: both have their behaviours before either beginSprite runs.
  EXPECT_EQ(player.Frame().frame, 2);
  EXPECT_THAT(Log(player), ElementsAre("begin 2", "hello from 2 to 1", "hello from 2 to 2",
                                       "hello from 2 to 3", "begin 3", "hello from 3 to 1",
                                       "hello from 3 to 2", "hello from 3 to 3"));

  // Each sprite under the pointer hears for itself, covered or not; the rollover is the top.
  hostsim::PlayStep step = player.Move(5, 5);
  EXPECT_EQ(step.frame, 3);
  EXPECT_EQ(step.rollover, 3);
  EXPECT_THAT(Log(player), ElementsAre("enter 1", "enter 2", "enter 3"));

  // After the last frame comes frame 1: the spans of channels 2 and 3 end; channel 1's span holds
  // both frames, so it neither ends nor begins again, and nobody enters anew.
  ASSERT_FALSE(player.interpreter().Do("global gHold\rgHold = 1").error);
  step = player.Frame();
  EXPECT_EQ(step.frame, 1);
  EXPECT_EQ(step.rollover, 1);
  EXPECT_THAT(Log(player), ElementsAre("end 2", "end 3"));

  player.Down();
  EXPECT_THAT(Log(player), ElementsAre("down 1"));
  step = player.Move(50, 50);
  EXPECT_THAT(Log(player), ElementsAre("leave 1"));
  step = player.Up();
  EXPECT_FALSE(step.mouseDown);
  EXPECT_THAT(Log(player), ElementsAre("upOutside 1"));
  player.Move(9, 9);
  player.Down();
  player.Up();
  EXPECT_THAT(Log(player), ElementsAre("enter 1", "down 1", "up 1"));
  EXPECT_TRUE(player.errors().empty());
}

TEST_F(PlayerTest, OnlyAVisibleBitmapSpriteIsUnderThePointerInsideItsHalfOpenRectangle) {
  Bitmap(1, 10, 4, {2, 5});  // loc (v 10, h 20) minus regPoint: left 15, top 8
  Script(8, "on beginSprite me\r  sprite(4).visible = FALSE\rend\r");
  Span(1, 1, 1, 1, {10, 20}, {8});
  Span(2, 1, 1, 1, {10, 20});
  Span(3, 8, 1, 1, {10, 20});  // shows a script member: no rectangle
  Span(4, 1, 1, 1, {10, 20});  // hidden by channel 1's script
  Player player(movie, 1);
  player.Start();
  static const struct {
    int32_t x, y, rollover;
  } kPoints[] = {
      {15, 8, 1}, {24, 11, 1}, {25, 11, 0}, {24, 12, 0}, {14, 8, 0}, {15, 7, 0}, {20, 10, 1},
  };
  for (const auto& p : kPoints) {
    // Above channel 2, channel 3 has no rectangle and channel 4 is hidden.
    const hostsim::PlayStep step = player.Move(p.x, p.y);
    EXPECT_EQ(step.rollover, p.rollover ? 2 : 0) << p.x << "," << p.y;
  }
  EXPECT_TRUE(player.errors().empty());
}

TEST_F(PlayerTest, AScriptErrorEndsItsEventAndTheRestOfTheFramePlaysOn) {
  Bitmap(1, 10, 10);
  Script(9, kRecorder);
  Script(7,
         "global gLog\r"
         "on mouseEnter me\r"
         "  append(gLog, \"before\")\r"
         "  Fails(me)\r"
         "  append(gLog, \"after\")\r"
         "end\r"
         "on Fails me\r"
         "  return 1 / 0\r"
         "end\r"
         "on exitFrame me\r"
         "  repeat while TRUE\r"
         "  end repeat\r"
         "end\r");
  Script(6, "on beginSprite me\r  x = (\rend\r");  // never attached: a syntax error
  Span(1, 1, 1, 1, {0, 0}, {9, 7, 6});
  Span(2, 1, 1, 1, {0, 0}, {9});
  Player player(movie, 1);
  player.Start();
  Log(player);
  player.Move(1, 1);
  EXPECT_THAT(Log(player), ElementsAre("enter 1", "before", "enter 2"));
  ASSERT_EQ(player.errors().size(), 4u);  // the syntax error, exitFrame at start, then two
  const norvo::ScriptError& syntax = player.errors()[0];
  EXPECT_EQ(syntax.member.member, 6);
  EXPECT_EQ(syntax.handler, "beginSprite");
  EXPECT_EQ(syntax.line, 2);
  const norvo::ScriptError& division = player.errors()[2];
  EXPECT_EQ(division.member.member, 7);
  EXPECT_EQ(division.handler, "Fails");
  EXPECT_EQ(division.line, 8);
  EXPECT_THAT(division.text, ::testing::HasSubstr("division by zero"));
  EXPECT_THAT(player.errors()[3].text, ::testing::HasSubstr("statements in one event"));
  EXPECT_EQ(player.errors()[3].handler, "exitFrame");
}

// A statement means the same while the movie is edited (the movie's "do" handler) and in play:
// the playhead goes to frames 1 to the score's last frame only, and members, sprites and the
// score read alike.
TEST_F(PlayerTest, StatementsMeanTheSameWhileEditedAndInPlay) {
  Bitmap(1, 10, 10);
  movie.castLibs[1].members[1].name = "Logo";
  Span(2, 1, 1, 3, {10, 20});  // the score's last frame is 3, far below maxFrames
  ASSERT_EQ(movie.LastFrame(), 3);
  static const struct {
    const char* statement;
    const char* answer;  // what `r` holds afterwards; null: a script error naming `error`
    const char* error;
  } kStatements[] = {
      {"go to frame 1", "1", nullptr},
      {"go 3", "1", nullptr},
      {"go to frame 4", nullptr, "outside the score's 1..3"},
      {"go to frame 32000", nullptr, "outside the score's 1..3"},
      {"go 0", nullptr, "outside the score's 1..3"},
      {"go(-1)", nullptr, "outside the score's 1..3"},
      {"r = [the frame, the lastFrame, the mouseUp, the mouseDown, the rollover]",
       "[1, 3, 1, 0, 0]", nullptr},
      {"r = member(\"logo\").name & member(1).type", "Logo#bitmap", nullptr},
      {"r = [sprite(2).member, sprite(2).loc, sprite(2).locH, sprite(2).visible]",
       "[(member 1 of castLib 1), point(20, 10), 20, 1]", nullptr},
      {"r = [sprite(5).member, sprite(5).loc, sprite(5).visible]",
       "[(member 0 of castLib 0), point(0, 0), 1]", nullptr},
      {"r = sprite(2).width", nullptr, "a sprite has no property width"},
      {"r = member(2).size", nullptr, "a member has no property size"},
  };
  hostsim::MovieScriptWorld edited(movie);
  norvo::Interpreter editing(edited);
  Player player(movie, 1);
  player.Start();
  for (const auto& c : kStatements) {
    const std::string text = std::string("global r\rr = 1\r") + c.statement;
    norvo::Interpreter* sides[] = {&editing, &player.interpreter()};
    for (norvo::Interpreter* side : sides) {
      const char* where = side == &editing ? "edited" : "played";
      movie.frame = 1;
      norvo::Interpreter::Outcome outcome = side->Do(text);
      if (c.answer == nullptr) {
        ASSERT_TRUE(outcome.error) << where << ": " << c.statement;
        EXPECT_THAT(outcome.error->text, ::testing::HasSubstr(c.error)) << where;
        continue;
      }
      ASSERT_FALSE(outcome.error) << where << ": " << c.statement << ": " << outcome.error->text;
      EXPECT_EQ(norvo::Text(side->globals().at("r")), c.answer) << where << ": " << c.statement;
    }
  }
  // The edited movie's playhead moves at once (the player's when its frame is done).
  movie.frame = 1;
  ASSERT_FALSE(editing.Do("go 3").error);
  EXPECT_EQ(movie.frame, 3);
}

// A step is one event with one budget, however many behaviours answer it: a script list that
// names one script twice does not double what the step may do.
TEST_F(PlayerTest, AStepHasOneBudgetHoweverManyBehavioursAnswer) {
  Bitmap(1, 10, 10);
  Script(7, "on exitFrame me\r  repeat with i = 1 to 600000\r  end repeat\rend\r");
  Span(1, 1, 1, 2, {0, 0}, {7, 7});
  Player player(movie, 1);
  player.Start();
  ASSERT_EQ(player.errors().size(), 1u);  // the second copy ran out
  EXPECT_THAT(player.errors()[0].text, ::testing::HasSubstr("statements in one event"));
  player.Frame();  // the next step has a budget of its own
  EXPECT_EQ(player.errors().size(), 2u);
}

// What `do` ran is kept for the whole play, so it is held to the memory budget across steps: each
// step here runs 40 MiB of statements.
TEST_F(PlayerTest, StatementsRunWithDoAreHeldToTheMemoryBudgetOverThePlay) {
  Bitmap(1, 10, 10);
  Script(7,
         "on exitFrame me\r  s = \"ab\"\r  repeat with i = 1 to 19\r    s = s & s\r  end repeat\r"
         "  repeat with i = 1 to 40\r    do \"-- \" & s\r  end repeat\rend\r");
  Span(1, 1, 1, 1, {0, 0}, {7});
  Player player(movie, 1);
  size_t done = 0;
  for (int step = 0; step < 7; ++step) done += player.Frame().done.size();
  EXPECT_LT(done, 7u * 40u);
  EXPECT_GE(done, 6u * 40u);
  ASSERT_FALSE(player.errors().empty());
  EXPECT_THAT(player.errors().back().text, ::testing::HasSubstr("in this play hold more than 256 MiB"));
}

// A saved movie's script texts are held to 1 MiB per member and 16 MiB in all when it is loaded;
// the interpreter refuses a longer member's script on its own too.
TEST(MovieScriptLimits, ScriptTextsBeyondTheLimitsAreRefusedWhenTheMovieIsLoaded) {
  constexpr size_t kMiB = 1u << 20;
  static const struct {
    std::vector<size_t> sizes;  // one script member each
    const char* refusal;        // none: the movie loads
  } kMovies[] = {
      {{kMiB}, nullptr},
      {{kMiB + 1}, "member 1 of castLib 1 is 1048577 bytes, over the 1 MiB"},
      {std::vector<size_t>(16, kMiB), nullptr},
      {std::vector<size_t>(17, kMiB), "over the 16 MiB a movie may hold"},
  };
  for (const auto& c : kMovies) {
    nlohmann::json members = nlohmann::json::array();
    for (size_t i = 0; i < c.sizes.size(); ++i) {
      members.push_back({{"number", i + 1},
                         {"type", "script"},
                         {"scriptType", "score"},
                         {"scriptText", std::string(c.sizes[i], ' ')}});
    }
    const nlohmann::json document = {
        {"castLibs", {{{"number", 1}, {"name", "Internal"}, {"members", members}}}}};
    MovieModel movie;
    std::string error;
    const bool loaded = hostsim::MovieFromJson(document, movie, &error);
    if (c.refusal == nullptr) {
      EXPECT_TRUE(loaded) << c.sizes.size() << ": " << error;
    } else {
      EXPECT_FALSE(loaded) << c.sizes.size();
      EXPECT_THAT(error, ::testing::HasSubstr(c.refusal));
      EXPECT_TRUE(movie.castLibs[1].members.empty());
    }
  }
  MovieModel movie;
  hostsim::MovieScriptWorld world(movie);
  norvo::Interpreter interpreter(world);
  std::optional<norvo::ScriptError> error;
  EXPECT_TRUE(interpreter.Compile({1, 1}, std::string(kMiB, ' '), &error));
  EXPECT_FALSE(interpreter.Compile({1, 2}, std::string(kMiB + 1, ' '), &error));
  ASSERT_TRUE(error);
  EXPECT_THAT(error->text, ::testing::HasSubstr("longer than 1048576 bytes"));
}

// What the movie walks for a statement (members searched by name, the frames of a span given a
// script list) counts against the event's budget like the lists a
// script walks itself.
TEST_F(PlayerTest, WhatTheMovieWalksForAStatementCountsAgainstTheBudget) {
  for (int32_t number = 1; number <= 20000; ++number) {
    hostsim::MemberData& member = movie.castLibs[1].members[number];
    member.type = "script";
    member.name = "m" + std::to_string(number);
    member.scriptText = "";
  }
  Span(1, 1, 1, 30000, {0, 0});
  static const struct {
    const char* loop;  // run 1000 times
  } kWalks[] = {
      {"x = member(\"m20000\")"},
      {"sprite(1).setScriptList([[(member 2 of castLib 1), 0]])"},
  };
  hostsim::MovieScriptWorld edited(movie);
  norvo::Interpreter interpreter(edited);
  for (const auto& walk : kWalks) {
    norvo::Interpreter::Outcome outcome = interpreter.Do(
        std::string("repeat with i = 1 to 1000\r  ") + walk.loop + "\rend repeat");
    ASSERT_TRUE(outcome.error) << walk.loop;
    EXPECT_THAT(outcome.error->text, ::testing::HasSubstr("statements in one event")) << walk.loop;
    // Once, it is well within the budget.
    outcome = interpreter.Do(walk.loop);
    EXPECT_FALSE(outcome.error) << walk.loop << ": " << outcome.error->text;
  }
}

}  // namespace

