// The tag reader, one table row a page: what the first NextTag gives, and where it leaves the
// cursor; then whole pages read tag by tag.
#include <gtest/gtest.h>

#include <vector>

#include "support/page_document.h"

namespace {

struct TagSeen {
  int32_t offset;
  std::string name;
  bool closing;
  int32_t cursorAfter;
};

bool operator==(const TagSeen& a, const TagSeen& b) {
  return a.offset == b.offset && a.name == b.name && a.closing == b.closing &&
         a.cursorAfter == b.cursorAfter;
}

std::ostream& operator<<(std::ostream& out, const TagSeen& tag) {
  return out << "{" << tag.offset << ", \"" << tag.name << "\", " << tag.closing << ", "
             << tag.cursorAfter << "}";
}

TagSeen ReadOne(HtmlDocument& document) {
  char name[HtmlDocument::kTagNameSize];
  bool closing = false;
  const int32_t offset = document.NextTag(name, &closing);
  return {offset, name, closing, document.Cursor()};
}

static const struct {
  const char* page;
  TagSeen want;
} kFirstTag[] = {
    {"", {0, "", false, 0}},
    {"plain text", {0, "", false, 10}},
    {"<div>", {0, "div", false, 4}},
    {"<DIV>", {0, "div", false, 4}},
    {"<Div>", {0, "div", false, 4}},
    {"x<div>", {1, "div", false, 5}},
    {"< div>", {0, "div", false, 5}},
    {"< \t\r\nDiV class=x>", {0, "div", false, 16}},
    {"< /div>", {0, "div", true, 6}},
    {"</DIV>", {0, "div", true, 5}},
    {"</ div>", {0, "", false, 2}},   // no blanks are skipped after "/"
    {"<img/>", {0, "img/", false, 5}},  // "/" right after img is the name's fourth character
    {"<img />", {0, "img", false, 6}},
    {"<table>", {0, "tabl", false, 6}},  // cut to four characters
    {"<TABLE>", {0, "tabl", false, 6}},
    {"<a=\"b\">", {0, "a=\"b", false, 6}},
    {"<\f div>", {0, "\f", false, 6}},  // form feed is not a blank
    {"<>", {0, "", false, 1}},
    {"abc<", {0, "", false, 4}},  // "<" at the end of the text
    {"abc< ", {0, "", false, 5}},
    {"<a<div>", {2, "div", false, 6}},  // "<" inside a name starts a new tag
    {"</a<div>", {3, "div", false, 7}},  // ...with the closing mark cleared
    {"<<div>", {1, "div", false, 5}},
    {"<abcd<div>", {0, "abcd", false, 9}},  // the character after a fourth is not looked at
    {"<img src=\"a>b.png\">", {0, "img", false, 11}},  // ">" inside quotes ends the tag
    {"<div", {0, "div", false, 4}},
    {"<div class=x", {0, "div", false, 12}},
    {"<!-- <div> -->x", {0, "!--", false, 13}},  // a comment hides what is inside it
    {"<!---->", {0, "!--", false, 6}},
    {"<!-->x", {0, "!--", false, 4}},  // an empty comment ends at once
    {"<!DOCTYPE html>x<div>-->y", {0, "!--", false, 14}},  // a declaration ends at its ">"
    {"< !doctype html>x", {0, "!--", false, 15}},
    {"<!-x-->y>", {0, "!--", false, 6}},  // one dash opens no comment
    {"< !-- a -->x", {0, "!--", false, 10}},
    {"<!-- never closed <div>", {0, "!--", false, 22}},  // rests at textLength - 3, then its ">"
    {"<!-- a -->", {0, "!--", false, 9}},  // "-->" at textLength - 3 is not examined
    {"<!", {0, "!--", false, 2}},
    {"<!-", {0, "!--", false, 3}},
};

TEST(TagReader, FirstTagOfEachPage) {
  for (const auto& c : kFirstTag) {
    LoadedPage page(c.page);
    HtmlDocument::TextLock lock(*page.document);
    EXPECT_EQ(ReadOne(*page.document), c.want) << "page: " << c.page;
  }
}

std::vector<TagSeen> ReadAll(HtmlDocument& document) {
  std::vector<TagSeen> tags;
  HtmlDocument::TextLock lock(document);
  for (int guard = 0; guard < 1000; ++guard) {
    TagSeen tag = ReadOne(document);
    if (tag.name.empty() && document.Cursor() >= document.TextLength()) break;
    tags.push_back(tag);
  }
  return tags;
}

TEST(TagReader, ReadsAPageTagByTag) {
  LoadedPage page("<p>a</P><Div id=x><IMG src=\"a.png\"></div>");
  std::vector<TagSeen> want = {
      {0, "p", false, 2}, {4, "p", true, 7}, {8, "div", false, 17},
      {18, "img", false, 34}, {35, "div", true, 40},
  };
  EXPECT_EQ(ReadAll(*page.document), want);
}

TEST(TagReader, ADeclarationEndsAtItsFirstGreaterThan) {
  // The div after the document type line is seen; a later comment keeps its own rule.
  LoadedPage page("<!DOCTYPE html><div><!-- <b> --><img>");
  std::vector<TagSeen> want = {
      {0, "!--", false, 14}, {15, "div", false, 19}, {20, "!--", false, 31}, {32, "img", false, 36}};
  EXPECT_EQ(ReadAll(*page.document), want);
}

TEST(TagReader, AnEmptyNameLeavesTheCursorWhereTheNameShouldHaveBegun) {
  LoadedPage page("< > <  / div> <b>");
  // An empty name answers 0, not the offset of its "<".
  std::vector<TagSeen> want = {{0, "", false, 2}, {0, "", false, 8}, {14, "b", false, 16}};
  EXPECT_EQ(ReadAll(*page.document), want);
}

TEST(TagReader, AttributeTextAfterAQuotedGreaterThanIsReadAsText) {
  LoadedPage page("<img alt=\"a>b<div>\">");
  std::vector<TagSeen> want = {{0, "img", false, 11}, {13, "div", false, 17}};
  EXPECT_EQ(ReadAll(*page.document), want);
}

TEST(TagReader, WithoutALockItReadsNothing) {
  LoadedPage page("<div>");
  char name[HtmlDocument::kTagNameSize] = "x";
  bool closing = true;
  EXPECT_EQ(page.document->NextTag(name, &closing), 0);
  EXPECT_STREQ(name, "");
  EXPECT_FALSE(closing);
}

}  // namespace
