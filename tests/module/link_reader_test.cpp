// A layer's link and the rules it is followed by: the href of an <a> that encloses the layer's
// image inside the layer, in the spellings a page may use; and which links lead to a page of the
// site, with the joined path that tells two spellings of one page apart.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "import/link_rules.h"
#include "support/page_document.h"

namespace {

using LinkRead = HtmlDocument::LinkRead;

struct LinkCase {
  const char* name;
  std::string layer;  // what stands between the layer's div tag and its closing div
  LinkRead read;
  const char* href;
};

TEST(LinkReader, ReadsTheLinkThatEnclosesTheImageInsideTheLayer) {
  const LinkCase kCases[] = {
      {"double quotes", "<a href=\"about.html\"><img src=\"a.png\"></a>", LinkRead::kFound,
       "about.html"},
      {"single quotes", "<a href='about.html'><img src=\"a.png\"></a>", LinkRead::kFound,
       "about.html"},
      {"bare", "<a href=about.html><img src=\"a.png\"></a>", LinkRead::kFound, "about.html"},
      {"upper case", "<A HREF = \"About.HTML\"><IMG src=\"a.png\"></A>", LinkRead::kFound,
       "About.HTML"},
      {"other attributes first", "<a class=\"x\" target=_top href=\"b.html#top\"><img src=\"a.png\"></a>",
       LinkRead::kFound, "b.html#top"},
      {"a quoted > inside", "<a href=\"b.html?x=>\"><img src=\"a.png\"></a>", LinkRead::kFound,
       "b.html?x=>"},
      {"the annotation between", "<a href=\"b.html\">\n<!-- norvo: rollover=1 -->\n<img src=\"a.png\"></a>",
       LinkRead::kFound, "b.html"},
      {"no link", "<img src=\"a.png\">", LinkRead::kNone, ""},
      {"closed before the image", "<a href=\"b.html\">x</a><img src=\"a.png\">", LinkRead::kNone, ""},
      {"never closed in the layer", "<a href=\"b.html\"><img src=\"a.png\">", LinkRead::kNone, ""},
      {"an anchor without href", "<a name=\"top\"><img src=\"a.png\"></a>", LinkRead::kNone, ""},
      {"an attribute that only ends in href", "<a xhref=\"b.html\"><img src=\"a.png\"></a>",
       LinkRead::kNone, ""},
      {"an empty href", "<a href=\"\"><img src=\"a.png\"></a>", LinkRead::kNone, ""},
      {"a tag named like a", "<abbr href=\"b.html\"><img src=\"a.png\"></abbr>", LinkRead::kNone, ""},
  };
  for (const LinkCase& c : kCases) {
    SCOPED_TRACE(c.name);
    LoadedPage page("<html>\n<div style=\"left:1px\">" + c.layer + "</div>\n</html>\n");
    ASSERT_GE(page.document->FindNextLayer(), 0);
    char href[64] = "unchanged";
    EXPECT_EQ(page.document->ReadLinkTarget(href, sizeof href), c.read);
    EXPECT_STREQ(href, c.href);
    EXPECT_EQ(page.allocator.heldLocks(), 0);
  }
}

TEST(LinkReader, TheLinkIsTheLayersOwn) {
  // The first layer's link stops at its own closing div; the second layer has none, though an
  // <a> after the first layer's image closes in it.
  LoadedPage page(
      "<div><a href=\"one.html\"><img src=\"a.png\"></a></div>\n"
      "<div><img src=\"b.png\"></a></div>\n"
      "<div><a href=\"three.html\"><img src=\"c.png\"></div></a>\n");
  char href[64];
  ASSERT_GE(page.document->FindNextLayer(), 0);
  EXPECT_EQ(page.document->ReadLinkTarget(href, sizeof href), LinkRead::kFound);
  EXPECT_STREQ(href, "one.html");
  ASSERT_GE(page.document->FindNextLayer(), 0);
  EXPECT_EQ(page.document->ReadLinkTarget(href, sizeof href), LinkRead::kNone);
  ASSERT_GE(page.document->FindNextLayer(), 0);
  EXPECT_EQ(page.document->ReadLinkTarget(href, sizeof href), LinkRead::kNone)
      << "closed only after the layer ends";
}

TEST(LinkReader, ALinkIsCutNeverAndTheBufferBounded) {
  const std::string longHref(100, 'x');
  LoadedPage page("<div><a href=\"" + longHref + ".html\"><img src=\"a.png\"></a></div>");
  ASSERT_GE(page.document->FindNextLayer(), 0);
  char href[16];
  std::memset(href, '#', sizeof href);
  EXPECT_EQ(page.document->ReadLinkTarget(href, sizeof href), LinkRead::kTooLong);
  EXPECT_STREQ(href, "");
  char big[128];
  EXPECT_EQ(page.document->ReadLinkTarget(big, sizeof big), LinkRead::kFound);
  EXPECT_EQ(std::string(big), longHref + ".html");
  // No room at all: nothing written.
  char none = '#';
  EXPECT_EQ(page.document->ReadLinkTarget(&none, 0), LinkRead::kNone);
  EXPECT_EQ(none, '#');
  // A page cut inside the quoted value.
  LoadedPage cut("<div><a href=\"b.ht");
  EXPECT_LT(cut.document->FindNextLayer(), 0);
  EXPECT_EQ(cut.document->ReadLinkTarget(big, sizeof big), LinkRead::kNone);
}

TEST(LinkRules, OnlyRelativeLinksToPagesInsideTheFolderAreFollowed) {
  static const struct {
    const char* href;
    const char* pageFolder;  // the linking page's folder
    LinkVerdict verdict;
    const char* joined;
  } kCases[] = {
      {"about.html", "/site", LinkVerdict::kFollow, "/site/about.html"},
      {"./about.html", "/site", LinkVerdict::kFollow, "/site/about.html"},
      {"about.html#team", "/site", LinkVerdict::kFollow, "/site/about.html"},
      {"sub/../about.html", "/site", LinkVerdict::kFollow, "/site/about.html"},
      {"sub//page.HTM", "/site", LinkVerdict::kFollow, "/site/sub/page.HTM"},
      {"../index.html", "/site/sub", LinkVerdict::kFollow, "/site/index.html"},
      {"sub\\page.html", "/site", LinkVerdict::kFollow, "/site/sub/page.html"},
      {"../b.html", "/site", LinkVerdict::kOutsideFolder, ""},
      {"sub/../../b.html", "/site", LinkVerdict::kOutsideFolder, ""},
      {"../site2/b.html", "/site", LinkVerdict::kOutsideFolder, ""},
      {"../../../../../b.html", "/site", LinkVerdict::kOutsideFolder, ""},
      {"http://example.com/a.html", "/site", LinkVerdict::kHasScheme, ""},
      {"mailto:a@example.com", "/site", LinkVerdict::kHasScheme, ""},
      {"javascript:go('a.html')", "/site", LinkVerdict::kHasScheme, ""},
      {"C:\\site\\a.html", "/site", LinkVerdict::kHasScheme, ""},
      {"//example.com/a.html", "/site", LinkVerdict::kAbsolute, ""},
      {"/site/a.html", "/site", LinkVerdict::kAbsolute, ""},
      {"a.html?page=2", "/site", LinkVerdict::kHasQuery, ""},
      {"a.txt", "/site", LinkVerdict::kNotHtml, ""},
      {"a.html.png", "/site", LinkVerdict::kNotHtml, ""},
      {"#top", "/site", LinkVerdict::kNoPage, ""},
      {"", "/site", LinkVerdict::kNoPage, ""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.href);
    std::string joined = "unchanged";
    EXPECT_EQ(ResolveLink("/site", c.pageFolder, c.href, '/', &joined), c.verdict);
    EXPECT_EQ(joined, c.joined);
  }
  // A joined path too long for the import's paths is not followed.
  std::string joined;
  EXPECT_EQ(ResolveLink("/site", "/site", std::string(2000, 'a') + ".html", '/', &joined),
            LinkVerdict::kTooLong);
  // With the Windows separator the joined path is written with it.
  EXPECT_EQ(ResolveLink("C:\\site", "C:\\site", "sub/b.html", '\\', &joined), LinkVerdict::kFollow);
  EXPECT_EQ(joined, "C:\\site\\sub\\b.html");
}

}  // namespace
