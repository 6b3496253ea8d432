// The readers that point the author at places in the page: line and column of an offset, an
// attribute of one tag, and the annotation comment of a layer as it stands.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "account/page_places.h"

namespace {

using page_places::FindAnnotation;
using page_places::PlaceOfOffset;
using page_places::ReadTagAttribute;

int32_t Length(const std::string& text) { return static_cast<int32_t>(text.size()); }

TEST(PlaceOfOffset, CountsLineFeedsAndBytesFromTheLineStart) {
  const std::string text = "ab\ncd\r\n\nxyz";
  const struct {
    int32_t offset;
    int32_t line;
    int32_t column;
  } kCases[] = {
      {0, 1, 1}, {2, 1, 3}, {3, 2, 1}, {5, 2, 3}, {7, 3, 1}, {8, 4, 1}, {10, 4, 3},
      {11, 4, 4},   // the end of the text
      {500, 4, 4},  // past it: taken as the end
      {-3, 1, 1},
  };
  for (const auto& c : kCases) {
    const page_places::TextPlace place = PlaceOfOffset(text.c_str(), Length(text), c.offset);
    EXPECT_EQ(place.line, c.line) << c.offset;
    EXPECT_EQ(place.column, c.column) << c.offset;
  }
}

// The cursor keeps what it counted between calls; whatever order the offsets come in, each
// answer is the one counted from the text's start.
TEST(PlaceCursor, AnswersWhatPlaceOfOffsetAnswersInAnyOrder) {
  const std::string text = "ab\ncd\r\n\nxyz\n";
  const struct {
    const char* name;
    std::vector<int32_t> offsets;
  } kCases[] = {
      {"ascending", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
      {"repeated", {5, 5, 3, 3, 8, 8}},
      {"backwards", {12, 9, 8, 3, 2, 0}},
      {"both ways on one line", {8, 10, 9, 11, 8}},
      {"around the ends", {-4, 700, 0, 12, 13}},
  };
  for (const auto& c : kCases) {
    page_places::PlaceCursor cursor(text.c_str(), Length(text));
    for (const int32_t offset : c.offsets) {
      const page_places::TextPlace want = PlaceOfOffset(text.c_str(), Length(text), offset);
      const page_places::TextPlace got = cursor.Place(offset);
      EXPECT_EQ(got.line, want.line) << c.name << ", offset " << offset;
      EXPECT_EQ(got.column, want.column) << c.name << ", offset " << offset;
    }
  }
}

TEST(ReadTagAttribute, ReadsTheValueOfTheNamedAttributeOnly) {
  const struct {
    const char* page;
    const char* name;
    int32_t length;
    const char* value;
  } kCases[] = {
      {"<div id=\"logo\" style=\"x\">", "id", 4, "logo"},
      {"<div ID='logo'>", "id", 4, "logo"},
      {"<div id = logo style=x>", "id", 4, "logo"},
      {"<div style=\"a\" id=\"b\">", "id", 1, "b"},
      {"<div data-id=\"x\" id=\"y\">", "id", 1, "y"},       // not a name that ends in "id"
      {"<div idx=\"x\">", "id", -1, ""},                     // nor one that begins with it
      {"<div title=\"an id=x\" id=\"y\">", "id", 1, "y"},   // nor one inside a quoted value
      {"<div id=\"\">", "id", 0, ""},
      {"<div id>", "id", 0, ""},
      {"<div>", "id", -1, ""},
      {"<div class=a> id=\"late\"", "id", -1, ""},  // after the tag's ">"
      {"<div id=\"open", "id", 4, "open"},          // the text ends inside the value
      {"<id=\"x\">", "id", -1, ""},                 // the tag's own name is no attribute
  };
  for (const auto& c : kCases) {
    const std::string page = c.page;
    char buffer[16];
    std::memset(buffer, 'z', sizeof(buffer));
    EXPECT_EQ(ReadTagAttribute(page.c_str(), Length(page), 0, c.name, buffer, sizeof(buffer)),
              c.length)
        << c.page;
    EXPECT_STREQ(buffer, c.value) << c.page;
  }
}

TEST(ReadTagAttribute, CutsALongValueToTheBufferAndAnswersItsFullLength) {
  const std::string page = "<div id=\"abcdefghij\">";
  char buffer[5];
  std::memset(buffer, 'z', sizeof(buffer));
  EXPECT_EQ(ReadTagAttribute(page.c_str(), Length(page), 0, "id", buffer, 4), 10);
  EXPECT_STREQ(buffer, "abc");
  EXPECT_EQ(buffer[4], 'z');  // nothing past the capacity given
  EXPECT_EQ(ReadTagAttribute(page.c_str(), Length(page), 0, "id", buffer, 0), 10);
  EXPECT_EQ(buffer[0], 'a');  // capacity 0: nothing written
  EXPECT_EQ(ReadTagAttribute(page.c_str(), Length(page), 0, "", buffer, 4), -1);
  EXPECT_EQ(ReadTagAttribute(page.c_str(), Length(page), 99, "id", buffer, 4), -1);
}

TEST(FindAnnotation, FindsTheNorvoCommentBetweenTheOffsets) {
  const struct {
    const char* page;
    bool found;
    const char* body;
  } kCases[] = {
      {"<div><!-- norvo: rollover=1 --><img>", true, " rollover=1 "},
      {"<div><!--norvo:swap=1--><img>", true, "swap=1"},
      {"<div><!-- other --><!-- norvo: a --><img>", true, " a "},
      {"<div><!-- Norvo: a --><img>", false, ""},
      {"<div><!-- note norvo: a --><img>", false, ""},
      {"<div><img><!-- norvo: a -->", false, ""},  // after `to`, the img
      {"<div><!-- norvo: open <img>", true, " open "},  // unclosed before `to`
  };
  for (const auto& c : kCases) {
    const std::string page = c.page;
    const int32_t to = static_cast<int32_t>(page.find("<img>"));
    int32_t start = -1;
    int32_t end = -1;
    EXPECT_EQ(FindAnnotation(page.c_str(), Length(page), 4, to, &start, &end), c.found) << c.page;
    if (c.found) {
      EXPECT_EQ(page.substr(start, end - start), c.body) << c.page;
    }
  }
}

}  // namespace
