// The readers of the current layer: style numbers, position, visibility, rollover annotations and
// image sources, one table each; and the lock given back on every path of every reader.
#include <gtest/gtest.h>

#include <climits>
#include <functional>

#include "support/page_document.h"

namespace {

// A page of one layer whose div tag holds `style`, whose annotation area holds `annotation`, and
// whose img tag holds `image`.
std::string LayerPage(const std::string& style, const std::string& annotation = "",
                      const std::string& image = "src=\"a.png\"") {
  // The layer's div stands at offset 7, after "<html>" and the newline. The style argument is the
  // whole attribute text of the tag, not just a style value, so a caller can also place keys
  // outside the style attribute.
  return "<html>\n<div " + style + ">" + annotation + "<img " + image + "></div>\n</html>\n";
}

// Table rows that need other attributes, or a key outside the quotes, join their text to this
// result or leave it out.
std::string Styled(const std::string& styleText) { return "style=\"" + styleText + "\""; }

// The readers work on the layer that FindNextLayer last found, so that call comes first. The slash
// in the source comes back as a backslash, and top goes to v while left goes to h.
TEST(LayerReaders, WorkedExample) {
  LoadedPage page(
      "<div id=\"nav\" style=\"position:absolute; left:120px; top:48px; width:90px; height:24px\">"
      "<!-- norvo: rollover=1 navbutton=1 swap=0 -->"
      "<img src=\"images/nav_over.gif\" width=\"90\" height=\"24\"></div>");
  HtmlDocument& document = *page.document;
  ASSERT_EQ(document.FindNextLayer(), 0);
  char source[1024];
  document.ReadImageSource(source, sizeof source);
  EXPECT_STREQ(source, "images\\nav_over.gif");
  HostPoint point{-1, -1};
  document.ReadPosition(&point);
  EXPECT_EQ(point.v, 48);
  EXPECT_EQ(point.h, 120);
  EXPECT_TRUE(document.IsLayerVisible());
  bool rollover = false, navbutton = false;
  int32_t swap = -1;
  EXPECT_TRUE(document.ReadRolloverInfo(&rollover, &navbutton, &swap));
  EXPECT_TRUE(rollover);
  EXPECT_TRUE(navbutton);
  EXPECT_EQ(swap, 0);
  EXPECT_EQ(page.allocator.heldLocks(), 0);
}

// A hidden layer still gives its position; visibility and position are read independently of each
// other.
TEST(LayerReaders, WorkedExampleHidden) {
  LoadedPage page(LayerPage(Styled("position:absolute; left:120px; top:48px; visibility:invisible"),
                            "<!-- norvo: rollover=1 navbutton=1 swap=0 -->",
                            "src=\"images/nav_over.gif\""));
  ASSERT_GE(page.document->FindNextLayer(), 0);
  EXPECT_FALSE(page.document->IsLayerVisible());
  HostPoint point{};
  page.document->ReadPosition(&point);
  EXPECT_EQ(point.v, 48);
  EXPECT_EQ(point.h, 120);
}

// Must stay above kStyleNumbers: statics in one file are initialized in the order of their
// definition, and that table builds two of its rows from this string. With "7" appended the number
// has 255 digits and reads as 7; with "07" the 7 is the 256th digit and is dropped, leaving 0.
static const std::string kZeros254(254, '0');

// The first match of the key counts, even inside a longer word: "margin-left:4px; left:120px"
// gives 4. Blanks, tabs and line breaks after the key are skipped, then digits are taken up to the
// first other character, so 12.5 gives 12. The key's case matters. A missing key, a minus sign and
// a value without digits all give 0, so a caller cannot tell these from a real 0.
static const struct {
  std::string tag;  // what stands between "<div " and ">"
  int32_t want;
} kStyleNumbers[] = {
    {Styled("left:120px"), 120},
    {Styled("left: 120px"), 120},
    {Styled("left:12.5px"), 12},
    {Styled("left:-8px"), 0},
    {Styled("margin-left:4px; left:120px"), 4},
    {Styled("top:5px"), 0},
    {Styled("left:\t\r\n 9px"), 9},
    {Styled("left:px"), 0},
    {Styled("LEFT:5px"), 0},
    {Styled("LEFT:5px; left:7px"), 7},
    {"title=\"a>b\" " + Styled("left:5px"), 0},  // the first ">" ends the layer tag
    {"left:3 " + Styled("left:5px"), 3},            // the key is found anywhere in the tag
    {Styled("left:2147483647px"), INT32_MAX},
    {Styled("left:2147483648px"), INT32_MAX},   // beyond the 32-bit range: clamped
    {Styled("left:99999999999999999999px"), INT32_MAX},
    {Styled("left:" + kZeros254 + "7px"), 7},   // 255 digits are taken
    {Styled("left:" + kZeros254 + "07px"), 0},  // the 256th is not
    {Styled("left:0042px"), 42},
};

TEST(LayerReaders, StyleNumbers) {
  for (const auto& c : kStyleNumbers) {
    LoadedPage page(LayerPage(c.tag));
    ASSERT_GE(page.document->FindNextLayer(), 0) << c.tag;
    EXPECT_EQ(page.document->ReadStyleNumber("left:"), c.want) << c.tag;
    EXPECT_EQ(page.allocator.heldLocks(), 0);
  }
}

// Both numbers follow the style number rules, so the order of the two keys in the style does not
// matter and a missing one gives 0.
TEST(LayerReaders, PositionReadsLeftIntoTheHorizontalAndTopIntoTheVerticalField) {
  static const struct {
    std::string style;
    int32_t top, left;
  } kCases[] = {
      {"position:absolute; left:120px; top:48px", 48, 120},
      {"top:7px; left:3px", 7, 3},
      {"stop:3px; top:9px; left:1px", 3, 1},  // "top:" inside a longer word is found first
      {"width:90px", 0, 0},
  };
  for (const auto& c : kCases) {
    LoadedPage page(LayerPage(Styled(c.style)));
    ASSERT_GE(page.document->FindNextLayer(), 0);
    // Starting from -1 shows that a missing key writes 0 instead of leaving the field as it was,
    // as in the row with only a width.
    HostPoint point{-1, -1};
    page.document->ReadPosition(&point);
    EXPECT_EQ(point.v, c.top) << c.style;
    EXPECT_EQ(point.h, c.left) << c.style;
    EXPECT_EQ(page.allocator.lockCalls(), 4);  // loading, FindNextLayer and the two numbers
    EXPECT_EQ(page.allocator.heldLocks(), 0);
  }
}

// A layer is visible unless the text right after the first "visibility:" begins with "invisible".
// That makes "invisibleish" hide it, while a blank after the colon, a cut word, "hidden" or an
// upper-case key leaves it visible. As with the numbers, the first ">" ends the tag, so a key
// behind a quoted ">" is not seen.
static const struct {
  std::string tag;
  bool want;
} kVisibility[] = {
    {Styled("visibility:invisible"), false},
    {Styled("visibility: invisible"), true},
    {Styled("visibility:hidden"), true},
    {Styled("visibility:visible"), true},
    {Styled("left:1px"), true},
    {Styled("visibility:invisibleish"), false},
    {Styled("visibility:invisibl"), true},
    {Styled("VISIBILITY:invisible"), true},
    {Styled("visibility:visible; visibility:invisible"), true},  // only the first is read
    {"title=\">\" " + Styled("visibility:invisible"), true},
};

TEST(LayerReaders, Visibility) {
  for (const auto& c : kVisibility) {
    LoadedPage page(LayerPage(c.tag));
    ASSERT_GE(page.document->FindNextLayer(), 0) << c.tag;
    EXPECT_EQ(page.document->IsLayerVisible(), c.want) << c.tag;
    EXPECT_EQ(page.allocator.heldLocks(), 0);
  }
}

// The comment must begin with "norvo:", blanks aside, and hold rollover, navbutton and swap in
// that order. Each value is one character after optional blanks: "0" is off and anything else is
// on, so "x" sets rollover and a swap of 9 reads as 1. In "rollover=10" the leftover 0 stands
// where navbutton is expected, so reading stops there. The answer is true only if all three were
// read and at least one is on.
static const struct {
  std::string annotation;
  bool want, rollover, navbutton;
  int32_t swap;
} kRollovers[] = {
    {"<!-- norvo: rollover=1 navbutton=0 swap=0 -->", true, true, false, 0},
    {"<!-- norvo:rollover=0 navbutton=0 swap=1 -->", true, false, false, 1},
    {"<!-- norvo: rollover=0 navbutton=0 swap=0 -->", false, false, false, 0},
    {"<!-- norvo: rollover=1 swap=1 -->", false, true, false, 0},
    {"<!-- norvo: navbutton=1 rollover=1 swap=0 -->", false, false, false, 0},
    {"<!-- norvo: rollover=x navbutton=0 swap=0 -->", true, true, false, 0},
    {"<!-- norvo: --><!-- norvo: rollover=1 navbutton=0 swap=0 -->", true, true, false, 0},
    {"", false, false, false, 0},
    {"<!-- a plain comment -->", false, false, false, 0},
    {"<!--norvo:rollover=0navbutton=1swap=0-->", true, false, true, 0},
    {"<!--\n  norvo:\n  rollover= 1\n  navbutton=\t0\n  swap=  9\n-->", true, true, false, 1},
    {"<!-- norvo: rollover=10 navbutton=0 swap=0 -->", false, true, false, 0},
    {"<!-- norvo: rollover = 1 navbutton=0 swap=0 -->", false, false, false, 0},
    {"<!-- NORVO: rollover=1 navbutton=0 swap=0 -->", false, false, false, 0},
    {"<!-- note norvo: rollover=1 navbutton=0 swap=0 -->", false, false, false, 0},
    {"<!-- norvo: rollover=0 navbutton=1 swap=1 -->", true, false, true, 1},
    {"<p>text</p><!-- norvo: rollover=1 navbutton=1 swap=1 -->", true, true, true, 1},
};

TEST(LayerReaders, RolloverAnnotations) {
  for (const auto& c : kRollovers) {
    LoadedPage page(LayerPage(Styled("left:1px"), c.annotation));
    ASSERT_GE(page.document->FindNextLayer(), 0) << c.annotation;
    // The outputs start as the opposite of what is wanted, and swap as -1, so a reader that left
    // one unwritten would fail, even on the rows without any annotation.
    bool rollover = !c.rollover, navbutton = !c.navbutton;
    int32_t swap = -1;
    EXPECT_EQ(page.document->ReadRolloverInfo(&rollover, &navbutton, &swap), c.want)
        << c.annotation;
    EXPECT_EQ(rollover, c.rollover) << c.annotation;
    EXPECT_EQ(navbutton, c.navbutton) << c.annotation;
    EXPECT_EQ(swap, c.swap) << c.annotation;
    EXPECT_EQ(page.allocator.heldLocks(), 0);
  }
}

// The area read runs from the current layer's div tag to its img tag. Each page here puts a
// complete annotation with all three values on just outside that area.
TEST(LayerReaders, AnnotationsOutsideTheLayersAreaAreNotRead) {
  const char* kPages[] = {
      // after the img tag
      "<div><img src=\"a.png\"><!-- norvo: rollover=1 navbutton=1 swap=1 --></div>",
      // before the layer's div tag
      "<!-- norvo: rollover=1 navbutton=1 swap=1 --><div><img src=\"a.png\"></div>",
      // in the previous layer
      ("<div><!-- norvo: rollover=1 navbutton=1 swap=1 --><img src=\"a.png\"></div>"
       "<div><img src=\"b.png\"></div>"),
  };
  for (const char* text : kPages) {
    LoadedPage page(text);
    int32_t layer = page.document->FindNextLayer();
    // The page with b.png has its annotation in the first layer, so a second search is needed to
    // make the layer without one current.
    if (std::string(text).find("b.png") != std::string::npos) {
      layer = page.document->FindNextLayer();
    }
    ASSERT_GE(layer, 0) << text;
    bool rollover = true, navbutton = true;
    int32_t swap = 1;
    EXPECT_FALSE(page.document->ReadRolloverInfo(&rollover, &navbutton, &swap)) << text;
  }
}

// The img makes the closing tag the layer's start, and that tag has no attributes. The style of
// the div before it is therefore not read: the position is 0, 0 and the layer is visible. The
// annotation still counts because it lies between the closing tag and the img.
TEST(LayerReaders, AnImgAfterAClosedDivReadsItsAttributesFromTheClosingTag) {
  LoadedPage page(
      "<div style=\"left:5px; top:6px; visibility:invisible\"><p></p></div>"
      "<!-- norvo: rollover=1 navbutton=0 swap=0 --><img src=\"b.png\"></div>");
  ASSERT_GE(page.document->FindNextLayer(), 0);
  HostPoint point{-1, -1};
  page.document->ReadPosition(&point);
  EXPECT_EQ(point.v, 0);
  EXPECT_EQ(point.h, 0);
  EXPECT_TRUE(page.document->IsLayerVisible());
  bool rollover = false, navbutton = false;
  int32_t swap = 0;
  EXPECT_TRUE(page.document->ReadRolloverInfo(&rollover, &navbutton, &swap));
  EXPECT_TRUE(rollover);
}

// The value must be in double quotes; blanks may stand after "src=" but not before the equals
// sign. The first match wins even inside "lowsrc". A ">" ends the search for the key, so a quoted
// one in alt hides a later src, but once the value has begun it runs to its closing quote and may
// contain ">". In all other cases the result is an empty string.
static const struct {
  std::string image;  // what stands between "<img " and ">"
  std::string want;
} kSources[] = {
    {"src=\"images/nav_over.gif\"", "images\\nav_over.gif"},
    {"src= \"a.png\"", "a.png"},
    {"src=\"a/b/c.png\" width=\"9\"", "a\\b\\c.png"},
    {"src=a.png", ""},
    {"src = \"a.png\"", ""},
    {"SRC=\"a.png\"", ""},
    {"lowsrc=\"lo.png\" src=\"hi.png\"", "lo.png"},
    {"alt=\"x>y\" src=\"a.png\"", ""},
    {"src=\"a>b.png\"", "a>b.png"},
    {"src=\"\"", ""},
    {"width=\"9\"", ""},
    {"src=\"with space/and\\back.png\"", "with space\\and\\back.png"},
};

TEST(LayerReaders, ImageSources) {
  for (const auto& c : kSources) {
    LoadedPage page(LayerPage(Styled("left:1px"), "", c.image));
    ASSERT_GE(page.document->FindNextLayer(), 0) << c.image;
    char source[1024];
    // Filling the buffer first shows that an image without a readable source still gets its
    // terminating NUL rather than leaving old bytes behind.
    std::memset(source, 'x', sizeof source);
    page.document->ReadImageSource(source, sizeof source);
    EXPECT_EQ(std::string(source), c.want) << c.image;
    EXPECT_EQ(page.allocator.heldLocks(), 0);
  }
}

// Neither the quote nor the tag is closed, so the end of the text is what bounds the copy; slashes
// are turned as usual.
TEST(LayerReaders, ASourceRunningToTheEndOfTheTextStopsThere) {
  LoadedPage page("<div><img src=\"images/unterminated");
  ASSERT_EQ(page.document->FindNextLayer(), 0);
  char source[64];
  page.document->ReadImageSource(source, sizeof source);
  EXPECT_STREQ(source, "images\\unterminated");
}

// The capacity counts the NUL, so at most capacity - 1 characters are copied: 1023 fit into 1024,
// a path of 1024 loses its last one, and a capacity of 1 leaves just the NUL. A cut is not
// reported, as the result is simply shorter.
TEST(LayerReaders, LongSourcesAreCutToTheCapacity) {
  static const struct {
    size_t length;
    int32_t capacity;
    size_t want;
  } kCases[] = {
      {1022, 1024, 1022}, {1023, 1024, 1023}, {1024, 1024, 1023}, {5000, 1024, 1023},
      {10, 4, 3},         {10, 1, 0},         {0, 1, 0},
  };
  for (const auto& c : kCases) {
    const std::string path(c.length, 'p');
    LoadedPage page(LayerPage(Styled("left:1px"), "", "src=\"" + path + "\""));
    ASSERT_GE(page.document->FindNextLayer(), 0);
    // Guard bytes after the capacity show any write beyond it.
    std::string buffer(static_cast<size_t>(c.capacity) + 16, 'g');
    page.document->ReadImageSource(buffer.data(), c.capacity);
    EXPECT_EQ(std::strlen(buffer.c_str()), c.want) << c.length << " into " << c.capacity;
    EXPECT_EQ(buffer.substr(static_cast<size_t>(c.capacity)), std::string(16, 'g'));
  }
}

// With no room even for a NUL the buffer is left as it was, so it may not be a terminated string
// afterwards. The check reads exactly four bytes for that reason.
TEST(LayerReaders, ACapacityBelowOneWritesNothing) {
  LoadedPage page(LayerPage(Styled("left:1px")));
  ASSERT_GE(page.document->FindNextLayer(), 0);
  char buffer[4] = {'g', 'g', 'g', 'g'};
  page.document->ReadImageSource(buffer, 0);
  page.document->ReadImageSource(buffer, -5);
  EXPECT_EQ(std::string(buffer, 4), "gggg");
  EXPECT_EQ(page.allocator.heldLocks(), 0);
}

// Reading does not use up the layer: the readers can run in any order and more than once. The
// second round would give other results if the first had moved an offset.
TEST(LayerReaders, TheReadersLeaveTheLayersOffsetsAlone) {
  LoadedPage page(LayerPage(Styled("left:1px"), "<!-- norvo: rollover=1 navbutton=0 swap=0 -->"));
  ASSERT_GE(page.document->FindNextLayer(), 0);
  const int32_t start = page.document->LayerStart(), image = page.document->ImageStart(),
                end = page.document->LayerEnd();
  char source[64];
  HostPoint point{};
  bool r = false, n = false;
  int32_t s = 0;
  for (int i = 0; i < 2; ++i) {
    page.document->ReadImageSource(source, sizeof source);
    page.document->ReadPosition(&point);
    page.document->IsLayerVisible();
    page.document->ReadRolloverInfo(&r, &n, &s);
  }
  EXPECT_EQ(page.document->LayerStart(), start);
  EXPECT_EQ(page.document->ImageStart(), image);
  EXPECT_EQ(page.document->LayerEnd(), end);
  EXPECT_STREQ(source, "a.png");
  EXPECT_EQ(point.h, 1);
  EXPECT_TRUE(r);
}

// Every reading operation takes the lock once at its start (ReadPosition once for each of its two
// numbers) and gives it back before it returns, whichever way it returns.
TEST(LayerReaders, EveryReaderGivesTheLockBackOnEveryPath) {
  // Each page makes some reader leave at a different point: no text, no tags, no img, a complete
  // layer, an annotation that breaks off after zero, one or two values, a source without quotes or
  // without its closing quote, and tags cut off by the end of the text.
  const std::string kPages[] = {
      "",
      "no tags at all",
      "<div><p>no image</p></div>",
      LayerPage(Styled("left:1px; top:2px; visibility:invisible"),
                "<!-- norvo: rollover=1 navbutton=1 swap=1 -->"),
      LayerPage(Styled("left:1px"), "<!-- norvo: rollover=1 -->"),
      LayerPage(Styled("left:1px"), "<!-- norvo: rollover=1 navbutton=0 -->"),
      LayerPage(Styled("left:1px"), "<!-- norvo: -->"),
      LayerPage("", "", "src=a.png"),
      LayerPage("", "", "src=\"a.png"),
      "<div><img src=\"a.png\"",
      "<div style=\"left:5",
      "<div><img",
  };
  // The readers differ in their arguments and results, so each is wrapped in a call that takes
  // just the document; locks is how many times one run must take the lock.
  struct Reader {
    const char* name;
    int locks;
    std::function<void(HtmlDocument&)> run;
  };
  const Reader kReaders[] = {
      {"FindNextLayer", 1, [](HtmlDocument& d) { d.FindNextLayer(); }},
      {"ReadImageSource", 1,
       [](HtmlDocument& d) {
         char b[1024];
         d.ReadImageSource(b, sizeof b);
       }},
      {"ReadStyleNumber", 1, [](HtmlDocument& d) { d.ReadStyleNumber("left:"); }},
      {"ReadPosition", 2,
       [](HtmlDocument& d) {
         HostPoint p;
         d.ReadPosition(&p);
       }},
      {"IsLayerVisible", 1, [](HtmlDocument& d) { d.IsLayerVisible(); }},
      {"ReadRolloverInfo", 1,
       [](HtmlDocument& d) {
         bool r, n;
         int32_t s;
         d.ReadRolloverInfo(&r, &n, &s);
       }},
  };
  for (const std::string& text : kPages) {
    LoadedPage page(text);
    // Before the first layer, on each layer, and after the last.
    for (int round = 0; round < 4; ++round) {
      // FindNextLayer stands first in kReaders, so each round moves on before the other readers
      // run. No page here holds more than one layer, so from the second round on the readers run
      // with no layer left.
      for (const Reader& reader : kReaders) {
        // The counter keeps growing over the life of the page, loading included, so only the
        // difference across one run can be compared.
        const int before = page.allocator.lockCalls();
        reader.run(*page.document);
        // The count is exact, not an upper limit: a reader takes its lock even on an empty page or
        // without a current layer, so an early return ahead of the lock would fail here.
        EXPECT_EQ(page.allocator.lockCalls() - before, reader.locks) << reader.name << " on " << text;
        EXPECT_EQ(page.allocator.heldLocks(), 0) << reader.name << " on " << text;
        EXPECT_EQ(page.allocator.unbalancedUnlocks(), 0) << reader.name << " on " << text;
      }
    }
  }
}

}  // namespace
