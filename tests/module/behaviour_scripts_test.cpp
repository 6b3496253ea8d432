// Rules the behaviour script texts keep: line breaks as the host's editor keeps them, text the
// stand-in's Norvo parser reads, a handler for every group message a toggle sends, the two toggle variants apart only in
// their ON images, and the joined toggle text bounded by its buffer. The texts themselves are pinned
// by the movie fixture, and what they do by the play tests.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "behaviours/behaviour_scripts.h"
#include "hostsim/norvo/parser.h"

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

// The script as the stand-in host's Norvo parser reads it, the one the player runs: none, with
// `error` filled, when the text is not Norvo (a block left open, an "end" too many, a statement
// outside a handler, a handler defined twice).
std::shared_ptr<const hostsim::norvo::Script> Parsed(const std::string& text,
                                                     hostsim::norvo::SyntaxError* error) {
  return hostsim::norvo::ParseScript(text, error);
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
    hostsim::norvo::SyntaxError error;
    EXPECT_NE(Parsed(script.text, &error), nullptr)
        << error.text << " at line " << error.line << " in handler " << error.handler;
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
    hostsim::norvo::SyntaxError error;
    const auto script = Parsed(text, &error);
    ASSERT_NE(script, nullptr) << error.text << " at line " << error.line;
    std::vector<std::string> sent;
    for (const char* call : {"sendAllSprites(#", "call(#"}) {
      for (size_t at = text.find(call); at != std::string::npos; at = text.find(call, at + 1)) {
        const size_t start = at + std::strlen(call);
        sent.push_back(text.substr(start, text.find(',', start) - start));
      }
    }
    ASSERT_GE(sent.size(), 4u);
    for (const std::string& message : sent) {
      std::string lower = message;
      std::transform(lower.begin(), lower.end(), lower.begin(),
                     [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
      EXPECT_NE(script->Find(lower), nullptr) << message;
    }
  }
}

}  // namespace
