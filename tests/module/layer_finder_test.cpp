// The layer finder: which div, img and closing div make each layer of a page, in page order, and
// -1 once the page has no more.
#include <gtest/gtest.h>

#include <vector>

#include "support/page_document.h"

namespace {

// Byte offsets into the page text of the "<" that opens each tag. In "<div><img
// src=\"a.png\"></div>" they are 0, 5 and 22.
struct Layer {
  int32_t layerStart;
  int32_t imageStart;
  int32_t layerEnd;
};

bool operator==(const Layer& a, const Layer& b) {
  return a.layerStart == b.layerStart && a.imageStart == b.imageStart && a.layerEnd == b.layerEnd;
}

// gtest prints a failed comparison through this operator, so a mismatch shows offsets rather than
// raw bytes.
std::ostream& operator<<(std::ostream& out, const Layer& l) {
  return out << "{" << l.layerStart << ", " << l.imageStart << ", " << l.layerEnd << "}";
}

std::vector<Layer> FindAll(HtmlDocument& document) {
  std::vector<Layer> layers;
  // The bound keeps a finder that never answers -1 from hanging the test; the surplus layers then
  // fail the comparison with the table.
  for (int guard = 0; guard < 100; ++guard) {
    const int32_t found = document.FindNextLayer();
    // Offset 0 is a valid layer start, so only a negative answer ends the walk.
    if (found < 0) break;
    EXPECT_EQ(found, document.LayerStart());
    layers.push_back({document.LayerStart(), document.ImageStart(), document.LayerEnd()});
  }
  return layers;
}

// An opening div must come first; a closing div alone starts no layer. After that, a later div tag
// before the img, opening or closing, moves the start, so "<div><p>x</p></div><img" starts at 13.
// The end is the first closing div after the img, with nesting not counted, or the text length if
// there is none. A blank may follow "<" but not "</": "</ div>" at 13 is passed over and that
// layer ends at 20.
static const struct {
  const char* what;
  const char* page;
  std::vector<Layer> want;
} kPages[] = {
    {"no div", "<p><img src=\"a.png\"></p>", {}},
    {"no img after the div", "<div><p>x</p></div><p></p>", {}},
    {"only a closing div", "</div><img src=\"a.png\">", {}},
    {"one layer", "<div><img src=\"a.png\"></div>", {{0, 5, 22}}},
    {"two layers", "<div><img src=\"a\"></div>\n<div><img src=\"b\"></div>",
     {{0, 5, 18}, {25, 30, 43}}},
    {"nested divs start at the innermost", "<div id=o><div id=i><img src=\"a\"></div></div>",
     {{10, 20, 33}}},
    {"img after a closed div starts at the closing tag",
     "<div><p>x</p></div><img src=\"b\"></div>", {{13, 19, 32}}},
    {"second img belongs to no layer", "<div><img src=\"a\"><img src=\"b\"></div><img src=\"c\">",
     {{0, 5, 31}}},
    {"no closing div runs to the end", "<div><img src=\"a\"><p>", {{0, 5, 21}}},
    {"upper-case DIV and IMG", "<DIV><IMG SRC=\"a\"></DIV>", {{0, 5, 18}}},
    {"a closing img is an img", "<div></img></div>", {{0, 5, 11}}},
    {"an opening div after the img changes nothing", "<div><img><div></div>",
     {{0, 5, 15}}},
    {"an img inside a comment is not seen", "<div><!-- <img src=\"a\"> --></div>", {}},
    {"a div inside a comment is not seen", "<!-- <div> --><img src=\"a\"></div>", {}},
    {"a layer at offset 0 and a next one",
     "<div><img></div><div><p><img></p></div>", {{0, 5, 10}, {16, 24, 33}}},
    {"blank after the opening <", "< div><  img></ div></div>", {{0, 6, 20}}},
    {"a div cut by a < in its name", "<di<div><img></div>", {{3, 8, 13}}},
};

TEST(LayerFinder, FindsEachPagesLayersInOrder) {
  for (const auto& c : kPages) {
    LoadedPage page(c.page);
    EXPECT_EQ(FindAll(*page.document), c.want) << c.what << ": " << c.page;
    // Once it has answered -1, every further call answers -1 at once.
    EXPECT_EQ(page.document->FindNextLayer(), -1) << c.what;
    // The failed search leaves the layer's end at the end of the text, even on a page that never
    // had a layer.
    EXPECT_EQ(page.document->LayerEnd(), page.document->TextLength()) << c.what;
    EXPECT_EQ(page.allocator.heldLocks(), 0) << c.what;
    EXPECT_EQ(page.allocator.lockCalls(), page.allocator.unlockCalls()) << c.what;
  }
}

// The closing div at 10 is where the second search begins, yet it does not count as a start: the
// answer is 16, the next opening div.
TEST(LayerFinder, ANextCallStartsAtTheClosingDivThatEndedTheLayer) {
  LoadedPage page("<div><img></div><div><img></div>");
  ASSERT_EQ(page.document->FindNextLayer(), 0);
  EXPECT_EQ(page.document->LayerEnd(), 10);
  ASSERT_EQ(page.document->FindNextLayer(), 16);
  EXPECT_EQ(page.document->ImageStart(), 21);
  EXPECT_EQ(page.document->LayerEnd(), 26);
  EXPECT_EQ(page.document->FindNextLayer(), -1);
}

TEST(LayerFinder, NoLayerLeavesNoImage) {
  LoadedPage page("<div><p>no image</p></div>");
  EXPECT_EQ(page.document->FindNextLayer(), -1);
  EXPECT_EQ(page.document->ImageStart(), -1);
}

TEST(LayerFinder, AnEmptyDocumentHasNoLayer) {
  LoadedPage page("");
  EXPECT_EQ(page.document->FindNextLayer(), -1);
}

TEST(LayerFinder, NinetyEightLayersAreFoundOneByOne) {
  std::string text = "<html><body>\n";
  for (int i = 0; i < 98; ++i) {
    text += "<div style=\"position:absolute; left:" + std::to_string(i) +
            "px; top:1px\"><img src=\"images/s" + std::to_string(i) + ".png\"></div>\n";
  }
  text += "</body></html>\n";
  LoadedPage page(text);
  int found = 0;
  while (page.document->FindNextLayer() >= 0) {
    // Each layer's left value is its own index, so a skipped, repeated or misordered layer shows
    // at once.
    EXPECT_EQ(page.document->ReadStyleNumber("left:"), found);
    ++found;
  }
  EXPECT_EQ(found, 98);
  EXPECT_EQ(page.allocator.heldLocks(), 0);
}

}  // namespace
