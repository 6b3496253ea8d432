// The behaviours of the module at work: pages are imported through the loaded library, and the
// movies the import made are played with the stand-in host's player, the way an author tries a
// page's buttons. Every play here must end without a script error.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "hostsim/movie/movie_document.h"
#include "hostsim/player/player.h"
#include "hostsim/session/import_session.h"
#include "support/module_fixture.h"
#include "support/page_fixture.h"
#include "winapi/control.h"

#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace {

using hostsim::Player;
using hostsim::PlayStep;
using lmtest::PageLayer;
namespace norvo = hostsim::norvo;

// Builds small pages from image layers, imports them and plays the resulting movie one pointer or
// frame step at a time. These annotations pick the behaviour a layer gets. ImportAndPlay has to
// come first, since it makes the player that the step helpers use; each step then stores its
// result in `last`, and Shown, Visible and Done read only that latest result. Expected member
// numbers follow from the first member number and the order of the layers: a layer whose fourth
// field is true takes a member but no sprite channel of its own.
constexpr const char* kButton = "rollover=0 navbutton=1 swap=0";
constexpr const char* kRollover = "rollover=1 navbutton=0 swap=0";
constexpr const char* kSwap = "rollover=0 navbutton=0 swap=1";

class BehaviourPlayTest : public lmtest::ModuleFixture {
 protected:
  void SetUp() override {
    WinapiReset();
    lmtest::ModuleFixture::SetUp();
    // Pages here put layers either at the same place or 20 apart, so images of this size overlap
    // only where a test wants them to.
    image = folder.AddImage("rgb.png", "a.png");  // 5 wide, 4 high
  }
  void TearDown() override {
    // There is no player when the import failed before Play. Otherwise its script errors are read
    // before it is dropped, and it is dropped before the base fixture, which supplies its movie,
    // is torn down.
    if (player) {
      for (const norvo::ScriptError& e : player->errors()) {
        ADD_FAILURE() << "script error in member " << e.member.member << ", " << e.handler
                      << " line " << e.line << ": " << e.text;
      }
    }
    player.reset();
    lmtest::ModuleFixture::TearDown();
  }

  // Imports the layers, the first bitmap at member `firstMember`, and starts playing.
  void ImportAndPlay(const std::vector<PageLayer>& layers, int32_t firstMember = 1) {
    // Must be set before the session runs, because the tests count members from it: with 10 and
    // three layers the bitmaps are 10, 11 and 12.
    movie().insertAt = firstMember;
    hostsim::ImportRequest request;
    request.modulePath = LM_MODULE_PATH;
    request.page = folder.WritePage(layers);
    hostsim::ImportOutcome outcome = hostsim::RunImportSession(standard(), request);
    ASSERT_EQ(outcome.result, kOk) << outcome.error;
    // A refused statement stops here with its reason, instead of showing up later as a wrong image
    // in some step.
    for (const auto& statement : movie().statements) ASSERT_TRUE(statement.ok) << statement.reason;
    Play();
  }
  // A start frame of 0 means the movie's current frame. Each call makes a new player, so
  // behaviours begin again from their first state.
  void Play(int32_t startFrame = 0) {
    player = std::make_unique<Player>(movie(), startFrame > 0 ? startFrame : movie().frame);
    last = player->Start();
  }

  hostsim::MovieModel& movie() { return standard().movie(); }

  // A point inside the sprite's rectangle as the score places it.
  HostPoint Inside(int32_t channel) {
    // Looks at the movie's current frame, not the player's, so the channel must have a sprite with
    // a member there.
    const hostsim::SpriteCell* cell = movie().Cell(movie().frame, channel);
    const hostsim::MemberData* member = movie().Member(cell->member);
    const HostPoint reg = member->regPoint.value_or(HostPoint{0, 0});
    // The location minus the registration point is the top left corner, and one more pixel each
    // way lies inside. With a location of 12, 12 and a registration point of 2, 2 the corner is
    // 10, 10 and the result 11, 11. A member without a registration point counts as 0, 0.
    return HostPoint{cell->loc.v - reg.v + 1, cell->loc.h - reg.h + 1};
  }
  PlayStep MoveInto(int32_t channel) {
    const HostPoint p = Inside(channel);
    // HostPoint holds the vertical value first, but Move takes the horizontal one first.
    return last = player->Move(p.h, p.v);
  }
  // No page here places a layer at negative coordinates, so this point is off every sprite.
  PlayStep MoveAway() { return last = player->Move(-100, -100); }
  PlayStep Down() { return last = player->Down(); }
  PlayStep Up() { return last = player->Up(); }
  PlayStep Frame() { return last = player->Frame(); }
  // Three steps, of which `last` keeps the third: after a click, Done lists only what the release
  // ran.
  void Click(int32_t channel) {
    MoveInto(channel);
    Down();
    Up();
  }

  // The -1 for a channel missing from the last step matches no expected member, so a lost sprite
  // fails the check.
  int32_t Shown(int32_t channel) const {
    for (const auto& sprite : last.sprites) {
      if (sprite.channel == channel) return sprite.member.member;
    }
    return -1;
  }
  // False covers a hidden sprite and also a channel the step does not list, so the tests that
  // expect false expect true for the same channel at another step.
  bool Visible(int32_t channel) const {
    for (const auto& sprite : last.sprites) {
      if (sprite.channel == channel) return sprite.visible;
    }
    return false;
  }
  std::vector<std::string> Done() const {
    std::vector<std::string> done;
    for (const auto& d : last.done) done.push_back(std::to_string(d.channel) + ": " + d.statement);
    return done;
  }

  // An event of a scripted session and the member each listed channel then shows.
  enum Event { kStart, kIn, kOut, kDown, kUp, kFrame };
  // Only kIn reads the channel; rows for other events put 0 there.
  struct Expect {
    Event event;
    int32_t channel;  // where "in" moves to
    int32_t shows;    // the member channel `watch` shows after the step
    const char* situation;
  };
  void RunSession(int32_t watch, const std::vector<Expect>& session) {
    for (const Expect& e : session) {
      switch (e.event) {
        // Makes no step, so the row checks what Start left in `last`.
        case kStart:
          break;
        case kIn:
          MoveInto(e.channel);
          break;
        case kOut:
          MoveAway();
          break;
        case kDown:
          Down();
          break;
        case kUp:
          Up();
          break;
        case kFrame:
          Frame();
          break;
      }
      // A failed row does not end the session, but every row builds on the state the earlier ones
      // left, so one wrong step can fail several rows.
      EXPECT_EQ(Shown(watch), e.shows) << e.situation;
    }
  }

  lmtest::PageFolder folder;
  std::string image;
  std::unique_ptr<Player> player;
  PlayStep last;
};

TEST_F(BehaviourPlayTest, TheHoldBehaviourKeepsThePlayheadOnItsFrame) {
  ImportAndPlay({{image, 0, 0, false, kRollover}, {image, 0, 0, true}});
  // The two bitmaps are members 1 and 2, so the hold behaviour follows as member 3.
  ASSERT_EQ(movie().frames.at(5).script.member, 3);  // the span is frames 1-5, held on 5
  std::vector<int32_t> frames{last.frame};
  // Frame 1 from the start and seven steps give the eight values: four steps reach 5 and the other
  // three stay there.
  for (int i = 0; i < 7; ++i) frames.push_back(Frame().frame);
  EXPECT_THAT(frames, ::testing::ElementsAre(1, 2, 3, 4, 5, 5, 5, 5));

  // Started in the middle of the span, the sprite begins there and the hold still holds.
  Play(3);
  EXPECT_EQ(last.frame, 3);
  EXPECT_EQ(Shown(1), 1);
  // From frame 3 two steps reach 5, and two more show that it holds there too.
  for (int i = 0; i < 4; ++i) Frame();
  EXPECT_EQ(last.frame, 5);
}

TEST_F(BehaviourPlayTest, WithoutAHoldThePlayheadRunsPastTheLastFrameBackToTheFirst) {
  ImportAndPlay({{image}});  // no annotation: 15 frames, no behaviours
  // Fourteen steps from frame 1 reach 15, and the next one wraps to 1.
  for (int i = 0; i < 14; ++i) Frame();
  EXPECT_EQ(last.frame, 15);
  EXPECT_EQ(Frame().frame, 1);
}

TEST_F(BehaviourPlayTest, RolloverMemberChangeShowsTheNextMemberUnderThePointer) {
  // With the first bitmap at 5, the second layer is member 6, the one the rollover must show.
  ImportAndPlay({{image, 0, 0, false, kRollover}, {image, 0, 0, true}}, 5);
  RunSession(1, {
                    {kStart, 0, 5, "pointer outside the stage"},
                    {kIn, 1, 6, "pointer over the sprite"},
                    {kFrame, 0, 6, "still over it"},
                    {kOut, 0, 5, "pointer left"},
                    {kIn, 1, 6, "back over it"},
                });
}

TEST_F(BehaviourPlayTest, NextSpriteVisibilityFollowsThePointerWithoutFlicker) {
  // The swap layer's next layer lies exactly over it, as an exporter writes a swapped image.
  ImportAndPlay({{image, 10, 10, false, kSwap}, {image, 10, 10}});
  EXPECT_TRUE(Visible(1));
  EXPECT_FALSE(Visible(2)) << "hidden from the swap sprite's beginSprite on";
  MoveInto(1);
  EXPECT_TRUE(Visible(2));
  EXPECT_EQ(last.rollover, 1) << "found before mouseEnter showed the next sprite";
  // Were the upper layer hidden as soon as it covered its trigger, the trigger would be uncovered
  // again and the two would alternate. Several frames are played to catch that.
  for (int i = 0; i < 3; ++i) {
    Frame();
    EXPECT_EQ(last.rollover, 2) << "the shown layer now covers its trigger";
    EXPECT_TRUE(Visible(2)) << "frame " << i;
  }
  MoveAway();
  EXPECT_FALSE(Visible(2));
}

// The visibility behaviour as its creator writes it for the offset 3: a real import's text with
// its three offsets changed, played from a movie document the test writes.
TEST_F(BehaviourPlayTest, NextSpriteVisibilityWithTheOffsetThreeActsThreeChannelsOn) {
  ImportAndPlay({{image, 0, 0, false, kSwap}, {image, 20, 0}, {image, 40, 0}, {image, 60, 0}});
  // The movie is about to be filled again from the document, so the player made from it goes
  // first.
  player.reset();
  // Writing the document out and parsing it again means the test plays what a movie document's
  // text would hold.
  nlohmann::json document = nlohmann::json::parse(hostsim::MovieToJson(movie()).dump());
  bool changed = false;
  for (auto& member : document["castLibs"][0]["members"]) {
    if (member.value("name", "") != "LM Rollover Changes next Sprite Visibility") continue;
    std::string text = member["scriptText"];
    // The replacement has the same length and no longer matches, so searching on from the same
    // position moves to the next offset and the loop ends.
    for (size_t at = text.find("+1)"); at != std::string::npos; at = text.find("+1)", at)) {
      text.replace(at, 3, "+3)");
      changed = true;
    }
    // `text` is a copy, so the change has to be put back into the document.
    member["scriptText"] = text;
  }
  // Without this check a renamed behaviour or a changed script text would leave the offset at 1
  // unnoticed.
  ASSERT_TRUE(changed);
  std::string error;
  ASSERT_TRUE(hostsim::MovieFromJson(document, movie(), &error)) << error;
  Play();
  // Channel 2 is the one an offset of 1 would hide. Now 1 + 3 = 4 is hidden in its place, and
  // channel 2 stays visible throughout.
  EXPECT_TRUE(Visible(2));
  EXPECT_FALSE(Visible(4));
  MoveInto(1);
  EXPECT_TRUE(Visible(4));
  EXPECT_TRUE(Visible(2));
  MoveAway();
  EXPECT_FALSE(Visible(4));
}

TEST_F(BehaviourPlayTest, ThreeStateButtonShowsEveryImageOfItsTable) {
  // Members 10, 11 and 12 are the standard, over and down images. There is no fourth image, so 12
  // serves for every ON state as well. After switching OFF the button shows 10 although the
  // pointer is still over it; the over image returns only after leaving and coming back.
  ImportAndPlay({{image, 0, 0, false, kButton}, {image, 0, 0, true}, {image, 0, 0, true}}, 10);
  RunSession(1, {
                    {kStart, 0, 10, "OFF, standard"},
                    {kIn, 1, 11, "OFF, over"},
                    {kDown, 0, 12, "OFF, down"},
                    {kUp, 0, 12, "switched ON"},
                    {kOut, 0, 12, "ON, standard"},
                    {kIn, 1, 12, "ON, over"},
                    {kDown, 0, 12, "ON, down"},
                    {kUp, 0, 10, "switched OFF: the OFF standard image"},
                    {kOut, 0, 10, "OFF, standard again"},
                    {kIn, 1, 11, "OFF, over again"},
                });
}

TEST_F(BehaviourPlayTest, MultiStateButtonShowsItsFourthImageWhenOn) {
  // Differs from the three-image button in the ON state: 12 is the ON standard image, and the
  // fourth, 13, appears once the pointer comes back over the button and stays while it is pressed.
  ImportAndPlay({{image, 0, 0, false, kButton},
                 {image, 0, 0, true},
                 {image, 0, 0, true},
                 {image, 0, 0, true}},
                10);
  RunSession(1, {
                    {kStart, 0, 10, "OFF, standard"},
                    {kIn, 1, 11, "OFF, over"},
                    {kDown, 0, 12, "OFF, down"},
                    {kUp, 0, 12, "switched ON: the ON standard image"},
                    {kOut, 0, 12, "ON, standard"},
                    {kIn, 1, 13, "ON, over"},
                    {kDown, 0, 13, "ON, down"},
                    {kUp, 0, 10, "switched OFF"},
                });
}

TEST_F(BehaviourPlayTest, ButtonsWithTheEmptyGroupNameActAsARadioGroup) {
  // Channel 1 has members 10 to 12 and channel 2 members 13 to 15, so 12 and 15 mean ON while 10
  // and 13 are the OFF standard images.
  ImportAndPlay({{image, 0, 0, false, kButton},
                 {image, 0, 0, true},
                 {image, 0, 0, true},
                 {image, 20, 0, false, kButton},
                 {image, 20, 0, true},
                 {image, 20, 0, true}},
                10);
  Click(1);
  EXPECT_EQ(Shown(1), 12);
  // The second button was not ON yet, but it still runs its OFF statement when the first one is
  // switched ON.
  EXPECT_THAT(Done(),
              ::testing::ElementsAre("1: sendAllSprites #Toggle_On, the currentSpriteNum",
                                     "2: sendAllSprites #Toggle_Off, the currentSpriteNum"));
  // No sprite in this movie handles the two messages, so the player reports both as unanswered.
  EXPECT_THAT(last.unanswered, ::testing::ElementsAre("Toggle_On", "Toggle_Off"));

  // Switching the second ON switches the first OFF and runs the first's OFF statement.
  Click(2);
  EXPECT_EQ(Shown(2), 15);
  EXPECT_EQ(Shown(1), 10);
  EXPECT_THAT(Done(),
              ::testing::ElementsAre("2: sendAllSprites #Toggle_On, the currentSpriteNum",
                                     "1: sendAllSprites #Toggle_Off, the currentSpriteNum"));

  // Clicking the ON button again leaves none ON.
  Click(2);
  EXPECT_EQ(Shown(2), 13);
  EXPECT_THAT(Done(),
              ::testing::ElementsAre("2: sendAllSprites #Toggle_Off, the currentSpriteNum"));
  for (int32_t channel : {1, 2}) {
    // The image alone does not prove the state, so each button's own handler is asked too; 0
    // stands for OFF.
    norvo::InstanceRef button = player->Behaviours(channel).at(0);
    auto state = player->interpreter().Send(button, "ToggleButton_State", {});
    ASSERT_FALSE(state.error);
    EXPECT_TRUE(norvo::Equal(state.result, 0)) << "channel " << channel;
  }
}

// A button of three images and one of two get different behaviours. Channel 1 has members 10 to 12
// and channel 2 starts at 13; its ON image is counted from there, 13 + 2 = 15.
TEST_F(BehaviourPlayTest, AThreeStateAndAMultiStateButtonFormOneGroup) {
  ImportAndPlay({{image, 0, 0, false, kButton},
                 {image, 0, 0, true},
                 {image, 0, 0, true},
                 {image, 20, 0, false, kButton},
                 {image, 20, 0, true}},
                10);
  ASSERT_EQ(movie().Cell(1, 1)->scriptList.at(0).member,
            movie().Cell(1, 1)->scriptList.at(0).member);
  ASSERT_NE(movie().Cell(1, 1)->scriptList.at(0).member,
            movie().Cell(1, 2)->scriptList.at(0).member)
      << "two different behaviours";
  Click(1);
  EXPECT_EQ(Shown(1), 12);
  Click(2);
  EXPECT_EQ(Shown(2), 15);
  EXPECT_EQ(Shown(1), 10) << "the three-state button switched OFF by the multi-state one";
  Click(1);
  EXPECT_EQ(Shown(2), 13) << "and the other way round";
}

TEST_F(BehaviourPlayTest, APressReleasedOutsideEveryButtonClearsTheClickFlag) {
  ImportAndPlay({{image, 0, 0, false, kButton},
                 {image, 0, 0, true},
                 {image, 0, 0, true},
                 {image, 20, 0, false, kButton},
                 {image, 20, 0, true},
                 {image, 20, 0, true}},
                10);
  MoveInto(1);
  Down();
  EXPECT_EQ(Shown(1), 12);
  MoveAway();
  EXPECT_EQ(Shown(1), 10);
  Up();
  EXPECT_TRUE(last.done.empty()) << "nothing switched";
  // With the flag cleared, coming back shows the over image, not the down image.
  MoveInto(1);
  EXPECT_EQ(Shown(1), 11);
  // Going straight from one button to the other must do both halves in one step: the second shows
  // its over image and the first goes back to standard.
  MoveInto(2);
  EXPECT_EQ(Shown(2), 14);
  EXPECT_EQ(Shown(1), 10);
}

// Leaving with the mouse button held does not cancel the press: each return shows the down image,
// and a release over the button still switches it.
TEST_F(BehaviourPlayTest, PressLeaveAndComeBackWithTheButtonStillDown) {
  ImportAndPlay({{image, 0, 0, false, kButton}, {image, 0, 0, true}, {image, 0, 0, true}}, 10);
  RunSession(1, {
                    {kIn, 1, 11, "over"},
                    {kDown, 0, 12, "pressed"},
                    {kOut, 0, 10, "left with the button down: standard"},
                    {kIn, 1, 12, "back with the button down: down image again"},
                    {kOut, 0, 10, "left again"},
                    {kIn, 1, 12, "back again"},
                    {kUp, 0, 12, "released over it: switched ON"},
                });
}

// The authoring handlers of each behaviour, asked through the interpreter as the host's
// behaviour inspector asks them.
TEST_F(BehaviourPlayTest, AuthoringHandlersAnswerThroughTheInterpreter) {
  // Channels go to the layers without the hidden flag: layers 1, 4, 6, 8 and 9 become channels 1
  // to 5, which is why the behaviours are fetched from channels 1 to 4 below.
  ImportAndPlay({{image, 0, 0, false, kButton},
                 {image, 0, 0, true},
                 {image, 0, 0, true},
                 {image, 20, 0, false, kButton},
                 {image, 20, 0, true},
                 {image, 40, 0, false, kRollover},
                 {image, 40, 0, true},
                 {image, 60, 0, false, kSwap},
                 {image, 60, 0}});
  auto& interpreter = player->interpreter();
  auto ask = [&](const norvo::InstanceRef& behaviour, const char* handler,
                 std::vector<norvo::Value> args = {}) {
    norvo::Interpreter::Outcome outcome = interpreter.Send(behaviour, handler, std::move(args));
    // The text after the check is evaluated only when it fails, so the error is read only if there
    // is one.
    EXPECT_FALSE(outcome.error) << handler << ": " << outcome.error->text;
    return outcome;
  };
  auto text = [&](const norvo::Interpreter::Outcome& o) { return norvo::Text(o.result); };
  const norvo::Value graphic = norvo::Symbol{"graphic"};
  const norvo::Value script = norvo::Symbol{"script"};
  const norvo::Value sound = norvo::Symbol{"sound"};

  // Members: bitmaps 1-9, then hold 10, rollover 11, multi-state 12, three-state 13, visibility 14.
  const norvo::InstanceRef threeState = player->Behaviours(1).at(0);
  const norvo::InstanceRef multiState = player->Behaviours(2).at(0);
  const norvo::InstanceRef rollover = player->Behaviours(3).at(0);
  const norvo::InstanceRef visibility = player->Behaviours(4).at(0);
  std::optional<norvo::ScriptError> syntax;
  const hostsim::MemberData* holdMember = movie().Member({1, 10});
  ASSERT_EQ(holdMember->name, "LM Hold on Current Frame");
  // The hold sits on a frame and not on a sprite, so no channel gives an instance of it. It is
  // compiled from its member's text and made with sprite number 0, meaning no sprite.
  const norvo::InstanceRef hold = interpreter.NewInstance(
      interpreter.Compile({1, 10}, *holdMember->scriptText, &syntax), {1, 10}, 0);

  static const struct {
    int which;  // 0 hold, 1 rollover, 2 three-state, 3 multi-state
    const norvo::Value* type;
    const char* want;
  } kAttach[] = {
      {0, &graphic, "0"}, {0, &script, "1"},     {1, &graphic, "1"},
      {1, &script, "0"},  {1, &sound, "<Void>"}, {2, &graphic, "1"},
      {2, &script, "0"},  {3, &graphic, "1"},    {3, &script, "0"},
  };
  // The order has to agree with the numbers in `which`.
  const norvo::InstanceRef kinds[] = {hold, rollover, threeState, multiState};
  for (const auto& c : kAttach) {
    EXPECT_EQ(text(ask(kinds[c.which], "isOKToAttach", {*c.type, 1})), c.want)
        << "behaviour " << c.which << " " << norvo::Text(*c.type);
  }

  EXPECT_EQ(text(ask(rollover, "getBehaviorDescription")),
            "ROLLOVER MEMBER CHANGE\r\rChange the sprite's cast member when the mouse rolls over "
            "the sprite.\r\rPARAMETERS:\r* Rollover cast member");
  EXPECT_EQ(text(ask(threeState, "getBehaviorDescription")), "MULTISTATE TOGGLE BUTTON");
  EXPECT_EQ(text(ask(multiState, "getBehaviorDescription")), "MULTISTATE TOGGLE BUTTON");
  // Sent directly and not through `ask`, since the point here is that the behaviour has no such
  // handler, which is reported as unanswered.
  EXPECT_FALSE(interpreter.Send(visibility, "getBehaviorDescription", {}).answered);

  // The default is the member after the sprite's own: the rollover layer is the sixth bitmap, so
  // 7.
  EXPECT_EQ(text(ask(rollover, "getPropertyDescriptionList")),
            "[#myRolloverMember: [#comment: \"Display which member on rollover?\", #format: "
            "#graphic, #default: (member 7 of castLib 1)]]");
  // Outside any sprite the rollover behaviour describes nothing.
  norvo::InstanceRef unplaced = interpreter.NewInstance(rollover->script, rollover->member, 0);
  EXPECT_EQ(text(ask(unplaced, "getPropertyDescriptionList")), "<Void>");

  // Defaults count on from each sprite's member. The three-state button begins at 1 and stops at
  // its third image, 3. The multi-state one begins at 4 and goes up to 4 + 3 = 7, even though this
  // page gives it only two layers.
  const std::string threeList = text(ask(threeState, "getPropertyDescriptionList"));
  const std::string multiList = text(ask(multiState, "getPropertyDescriptionList"));
  EXPECT_THAT(threeList, ::testing::StartsWith(
                             "[#myOffMember: [#comment: \"-OFF STATE- Standard member:\", #format: "
                             "#graphic, #default: (member 1 of castLib 1)], #myOffOverMember: "
                             "[#comment: \"Rollover member\", #format: #graphic, #default: "
                             "(member 2 of castLib 1)]"));
  EXPECT_THAT(threeList,
              ::testing::HasSubstr("#myOnOverMember: [#comment: \"Rollover member\", "
                                   "#format: #graphic, #default: (member 3 of castLib 1)]"));
  EXPECT_THAT(multiList,
              ::testing::HasSubstr("#myOnDownMember: [#comment: \"MouseDown member\", "
                                   "#format: #graphic, #default: (member 7 of castLib 1)]"));
  EXPECT_THAT(multiList, ::testing::EndsWith(
                             "#ourID: [#comment: \"ID string for the group\", #format: #string, "
                             "#default: \"\"]]"));
}

}  // namespace
