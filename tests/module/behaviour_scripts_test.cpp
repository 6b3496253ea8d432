// Rules the behaviour script texts keep: line breaks as the host's editor keeps them, balanced
// blocks, a handler for every group message a toggle sends, the two toggle variants apart only in
// their ON images, and the joined toggle text bounded by its buffer. The texts themselves are pinned
// by the movie fixture, and what they do by the play tests.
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
  EXPECT_EQ(JoinToggleButtonScript(kThreeStateButtonPieces, nullptr, sizeof text), 0u);
  EXPECT_EQ(JoinToggleButtonScript(kThreeStateButtonPieces, text, 0), 0u);
}

// The two toggle buttons act alike but for the images the ON state shows under the mouse and
// while pressed: the variants differ only in lines that set those two members, each by one digit,
// 2 in the three-state script and 3 in the multi-state one.
TEST(BehaviourScripts, ToggleVariantsDifferOnlyInTheOnStateOffsets) {
  const std::vector<std::string> three = Lines(Joined(kThreeStateButtonPieces));
  const std::vector<std::string> multi = Lines(Joined(kMultiStateButtonPieces));
  ASSERT_EQ(three.size(), multi.size());
  size_t differing = 0;
  for (size_t i = 0; i < three.size(); ++i) {
    if (three[i] == multi[i]) continue;
    ++differing;
    EXPECT_TRUE(three[i].find("myOnOverMember") != std::string::npos ||
                three[i].find("myOnDownMember") != std::string::npos)
        << three[i];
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
  // Both members, both in the defaults beginSprite sets and in the parameter defaults.
  EXPECT_EQ(differing, 4u);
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

}  // namespace
