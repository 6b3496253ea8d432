// Host texts as JSON: which bytes stay a string and which take the escaped form, that both come
// back as the same bytes through a written and parsed document, and that a malformed escaped
// form is refused instead of read as something else.
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "hostsim/core/text_bytes.h"

using hostsim::TextFromJson;
using hostsim::TextJson;
using nlohmann::json;
using namespace std::string_literals;

namespace {

TEST(TextBytes, EveryTextComesBackAsItsBytesAndOnlyInvalidUtf8IsEscaped) {
  const struct {
    const char* what;
    std::string bytes;
    bool valid;           // written as a plain string
    const char* escaped;  // the escaped spelling, for the others
  } kCases[] = {
      {"empty", "", true, ""},
      {"ASCII", "a.png", true, ""},
      {"UTF-8 two, three and four bytes", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", true, ""},
      {"a NUL inside", "a\0b"s, true, ""},
      {"the escape's spelling in a valid text", "caf\\xE9 \\\\", true, ""},
      {"the largest code point", "\xF4\x8F\xBF\xBF", true, ""},
      {"Latin-1", "caf\xE9.png", false, "caf\\xE9.png"},
      {"a stray byte beside the escape's spelling", "\\xE9\xE9\\", false, "\\\\xE9\\xE9\\\\"},
      {"a lone continuation byte", "a\x80", false, "a\\x80"},
      {"an overlong slash", "\xC0\xAF", false, "\\xC0\\xAF"},
      {"an overlong three-byte form", "\xE0\x80\xAF", false, "\\xE0\\x80\\xAF"},
      {"a surrogate", "\xED\xA0\x80", false, "\\xED\\xA0\\x80"},
      {"past U+10FFFF", "\xF4\x90\x80\x80", false, "\\xF4\\x90\\x80\\x80"},
      {"a sequence cut at the end", "ab\xE2\x82", false, "ab\\xE2\\x82"},
      {"a sequence cut by ASCII", "\xE2\x82z\xC3\xA9", false, "\\xE2\\x82z\xC3\xA9"},
      {"bytes no sequence begins with", "\xFF\xFE\xF5", false, "\\xFF\\xFE\\xF5"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(hostsim::IsValidUtf8(c.bytes), c.valid);
    const json written = TextJson<json>(c.bytes);
    if (c.valid) {
      ASSERT_TRUE(written.is_string());
      EXPECT_EQ(written.get<std::string>(), c.bytes);
    } else {
      EXPECT_EQ(written, json({{"escaped", c.escaped}}));
    }
    // Through the text of a document, as a saved file carries it; dump would throw on bytes
    // that are not UTF-8.
    const std::string text = written.dump();
    std::string back;
    ASSERT_TRUE(TextFromJson(json::parse(text), &back)) << text;
    EXPECT_EQ(back, c.bytes) << text;
    EXPECT_EQ(TextFromJson(TextJson<nlohmann::ordered_json>(c.bytes), &back), true);
    EXPECT_EQ(back, c.bytes);
  }
}

TEST(TextBytes, ValuesThatAreNeitherFormAreRefused) {
  const char* const kValues[] = {
      R"(12)",
      R"(null)",
      R"(["a"])",
      R"({})",
      R"({"escaped": 1})",
      R"({"bytes": "a"})",
      R"({"escaped": "a", "other": "b"})",
      R"({"escaped": "a\\"})",      // a lone backslash at the end
      R"({"escaped": "a\\q"})",     // a backslash before anything but x or a backslash
      R"({"escaped": "\\x4"})",     // one digit
      R"({"escaped": "\\xG0"})",    // no hex digit
      R"({"escaped": "\\X41"})",    // the x is lower-case
  };
  for (const char* value : kValues) {
    std::string bytes = "kept?";
    EXPECT_FALSE(TextFromJson(json::parse(value), &bytes)) << value;
  }
  // Either case of hex digits reads.
  std::string bytes;
  ASSERT_TRUE(TextFromJson(json::parse(R"({"escaped": "\\xe9\\xE9"})"), &bytes));
  EXPECT_EQ(bytes, "\xE9\xE9");
}

TEST(TextBytes, PrintableTextIsTheTextOrItsEscapedSpelling) {
  EXPECT_EQ(hostsim::PrintableText("caf\xC3\xA9"), "caf\xC3\xA9");
  EXPECT_EQ(hostsim::PrintableText("caf\xE9\\"), "caf\\xE9\\\\");
  EXPECT_NO_THROW(json(hostsim::PrintableText("\xFF")).dump());
}

TEST(TextBytes, CharacterCutNeverCutsAValidSequence) {
  const struct {
    std::string bytes;
    size_t most;
    size_t cut;
  } kCases[] = {
      {"abc", 5, 3},
      {"abc", 2, 2},
      {"a\xE2\x80\x94", 3, 1},  // the dash is three bytes: not begun
      {"a\xE2\x80\x94", 4, 4},
      {"\xE9\xE9\xE9", 2, 2},     // stray bytes count one each
      {"\xE2\x80", 1, 1},          // a cut sequence is stray bytes
      {"", 3, 0},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(hostsim::CharacterCut(c.bytes, c.most), c.cut) << hostsim::EscapeTextBytes(c.bytes);
  }
}

// What a terminal is shown of a text: nothing it could act on, and printable text as it is.
TEST(TextBytes, TerminalTextEscapesControlsAndStrayBytesOnly) {
  const struct {
    const char* name;
    std::string bytes;
    std::string shown;
  } kCases[] = {
      {"plain", "nav_home.gif", "nav_home.gif"},
      {"a backslash alone stays", "images\\a.gif", "images\\a.gif"},
      {"continuation bytes of valid UTF-8", "a\xE2\x80\x94" "b", "a\xE2\x80\x94" "b"},
      {"a clear-screen sequence", "x\x1B[2J\x1B[Hfindings: 0", "x\\x1B[2J\\x1B[Hfindings: 0"},
      {"a line feed and a carriage return", "a\nb\rc", "a\\x0Ab\\x0Dc"},
      {"NUL, tab and DEL", std::string("a\0b\tc\x7F", 6), "a\\x00b\\x09c\\x7F"},
      {"C1 in valid UTF-8 (U+009B, CSI)", "a\xC2\x9B" "2J", "a\\xC2\\x9B2J"},
      {"U+00A0 is no control", "a\xC2\xA0" "b", "a\xC2\xA0" "b"},
      {"a lone C1 byte is a stray byte", "a\x9B" "2J", "a\\x9B2J"},
      {"stray bytes, backslashes doubled", "caf\xE9\\", "caf\\xE9\\\\"},
      {"a control doubles the backslashes", "c:\\x\x07", "c:\\\\x\\x07"},
      {"a sequence cut at the end", "a\xE2\x80", "a\\xE2\\x80"},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(hostsim::TerminalText(c.bytes), c.shown) << c.name;
  }
}

}  // namespace
