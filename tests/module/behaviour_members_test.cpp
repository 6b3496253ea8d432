// The behaviour creators as the cast sees them: one score script member per creator, with its
// properties written in the order the host expects, every value dropped and the member released.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "behaviours/behaviour_scripts.h"
#include "behaviours/behaviours.h"
#include "support/fake_host.h"

namespace {

class BehaviourMembers : public ::testing::Test {
 protected:
  // The member must hold exactly the three behaviour properties, in order, and nothing may be
  // left outstanding with the host.
  void ExpectBehaviourMember(int32_t number, const std::string& text, const std::string& name) {
    const fake::Member* m = host_.FindMember(number);
    ASSERT_NE(m, nullptr) << "no member at " << number;
    EXPECT_EQ(m->type, "script");
    ASSERT_EQ(m->writes.size(), 3u);
    EXPECT_EQ(m->writes[0].name, "scriptType");
    EXPECT_EQ(m->writes[0].value.kind, fake::Kind::kSymbol);
    EXPECT_EQ(m->writes[0].value.text, "score");
    EXPECT_EQ(m->writes[1].name, "scriptText");
    EXPECT_EQ(m->writes[1].value.kind, fake::Kind::kText);
    EXPECT_EQ(m->writes[1].value.text, text);
    EXPECT_EQ(m->writes[2].name, "name");
    EXPECT_EQ(m->writes[2].value.kind, fake::Kind::kText);
    EXPECT_EQ(m->writes[2].value.text, name);
    ExpectNothingOutstanding();
  }

  void ExpectNothingOutstanding() {
    EXPECT_EQ(host_.OutstandingReferences(), 0);
    EXPECT_EQ(host_.LiveValues(), 0u);
    EXPECT_EQ(host_.BadDrops(), 0);
  }

  static std::string Joined(const ToggleButtonPieces& variant) {
    std::string text;
    for (const char* piece : variant.pieces) text += piece;
    return text;
  }

  fake::Host host_;
};

TEST_F(BehaviourMembers, AddScriptMemberWritesTypeTextAndNameInOrder) {
  AddScriptMember(host_.values(), host_.castLib(), "on exitFrame me\rend\r", "Some Behaviour", 17);
  ExpectBehaviourMember(17, "on exitFrame me\rend\r", "Some Behaviour");
  EXPECT_EQ(host_.members().size(), 1u);
}

TEST_F(BehaviourMembers, EachCreatorMakesItsNamedMemberWithItsScript) {
  AddHoldBehaviour(host_.values(), host_.castLib(), 20);
  AddRolloverMemberBehaviour(host_.values(), host_.castLib(), 21);
  AddMultiStateButtonBehaviour(host_.values(), host_.castLib(), 22);
  AddThreeStateButtonBehaviour(host_.values(), host_.castLib(), 23);
  AddVisibilityBehaviour(host_.values(), 1, host_.castLib(), 24);

  ExpectBehaviourMember(20, kHoldScript, "LM Hold on Current Frame");
  ExpectBehaviourMember(21, kRolloverMemberScript, "LM Rollover Member Change");
  ExpectBehaviourMember(22, Joined(kMultiStateButtonPieces), "LM Multi State Button");
  ExpectBehaviourMember(23, Joined(kThreeStateButtonPieces), "LM 3 State Button");
  const fake::Member* visibility = host_.FindMember(24);
  ASSERT_NE(visibility, nullptr);
  ASSERT_EQ(visibility->writes.size(), 3u);
  EXPECT_EQ(visibility->writes[2].value.text, "LM Rollover Changes next Sprite Visibility");
  EXPECT_EQ(host_.members().size(), 5u);
}

// Every statement of the visibility script must name the same sprite, the given number of
// channels further on, with nothing of the format left in it.
TEST_F(BehaviourMembers, VisibilityScriptActsOnTheSpriteAtTheGivenOffset) {
  static const struct {
    int32_t offset;
    const char* sprite;
  } kCases[] = {{1, "sprite(the currentspritenum+1)"}, {3, "sprite(the currentspritenum+3)"}};
  int32_t number = 30;
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.offset);
    AddVisibilityBehaviour(host_.values(), c.offset, host_.castLib(), number);
    const fake::Member* m = host_.FindMember(number);
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->writes.size(), 3u);
    const std::string text = m->writes[1].value.text;
    EXPECT_EQ(text.find('%'), std::string::npos);
    EXPECT_EQ(text,
              "on beginsprite me\r"
              "  " + std::string(c.sprite) + ".visibility = false\r"
              "end\r"
              "\r"
              "on mouseenter me\r"
              "  " + std::string(c.sprite) + ".visibility = true\r"
              "end\r"
              "\r"
              "on mouseleave me\r"
              "  " + std::string(c.sprite) + ".visibility = false\r"
              "end\r");
    ++number;
  }
  ExpectNothingOutstanding();
}

// A cast that refuses the number gives no member: nothing is written, nothing is left made.
TEST_F(BehaviourMembers, RefusedMemberStopsWithoutLeavingValues) {
  host_.refuseMember.insert(40);
  AddHoldBehaviour(host_.values(), host_.castLib(), 40);
  const fake::Member* m = host_.FindMember(40);
  ASSERT_NE(m, nullptr);  // created, but GetMember would not give it
  EXPECT_TRUE(m->writes.empty());
  ExpectNothingOutstanding();
}

}  // namespace
