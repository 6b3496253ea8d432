// The readers search the layer's div and img tags up to the tag's ">", and each key counts at its
// first place there. Over pages of awkward tags, every layer's answers are checked against the
// readers' rule applied from scratch: the tag runs from four bytes after its "<" to the first ">"
// at or after that point, and a key counts at its first place in that range. The readers are also
// run before the first layer and after the last, where the document still names a layer tag (or
// none, at offset -1) and the rule applies the same.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "support/page_document.h"

namespace {

// The readers' rule, written out on a std::string: the first offset of `key` inside the tag
// whose "<" is at `tagStart`, or npos.
size_t KeyInTag(const std::string& page, int64_t tagStart, const std::string& key) {
  const size_t from = static_cast<size_t>(tagStart + 4);
  if (from >= page.size()) {
    return std::string::npos;
  }
  size_t end = page.find('>', from);
  if (end == std::string::npos) {
    end = page.size();
  }
  const size_t found = page.find(key, from);
  return found < end ? found : std::string::npos;
}

size_t PastBlanks(const std::string& page, size_t at) {
  while (at < page.size() && HtmlDocument::IsBlank(page[at])) {
    ++at;
  }
  return at;
}

int32_t StyleNumber(const std::string& page, int64_t tagStart, const std::string& key) {
  const size_t found = KeyInTag(page, tagStart, key);
  if (found == std::string::npos) {
    return 0;
  }
  int64_t value = 0;
  for (size_t at = PastBlanks(page, found + key.size());
       at < page.size() && page[at] >= '0' && page[at] <= '9' && value <= INT32_MAX; ++at) {
    value = value * 10 + (page[at] - '0');
  }
  return value > INT32_MAX ? INT32_MAX : static_cast<int32_t>(value);
}

bool Visible(const std::string& page, int64_t tagStart) {
  const size_t found = KeyInTag(page, tagStart, "visibility:");
  return found == std::string::npos || page.compare(found + 11, 9, "invisible") != 0;
}

std::string Source(const std::string& page, int64_t tagStart) {
  const size_t found = KeyInTag(page, tagStart, "src=");
  if (found == std::string::npos) {
    return "";
  }
  size_t at = PastBlanks(page, found + 4);
  if (at >= page.size() || page[at] != '"') {
    return "";
  }
  std::string source;
  for (++at; at < page.size() && page[at] != '"'; ++at) {
    source += page[at] == '/' ? '\\' : page[at];
  }
  return source;
}

static const char* const kPages[] = {
    // Quotes do not hide a ">": the key after it is outside the tag.
    "<div title=\"a>b\" style=\"left:5px\"><img src=\"x.png\"></div>",
    "<div style=\"top:7px\"><img alt=\"1>2\" src=\"x.png\"></div>",
    // Missing values, a key without its number, an unquoted source.
    "<div style=\"left:; top:px\"><img src=x.png></div>",
    "<div style=\"left:\"><img src=></div>",
    // Repeated keys: the first counts.
    "<div style=\"left:1px; left:2px; top:3px; top:4px\"><img src=\"a.png\" src=\"b.png\"></div>",
    // Keys inside other values, and a key that begins inside another key.
    "<div id=\"left:9\" style=\"xtop:8px; visibility:visible\"><img alt=\"src=\\\"no\\\"\"></div>",
    "<div style=\"visibility:visibility:invisible\"><img src=\"a/b/c.png\"></div>",
    // Case: names fold, keys do not.
    "<DIV STYLE=\"LEFT:3px; left:4px; Top:1px\"><IMG SRC=\"up.png\" src=\"low.png\"></DIV>",
    // Blanks inside the tag's opening, a closing div before the img, nested divs.
    "< div style=\"left: 11px\">< img src = \"s.png\"></div>",
    "<div style=\"left:1px\"></div style=\"left:2px\"><img src=\"n.png\"></div>",
    "<div style=\"left:1px\"><div style=\"top:2px\"><img src=\"n.png\"></div></div>",
    // Comments and the declaration rule around and between layers.
    "<!DOCTYPE html><div style=\"left:1px\"><!-- <div style=\"left:99px\"> --><img src=\"c.png\">"
    "</div><!-- <img src=\"hidden.png\"></div> --><div style=\"top:6px\"><img src=\"d.png\"></div>",
    "<!DOCTYPE <div style=\"left:5px\"><img src=\"e.png\"></div><div style=\"top:2px\">"
    "<img src=\"f.png\"></div>",
    // Tags cut off by the end of the text.
    "<div style=\"left:12px\"><img src=\"end.png\"</div",
    "<div style=\"left:12px\"><img src=\"end.png",
    "<div style=\"left:12px\"><img src",
    "<div style=\"left:12px\"><img src=\"a.png\"></div><div style=\"top:3px; visibility:invisible",
    // The keys in every order, repeated, glued to each other and to other colons; a key's letters
    // before a colon that ends another word; a key cut by the tag's ">".
    "<div style=\"visibility:visible; top:1px; left:2px; visibility:invisible; top:3px\">"
    "<img src=\"k.png\"></div>",
    "<div style=\"left:top:5px;visibility:left:6px\"><img src=\"k.png\"></div>",
    "<div style=\"::left::7px; top :8px; top::9px\"><img src=\"k.png\"></div>",
    "<div style=\"stop:1px; xleft:2px; invisibility:invisible\"><img src=\"k.png\"></div>",
    "<div style=\"lef>t:1px; top:2px\"><img src=\"k.png\"></div>",
    "<div :left:4px visibility:\"invisible\"><img src=\"k.png\"></div>",
    "<div left:5px>top:6px<img src=\"k.png\"></div>",
    // Keys before the first layer tag and between layers, where a search from the wrong place
    // would find them.
    "left:1px top:2px visibility:invisible <div><img src=\"k.png\"></div> left:3px "
    "<div style=\"top:4px\"><img src=\"l.png\"></div> visibility:invisible",
    "<p style=\"left:7px\"><div><p style=\"top:8px\"><img src=\"m.png\"></div>",
};

// What the document's readers answer now, beside what their rule gives from scratch for the
// tags the document names.
void ExpectReadersMatchTheirRule(const std::string& page, HtmlDocument& document) {
  const int64_t layerStart = document.LayerStart();
  const int64_t imageStart = document.ImageStart();
  char source[256];
  document.ReadImageSource(source, sizeof source);
  EXPECT_EQ(source, Source(page, imageStart));
  HostPoint point{-1, -1};
  document.ReadPosition(&point);
  EXPECT_EQ(point.h, StyleNumber(page, layerStart, "left:"));
  EXPECT_EQ(point.v, StyleNumber(page, layerStart, "top:"));
  EXPECT_EQ(document.ReadStyleNumber("left:"), point.h);
  EXPECT_EQ(document.ReadStyleNumber("top:"), point.v);
  EXPECT_EQ(document.ReadStyleNumber("style"), StyleNumber(page, layerStart, "style"));
  EXPECT_EQ(document.IsLayerVisible(), Visible(page, layerStart));
}

TEST(LayerTagEnds, ReadersAnswerAsTheirRuleFromScratch) {
  for (const char* text : kPages) {
    const std::string page = text;
    SCOPED_TRACE(page);
    LoadedPage loaded(page);
    HtmlDocument& document = *loaded.document;
    {
      SCOPED_TRACE("before the first layer");
      ExpectReadersMatchTheirRule(page, document);
    }
    int layers = 0;
    while (document.FindNextLayer() >= 0) {
      ++layers;
      SCOPED_TRACE("layer " + std::to_string(layers));
      ExpectReadersMatchTheirRule(page, document);
    }
    {
      SCOPED_TRACE("after the last layer");
      ExpectReadersMatchTheirRule(page, document);
    }
    EXPECT_GE(layers, 1);
    EXPECT_EQ(loaded.allocator.heldLocks(), 0);
  }
}

}  // namespace
