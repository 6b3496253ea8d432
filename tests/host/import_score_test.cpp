// Score writing through the loaded library: the span of frames from the playhead or the
// selection, the channel search, the cells and their colours, the hold behaviour in the last frame
// script, the playhead, and one script-list statement per sprite with a role.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/result_codes.h"
#include "hostsim/session/import_session.h"
#include "support/module_fixture.h"
#include "support/page_fixture.h"
#include "winapi/control.h"

// Requests and layers name only what a test varies; the rest keep their defaults.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

inline bool operator==(const MemberRef& a, const MemberRef& b) {
  return a.castLib == b.castLib && a.member == b.member;
}

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using lmtest::PageLayer;

class ImportScoreTest : public lmtest::ModuleFixture {
 protected:
  void SetUp() override {
    WinapiReset();
    lmtest::ModuleFixture::SetUp();
    image = folder.AddImage("rgb.png", "a.png");  // 5 wide, 4 high
  }

  hostsim::ImportOutcome Import(const std::vector<PageLayer>& layers,
                                hostsim::ImportRequest request = {}) {
    request.modulePath = LM_MODULE_PATH;
    request.page = folder.WritePage(layers);
    hostsim::ImportOutcome outcome = hostsim::RunImportSession(standard(), request);
    EXPECT_EQ(outcome.result, kOk) << outcome.error;
    EXPECT_TRUE(outcome.ledger.Clean()) << ::testing::PrintToString(outcome.holders);
    return outcome;
  }

  hostsim::MovieModel& movie() { return standard().movie(); }
  const hostsim::SpriteCell* Cell(int32_t frame, int32_t channel) {
    return movie().Cell(frame, channel);
  }
  // The channels holding a sprite in `frame`.
  std::vector<int32_t> Channels(int32_t frame) {
    std::vector<int32_t> channels;
    auto found = movie().frames.find(frame);
    if (found == movie().frames.end()) return channels;
    for (const auto& [channel, cell] : found->second.sprites) {
      if (cell.Occupied()) channels.push_back(channel);
    }
    return channels;
  }
  std::vector<int32_t> FramesWithSprites() {
    std::vector<int32_t> frames;
    for (const auto& [number, frame] : movie().frames) {
      if (!Channels(number).empty()) frames.push_back(number);
    }
    return frames;
  }
  std::vector<std::string> Statements() {
    std::vector<std::string> texts;
    for (const auto& statement : movie().statements) {
      texts.push_back(statement.text + (statement.ok ? "" : " [failed: " + statement.reason + "]"));
    }
    return texts;
  }
  std::vector<int32_t> Range(int32_t first, int32_t last) {
    std::vector<int32_t> numbers;
    for (int32_t n = first; n <= last; ++n) numbers.push_back(n);
    return numbers;
  }

  lmtest::PageFolder folder;
  std::string image;
};

TEST_F(ImportScoreTest, APageWithoutAnnotationsFillsFifteenFramesAndNoMore) {
  movie().frame = 4;
  Import({{image, 0, 0}, {image, 10, 0}, {image, 20, 0, true}});
  EXPECT_EQ(movie().CastLib(1)->members.size(), 3u) << "no behaviour members";
  EXPECT_EQ(FramesWithSprites(), Range(4, 18));
  for (int32_t frame = 4; frame <= 18; ++frame) {
    EXPECT_THAT(Channels(frame), ElementsAre(1, 2)) << "the hidden layer gets no sprite";
    EXPECT_EQ(movie().frames[frame].script.member, 0);
    EXPECT_EQ(Cell(frame, 1)->tweened, frame == 4 ? 0 : 1);
    EXPECT_EQ(Cell(frame, 1)->member.member, 1);
    EXPECT_EQ(Cell(frame, 2)->member.member, 2);
    EXPECT_EQ(Cell(frame, 2)->size.v, 4);
    EXPECT_EQ(Cell(frame, 2)->size.h, 5);
    EXPECT_EQ(Cell(frame, 2)->scorecolor, 0);
  }
  EXPECT_THAT(Statements(), IsEmpty());
  EXPECT_EQ(movie().frame, 4);
}

// Ten visible layers: a multi-state button first, a rollover with swap seventh, so that the
// behaviours come after the ten bitmaps as 11 hold, 12 rollover, 13 multi-state, 14 visibility.
TEST_F(ImportScoreTest, AnnotationsAddBehavioursHoldTheLastFrameAndAttachScriptLists) {
  std::vector<PageLayer> layers(10, PageLayer{image});
  layers[0].annotation = "rollover=0 navbutton=1 swap=0";
  layers[6].annotation = "rollover=1 navbutton=0 swap=1";
  Import(layers);

  const auto& members = movie().CastLib(1)->members;
  ASSERT_EQ(members.size(), 14u);
  const char* names[] = {"LM Hold on Current Frame", "LM Rollover Member Change",
                         "LM Multi State Button", "LM Rollover Changes next Sprite Visibility"};
  for (int32_t n = 11; n <= 14; ++n) {
    EXPECT_EQ(members.at(n).type, "script");
    EXPECT_EQ(members.at(n).name, names[n - 11]);
    EXPECT_EQ(members.at(n).scriptType, "score");
  }

  EXPECT_EQ(FramesWithSprites(), Range(1, 5));
  EXPECT_EQ(movie().frames[5].script.member, 11) << "hold in the fifth frame's script cell";
  for (int32_t frame = 1; frame <= 4; ++frame) EXPECT_EQ(movie().frames[frame].script.member, 0);

  std::vector<int32_t> colours;
  for (int32_t channel = 1; channel <= 10; ++channel) colours.push_back(Cell(3, channel)->scorecolor);
  EXPECT_THAT(colours, ElementsAre(4, 0, 0, 0, 0, 0, 5, 1, 0, 0));

  EXPECT_THAT(Statements(),
              ElementsAre("sprite(1).setScriptList([[(member 13 of castLib 1),0]])",
                          "sprite(7).setScriptList([[(member 12 of castLib 1),0],"
                          "[(member 14 of castLib 1),0]])"));
  for (int32_t frame = 1; frame <= 5; ++frame) {
    EXPECT_THAT(Cell(frame, 7)->scriptList,
                ElementsAre(MemberRef{1, 12}, MemberRef{1, 14}))
        << "frame " << frame;
  }
  EXPECT_EQ(movie().frame, 1);
}

TEST_F(ImportScoreTest, TheSelectionChoosesChannelsAndFrames) {
  static const struct {
    hostsim::Value selection;
    int32_t playhead;
    int32_t firstChannel;
    int32_t firstFrame;
    int32_t lastFrame;
  } kCases[] = {
      {hostsim::SelectionValue{{{3, 4, 10, 20}}}, 2, 3, 10, 20},
      {hostsim::SelectionValue{{{3, 4, 10, 20}, {8, 9, 30, 40}}}, 2, 3, 10, 20},
      {hostsim::SelectionValue{{{1, 1, 7, 7}}}, 2, 1, 2, 16},
      {hostsim::SelectionValue{{{5, 5, 9, 3}}}, 6, 5, 6, 20},
      {hostsim::SelectionValue{}, 2, 1, 2, 16},
      {std::string("3, 4, 10, 20"), 2, 1, 2, 16},
      {std::string("[3, 4, 10, 20]"), 2, 1, 2, 16},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(hostsim::ValueText(c.selection, standard().host().symbols()));
    movie().frames.clear();
    movie().frame = c.playhead;
    movie().scoreSelection = c.selection;
    Import({{image}, {image, 5, 5}});
    EXPECT_EQ(FramesWithSprites(), Range(c.firstFrame, c.lastFrame));
    EXPECT_THAT(Channels(c.firstFrame), ElementsAre(c.firstChannel, c.firstChannel + 1));
    EXPECT_EQ(movie().frame, c.firstFrame) << "the playhead goes to the span's first frame";
  }
}

// Selections at and past the limits of 32-bit numbers and of the host's score (frames 1..32000,
// channels 1..1000): no arithmetic overflows, the frames end at the first one the host refuses,
// and nothing is written where the host has no cell.
TEST_F(ImportScoreTest, ASelectionPastTheScoresLimitsWritesWhatFitsAndEnds) {
  static const struct {
    const char* selection;
    int32_t firstFrame;
    int32_t lastFrame;  // 0: no frame written
    int32_t firstChannel;
  } kCases[] = {
      {"[[2147483647,2147483647,1,1]]", 0, 0, 0},
      {"[[1,7,31990,2147483647]]", 31990, 32000, 1},
      {"[[1,7,31995,99999999999999999999]]", 31995, 32000, 1},
      {"[[999,7,31999,32005]]", 31999, 32000, 999},
      {"[[1001,1001,1,3]]", 0, 0, 0},
      {"[[1,7,40000,40005]]", 0, 0, 0},
      {"[[-2147483648,7,-2147483648,2147483647]]", 2, 6, 1},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.selection);
    movie().frames.clear();
    movie().statements.clear();
    movie().frame = 2;
    movie().scoreSelection = std::string(c.selection);
    Import({{image}, {image, 5, 5, false, "rollover=1 navbutton=0 swap=0"}});
    if (c.lastFrame == 0) {
      EXPECT_THAT(FramesWithSprites(), IsEmpty());
    } else {
      EXPECT_EQ(FramesWithSprites(), Range(c.firstFrame, c.lastFrame));
      EXPECT_THAT(Channels(c.firstFrame), ElementsAre(c.firstChannel, c.firstChannel + 1));
    }
    EXPECT_EQ(movie().statements.size(), 1u) << "the rollover's statement is still run";
  }
}

TEST_F(ImportScoreTest, TheSpritesGoToTheFirstRunOfFreeChannels) {
  // Channel 2 is taken in the start frame: starts 1 and 2 fail, 3 holds a free run of three.
  Import({{image}});
  movie().frames.clear();
  hostsim::SpriteCell taken;
  taken.member = MemberRef{1, 1};
  movie().frames[1].sprites[2] = taken;
  // A cell taken in a later frame only is not looked at by the search, and is never overwritten.
  movie().frames[3].sprites[4] = taken;

  Import({{image}, {image}, {image}});
  EXPECT_THAT(Channels(1), ElementsAre(2, 3, 4, 5));
  EXPECT_EQ(Cell(1, 3)->member.member, 2);
  EXPECT_EQ(Cell(1, 5)->member.member, 4);
  EXPECT_EQ(Cell(3, 4)->member.member, 1) << "the cell that held a member keeps it";
  EXPECT_EQ(Cell(4, 4)->member.member, 3);
}

TEST_F(ImportScoreTest, WithoutImportToScoreOnlyTheBehavioursAreAdded) {
  movie().frame = 7;
  Import({{image, 0, 0, false, "rollover=1 navbutton=0 swap=0"}, {image, 0, 0, true}},
         {.toScore = false});
  const auto& members = movie().CastLib(1)->members;
  ASSERT_EQ(members.size(), 4u);
  EXPECT_EQ(members.at(3).name, "LM Hold on Current Frame");
  EXPECT_EQ(members.at(4).name, "LM Rollover Member Change");
  EXPECT_TRUE(movie().frames.empty() || FramesWithSprites().empty());
  EXPECT_EQ(movie().frame, 7);
  EXPECT_THAT(Statements(), IsEmpty());
}

// A button's state layers are counted among the imported images only: a layer whose image fails
// between the button and its states takes no record, so the button still has exactly two states.
TEST_F(ImportScoreTest, ALayerThatFailsToDecodeDoesNotCountAsAState) {
  const std::string broken = folder.AddImage("truncated.png", "broken.png");
  const auto outcome = Import({{image, 0, 0, false, "rollover=0 navbutton=1 swap=0"},
                               {broken, 0, 0, true},
                               {image, 0, 0, true},
                               {image, 0, 0, true},
                               {image, 50, 0}});
  EXPECT_THAT(outcome.messages,
              ElementsAre("Some images referenced in the HTML could not be found."));
  const auto& members = movie().CastLib(1)->members;
  ASSERT_EQ(members.size(), 6u);
  EXPECT_EQ(members.at(5).name, "LM Hold on Current Frame");
  EXPECT_EQ(members.at(6).name, "LM 3 State Button");
  EXPECT_THAT(Statements(), ElementsAre("sprite(1).setScriptList([[(member 6 of castLib 1),0]])"));
  EXPECT_EQ(Cell(1, 1)->scorecolor, 2);
}

TEST_F(ImportScoreTest, ASecondPageFindsItsChannelsAfterTheFirst) {
  Import({{image}, {image}});
  Import({{image}, {image}, {image}});
  EXPECT_THAT(Channels(1), ElementsAre(1, 2, 3, 4, 5));
  EXPECT_EQ(Cell(1, 3)->member.member, 3);
  EXPECT_EQ(Cell(15, 5)->member.member, 5);
}

}  // namespace
