// The behaviour script texts themselves: line breaks as the host's editor keeps them, handlers in
// their pieces and order with their parameters, balanced blocks, the two toggle variants apart only
// in their ON images, and the texts the author reads in the behaviour inspector.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <cstdio>
#include <string>
#include <vector>

#include "behaviours/behaviour_scripts.h"

namespace {

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  for (char c : text) {
    if (c == '\r') {
      lines.push_back(line);
      line.clear();
    } else {
      line += c;
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

std::string Trim(const std::string& s) {
  size_t b = s.find_first_not_of(' ');
  if (b == std::string::npos) return "";
  return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// The handler lines ("on name params") of a text, in order.
std::vector<std::string> HandlerLines(const std::string& text) {
  std::vector<std::string> handlers;
  for (const std::string& line : Lines(text)) {
    if (StartsWith(line, "on ")) handlers.push_back(line);
  }
  return handlers;
}

// Checks the block structure: handlers at top level closed by "end", and every multi-line "if"
// closed by "end if" within its handler. Answers a description of the first fault, or "".
std::string BlockFault(const std::string& text) {
  bool inHandler = false;
  int openIfs = 0;
  int lineNumber = 0;
  for (const std::string& raw : Lines(text)) {
    ++lineNumber;
    const std::string line = Trim(raw);
    const std::string where = " at line " + std::to_string(lineNumber) + ": " + line;
    if (StartsWith(line, "on ")) {
      if (inHandler) return "handler inside a handler" + where;
      inHandler = true;
    } else if (line == "end") {
      if (!inHandler) return "end outside a handler" + where;
      if (openIfs != 0) return "handler ends with an open if" + where;
      inHandler = false;
    } else if (StartsWith(line, "if ")) {
      if (!inHandler) return "if outside a handler" + where;
      if (line.size() >= 5 && line.compare(line.size() - 5, 5, " then") == 0) ++openIfs;
    } else if (line == "else") {
      if (openIfs == 0) return "else without if" + where;
    } else if (line == "end if") {
      if (openIfs == 0) return "end if without if" + where;
      --openIfs;
    } else if (!line.empty() && !inHandler && !StartsWith(line, "property ")) {
      return "statement outside a handler" + where;
    }
  }
  if (inHandler) return "last handler not closed";
  return "";
}

std::string Visibility() {
  char text[1024];
  std::snprintf(text, sizeof text, kVisibilityScriptFormat, 1, 1, 1);
  return text;
}

std::string Joined(const ToggleButtonPieces& variant) {
  char text[kToggleButtonScriptCapacity];
  size_t length = JoinToggleButtonScript(variant, text, sizeof text);
  return std::string(text, length);
}

struct NamedScript {
  const char* name;
  std::string text;
};

std::vector<NamedScript> AllScripts() {
  return {{"hold", kHoldScript},
          {"rollover member", kRolloverMemberScript},
          {"visibility", Visibility()},
          {"three-state", Joined(kThreeStateButtonPieces)},
          {"multi-state", Joined(kMultiStateButtonPieces)}};
}

TEST(BehaviourScripts, LinesEndWithCarriageReturnAloneAndBlocksBalance) {
  for (const NamedScript& script : AllScripts()) {
    SCOPED_TRACE(script.name);
    ASSERT_FALSE(script.text.empty());
    EXPECT_EQ(script.text.find('\n'), std::string::npos);
    EXPECT_EQ(script.text.back(), '\r');
    for (char c : script.text) {
      EXPECT_TRUE(c == '\r' || (c >= 0x20 && c < 0x7f)) << "byte " << int(c);
    }
    EXPECT_EQ(BlockFault(script.text), "");
  }
}

TEST(BehaviourScripts, JoinRefusesABufferTooSmall) {
  char text[kToggleButtonScriptCapacity];
  const size_t length = JoinToggleButtonScript(kThreeStateButtonPieces, text, sizeof text);
  ASSERT_GT(length, 0u);
  EXPECT_EQ(JoinToggleButtonScript(kThreeStateButtonPieces, text, length), 0u);
  EXPECT_STREQ(text, "");
  EXPECT_EQ(JoinToggleButtonScript(kThreeStateButtonPieces, text, length + 1), length);
}

TEST(BehaviourScripts, HandlersOfTheSmallBehaviours) {
  EXPECT_EQ(HandlerLines(kHoldScript),
            (std::vector<std::string>{"on exitFrame me",
                                      "on isOKToAttach me, aSpriteType, aSpriteNum"}));
  EXPECT_EQ(HandlerLines(kRolloverMemberScript),
            (std::vector<std::string>{"on getBehaviorDescription me", "on getBehaviorTooltip me",
                                      "on beginSprite me", "on mouseEnter me", "on mouseLeave me",
                                      "on isOKToAttach me, aSpriteType, aSpriteNum",
                                      "on getPropertyDescriptionList"}));
  EXPECT_EQ(HandlerLines(Visibility()),
            (std::vector<std::string>{"on beginsprite me", "on mouseenter me",
                                      "on mouseleave me"}));
}

// Each piece holds exactly its own handlers, in order, and every piece ends with a line break so
// the joined text never runs two lines together.
TEST(BehaviourScripts, ToggleHandlersSitInTheirPiecesInOrder) {
  const std::vector<std::vector<std::string>> kPieceHandlers = {
      {"on getBehaviorDescription me", "on getBehaviorTooltip me", "on beginSprite me",
       "on prepareFrame me", "on mouseDown me", "on mouseUp me", "on mouseUpOutside me"},
      {"on Initialize me"},
      {"on CheckForRollover me", "on ClickOn me"},
      {"on Toggle me, whichState", "on CheckGroupForClick me",
       "on ToggleButton_GroupRollCall me, groupID, groupList",
       "on ToggleButton_MouseDownList me, mouseDownList", "on ToggleButton_Rollover me, theList",
       "on ToggleButton_Off me, callingBehavior",
       "on ToggleButton_State me, groupID, statesList"},
      {"on ToggleButton_ActiveButton me, groupID, theList",
       "on isOKToAttach me, aSpriteType, aSpriteNum", "on getPropertyDescriptionList me"}};
  for (const ToggleButtonPieces* variant : {&kThreeStateButtonPieces, &kMultiStateButtonPieces}) {
    std::vector<std::string> all;
    for (size_t i = 0; i < 5; ++i) {
      SCOPED_TRACE(i + 1);
      const std::string piece = variant->pieces[i];
      EXPECT_EQ(HandlerLines(piece), kPieceHandlers[i]);
      EXPECT_EQ(piece.back(), '\r');
      all.insert(all.end(), kPieceHandlers[i].begin(), kPieceHandlers[i].end());
    }
    EXPECT_EQ(HandlerLines(Joined(*variant)), all);
  }
  // Pieces 2 to 4 are one stored text shared by both variants.
  for (size_t i = 1; i < 4; ++i) {
    EXPECT_EQ(kThreeStateButtonPieces.pieces[i], kMultiStateButtonPieces.pieces[i]);
  }
}

TEST(BehaviourScripts, TogglePropertiesAreDeclaredInOrder) {
  std::string declared;
  for (const std::string& line : Lines(kThreeStateButtonPieces.pieces[0])) {
    if (StartsWith(line, "property ")) declared += (declared.empty() ? "" : ", ") + line.substr(9);
  }
  EXPECT_EQ(declared,
            "spriteNum, mySprite, myOffMember, myOffOverMember, myOffDownMember, myOffCommand, "
            "myOnMember, myOnOverMember, myOnDownMember, myOnCommand, theMouseWasUp, myRollover, "
            "myState, ourID, ourGroupList, ourMouseDown");
}

// The variants may differ only where the ON state picks its over and down images: the digit 2 in
// the three-state script, 3 in the multi-state one, in the beginSprite defaults and in the
// parameter defaults.
TEST(BehaviourScripts, ToggleVariantsDifferOnlyInTheOnStateOffsets) {
  const std::vector<std::string> three = Lines(Joined(kThreeStateButtonPieces));
  const std::vector<std::string> multi = Lines(Joined(kMultiStateButtonPieces));
  ASSERT_EQ(three.size(), multi.size());
  std::vector<std::string> differing;
  for (size_t i = 0; i < three.size(); ++i) {
    if (three[i] == multi[i]) continue;
    differing.push_back(Trim(three[i]));
    ASSERT_EQ(three[i].size(), multi[i].size()) << three[i];
    size_t bytes = 0;
    for (size_t j = 0; j < three[i].size(); ++j) {
      if (three[i][j] == multi[i][j]) continue;
      ++bytes;
      EXPECT_EQ(three[i][j], '2') << three[i];
      EXPECT_EQ(multi[i][j], '3') << multi[i];
    }
    EXPECT_EQ(bytes, 1u) << three[i];
  }
  EXPECT_EQ(differing,
            (std::vector<std::string>{
                "myOnOverMember = n + 2", "myOnDownMember = n + 2",
                "addProp(description, #myOnOverMember, [#comment: \"Rollover member\", #format: "
                "#graphic, #default: member (theMemberNum + 2)])",
                "addProp(description, #myOnDownMember, [#comment: \"MouseDown member\", #format: "
                "#graphic, #default: member (theMemberNum + 2)])"}));
}

// The buttons of a group find each other by messages: every group message a toggle script
// sends (with sendAllSprites or call) must be answered by a handler of that same script, or the
// group falls apart. (The texts themselves are pinned by the movie fixture.)
TEST(BehaviourScripts, EveryGroupMessageAToggleSendsHasItsHandler) {
  for (const auto* pieces : {&kThreeStateButtonPieces, &kMultiStateButtonPieces}) {
    const std::string text = Joined(*pieces);
    std::vector<std::string> handlers;
    for (const std::string& line : HandlerLines(text)) {
      handlers.push_back(line.substr(3, line.find(' ', 3) - 3));
    }
    std::vector<std::string> sent;
    for (const char* call : {"sendAllSprites(#", "call(#"}) {
      for (size_t at = text.find(call); at != std::string::npos; at = text.find(call, at + 1)) {
        const size_t start = at + std::strlen(call);
        sent.push_back(text.substr(start, text.find(',', start) - start));
      }
    }
    ASSERT_GE(sent.size(), 4u);
    for (const std::string& message : sent) {
      EXPECT_EQ(std::count(handlers.begin(), handlers.end(), message), 1) << message;
    }
  }
}

// The parameter descriptions come in the order the inspector lists them.
TEST(BehaviourScripts, ToggleParameterDescriptionsInOrder) {
  std::vector<std::string> order;
  for (const std::string& line : Lines(kMultiStateButtonPieces.pieces[4])) {
    const size_t at = line.find("addProp(description, #");
    if (at == std::string::npos) continue;
    const size_t start = at + 22;
    order.push_back(line.substr(start, line.find(',', start) - start));
  }
  EXPECT_EQ(order, (std::vector<std::string>{"myOffMember", "myOffOverMember", "myOffDownMember",
                                             "myOnMember", "myOnOverMember", "myOnDownMember",
                                             "myOnCommand", "myOffCommand", "ourID"}));
}

}  // namespace
