// Loading and closing a page: the block of the file's size plus 8, the NUL after the text, the
// allocator reference and text handle given back exactly once on every way out, empty documents.
#include <gtest/gtest.h>

#include <stdexcept>

#include "support/page_document.h"

namespace {

TEST(HtmlDocument, ReadsTheWholeFileIntoABlockOfItsSizePlusEight) {
  const std::string page = "<div><img src=\"a.png\"></div>";
  TestHandleAllocator allocator;
  std::FILE* stream = OpenPageStream(page);
  {
    HtmlDocument document(stream, allocator.get());
    EXPECT_EQ(allocator.lastSize(), static_cast<int32_t>(page.size()) + 8);
    EXPECT_EQ(document.TextLength(), static_cast<int32_t>(page.size()));
    EXPECT_EQ(allocator.references(), 1);
    EXPECT_EQ(allocator.liveHandles(), 1);
    EXPECT_EQ(allocator.heldLocks(), 0);
    const char* block = allocator.addressOf(allocator.onlyHandle());
    EXPECT_EQ(std::string(block, page.size()), page);
    EXPECT_EQ(block[page.size()], '\0');
    // The stream stays open, positioned at its end.
    EXPECT_EQ(std::ftell(stream), static_cast<long>(page.size()));
  }
  EXPECT_EQ(allocator.references(), 0);
  EXPECT_EQ(allocator.liveHandles(), 0);
  EXPECT_EQ(allocator.lockCalls(), allocator.unlockCalls());
  std::fclose(stream);
}

TEST(HtmlDocument, EmptyFileGivesNoTextAndNoTag) {
  LoadedPage page("");
  EXPECT_EQ(page.document->TextLength(), 0);
  EXPECT_EQ(page.allocator.lastSize(), 8);
  HtmlDocument::TextLock lock(*page.document);
  char name[HtmlDocument::kTagNameSize];
  bool closing = true;
  EXPECT_EQ(page.document->NextTag(name, &closing), 0);
  EXPECT_STREQ(name, "");
  EXPECT_FALSE(closing);
}

TEST(HtmlDocument, NoStreamMakesAnEmptyDocumentThatOnlyReleasesItsAllocator) {
  TestHandleAllocator allocator;
  {
    HtmlDocument document(nullptr, allocator.get());
    EXPECT_EQ(allocator.references(), 1);
    EXPECT_FALSE(document.HasTextHandle());
    EXPECT_EQ(document.FindNextLayer(), -1);
  }
  EXPECT_EQ(allocator.references(), 0);
  EXPECT_EQ(allocator.lockCalls(), 0);
}

TEST(HtmlDocument, NoBlockFromTheHostMakesAnEmptyDocument) {
  TestHandleAllocator allocator;
  allocator.refuseNew = true;
  std::FILE* stream = OpenPageStream("<div><img src=\"a.png\"></div>");
  {
    HtmlDocument document(stream, allocator.get());
    EXPECT_FALSE(document.HasTextHandle());
    EXPECT_EQ(document.TextLength(), 0);
    EXPECT_EQ(document.FindNextLayer(), -1);
  }
  EXPECT_EQ(allocator.references(), 0);
  EXPECT_EQ(allocator.liveHandles(), 0);
  std::fclose(stream);
}

TEST(HtmlDocument, ABlockThatCannotBeLockedReadsAsEmptyAndIsStillFreed) {
  TestHandleAllocator allocator;
  allocator.refuseLock = true;
  std::FILE* stream = OpenPageStream("<div><img src=\"a.png\"></div>");
  {
    HtmlDocument document(stream, allocator.get());
    EXPECT_TRUE(document.HasTextHandle());
    EXPECT_EQ(document.TextLength(), 0);
    EXPECT_EQ(document.FindNextLayer(), -1);
    char source[16] = "unchanged";
    document.ReadImageSource(source, sizeof source);
    EXPECT_STREQ(source, "");
  }
  EXPECT_EQ(allocator.unbalancedUnlocks(), 0);
  EXPECT_EQ(allocator.unlockCalls(), 0);
  EXPECT_EQ(allocator.liveHandles(), 0);
  EXPECT_EQ(allocator.references(), 0);
  std::fclose(stream);
}

// A refused lock makes the layer search answer -1 as the page's end does; only the document's
// read failure tells them apart, and it stays once set, even when later reads lock again.
TEST(HtmlDocument, TellsAPageEndFromABlockTheHostWouldNotGiveOrLock) {
  const std::string page =
      "<div><img src=\"a.png\"></div><div><img src=\"b.png\"></div><div><img src=\"c.png\"></div>";
  constexpr int kNone = -1;
  constexpr int kLoad = -2;
  struct Case {
    const char* name;
    bool refuseBlock;
    int refusedSearch;  // which FindNextLayer call finds the lock refused: from 0, kLoad or kNone
    int found;          // layers found before the search answered -1
    ResultCode failure;
  };
  const Case kCases[] = {
      {"every lock given", false, kNone, 3, kOk},
      {"no block for the page", true, kNone, 0, Code(0x80040002u)},
      {"the load's lock refused", false, kLoad, 0, Code(0x80040001u)},
      {"the first search's lock refused", false, 0, 0, Code(0x80040001u)},
      {"the second search's lock refused", false, 1, 1, Code(0x80040001u)},
      // The search that would have found the end anyway: the end it answers cannot be trusted.
      {"the last search's lock refused", false, 3, 3, Code(0x80040001u)},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    TestHandleAllocator allocator;
    allocator.refuseNew = c.refuseBlock;
    allocator.refuseLock = c.refusedSearch == kLoad;
    std::FILE* stream = OpenPageStream(page);
    {
      HtmlDocument document(stream, allocator.get());
      int found = 0;
      for (int search = 0;; ++search) {
        if (c.refusedSearch >= 0) allocator.refuseLock = search == c.refusedSearch;
        if (document.FindNextLayer() < 0) break;
        ++found;
      }
      EXPECT_EQ(found, c.found);
      EXPECT_EQ(document.ReadFailure(), c.failure);
      allocator.refuseLock = false;
      char source[16] = "";
      document.ReadImageSource(source, sizeof source);
      EXPECT_EQ(document.ReadFailure(), c.failure);
    }
    EXPECT_EQ(allocator.heldLocks(), 0);
    EXPECT_EQ(allocator.unbalancedUnlocks(), 0);
    EXPECT_EQ(allocator.liveHandles(), 0);
    std::fclose(stream);
  }
  // No stream is the caller's affair, not a refusal by the host.
  TestHandleAllocator allocator;
  HtmlDocument document(nullptr, allocator.get());
  EXPECT_EQ(document.FindNextLayer(), -1);
  EXPECT_EQ(document.ReadFailure(), kOk);
}

// A file read that fails part way ends the text where the delivery stopped, as a page's end would:
// the layers before it are found, as the plain import takes them, and only the document's read
// failure tells the import's update that the page was not read to its end. A stream that cannot
// be sized or rewound is not read at all, and says so the same way.
TEST(HtmlDocument, TellsAPageEndFromAFileReadThatFailed) {
  const std::string page =
      "<div><img src=\"a.png\"></div><div><img src=\"b.png\"></div><div><img src=\"c.png\"></div>";
  const size_t secondLayer = page.find("<div>", 1);
  const size_t thirdLayer = page.find("<div>", secondLayer + 1);
  struct Case {
    const char* name;
    size_t failAfter;
    bool canSeek;
    int found;
    int32_t textLength;
    ResultCode failure;
  };
  const Case kCases[] = {
      {"every byte delivered", page.size(), true, 3, static_cast<int32_t>(page.size()), kOk},
      {"the first read fails", 0, true, 0, 0, ErrImportFailed},
      {"a read inside the second layer fails", secondLayer + 7, true, 1,
       static_cast<int32_t>(secondLayer + 7), ErrImportFailed},
      {"a read fails just before the third layer", thirdLayer, true, 2,
       static_cast<int32_t>(thirdLayer), ErrImportFailed},
      // Every layer was read whole; only the closing bytes were lost, and the update must not
      // take the page for whole either.
      {"the last byte's read fails", page.size() - 1, true, 3,
       static_cast<int32_t>(page.size() - 1), ErrImportFailed},
      {"the stream cannot seek", page.size(), false, 0, 0, ErrImportFailed},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    TestHandleAllocator allocator;
    std::FILE* stream = OpenFailingStream(page, c.failAfter, c.canSeek);
    ASSERT_NE(stream, nullptr);
    {
      HtmlDocument document(stream, allocator.get());
      EXPECT_EQ(document.TextLength(), c.textLength);
      int found = 0;
      while (document.FindNextLayer() >= 0) ++found;
      EXPECT_EQ(found, c.found);
      EXPECT_EQ(document.ReadFailure(), c.failure);
    }
    EXPECT_EQ(allocator.heldLocks(), 0);
    EXPECT_EQ(allocator.liveHandles(), 0);
    EXPECT_EQ(allocator.references(), 0);
    std::fclose(stream);
  }
}

TEST(HtmlDocument, NoAllocatorMakesAnEmptyDocument) {
  std::FILE* stream = OpenPageStream("<div><img src=\"a.png\"></div>");
  {
    HtmlDocument document(stream, nullptr);
    EXPECT_EQ(document.TextLength(), 0);
    EXPECT_EQ(document.FindNextLayer(), -1);
  }
  std::fclose(stream);
}

TEST(HtmlDocument, IsClosedOnceWhenAnExceptionPassesThrough) {
  TestHandleAllocator allocator;
  std::FILE* stream = OpenPageStream("<div><img src=\"a.png\"></div>");
  try {
    HtmlDocument document(stream, allocator.get());
    ASSERT_EQ(document.FindNextLayer(), 0);
    throw std::runtime_error("passing through");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(allocator.references(), 0);
  EXPECT_EQ(allocator.liveHandles(), 0);
  EXPECT_EQ(allocator.heldLocks(), 0);
  std::fclose(stream);
}

// A text-mode stream delivers fewer bytes than the size it reports: the text ends after the last
// byte delivered, and the block's spare bytes (filled with "<" by the test allocator) are never
// scanned, so they show up as no extra tag.
TEST(HtmlDocument, TextModeLineEndsShortenTheTextAndNothingBeyondItIsScanned) {
  const std::string raw = "<div>\r\n<img src=\"a/b.png\">\r\n</div>\r\n";
  TestHandleAllocator allocator;
  std::FILE* stream = OpenTextModeStream(raw);
  ASSERT_NE(stream, nullptr);
  {
    HtmlDocument document(stream, allocator.get());
    EXPECT_EQ(allocator.lastSize(), static_cast<int32_t>(raw.size()) + 8);
    EXPECT_EQ(document.TextLength(), static_cast<int32_t>(raw.size()) - 3);
    const char* block = allocator.addressOf(allocator.onlyHandle());
    EXPECT_EQ(block[document.TextLength()], '\0');
    EXPECT_EQ(block[document.TextLength() + 1], '<');  // never written, never read

    EXPECT_EQ(document.FindNextLayer(), 0);
    EXPECT_EQ(document.ImageStart(), 6);
    EXPECT_EQ(document.LayerEnd(), 26);
    char source[64];
    document.ReadImageSource(source, sizeof source);
    EXPECT_STREQ(source, "a\\b.png");
    EXPECT_EQ(document.FindNextLayer(), -1);
    EXPECT_EQ(document.LayerEnd(), document.TextLength());

    EXPECT_EQ(document.Cursor(), document.TextLength());
  }
  std::fclose(stream);

  // Read tag by tag, the same text gives its three tags and then the end, at textLength.
  stream = OpenTextModeStream(raw);
  {
    HtmlDocument document(stream, allocator.get());
    HtmlDocument::TextLock lock(document);
    char name[HtmlDocument::kTagNameSize];
    bool closing = false;
    int tags = 0;
    for (document.NextTag(name, &closing); name[0] != '\0'; document.NextTag(name, &closing)) {
      ++tags;
    }
    EXPECT_EQ(tags, 3);
    EXPECT_EQ(document.Cursor(), document.TextLength());
  }
  std::fclose(stream);
}

// What a blank does to a tag: skipped after "<", ending a name. Space, tab, line feed and
// carriage return are blanks; form feed, vertical tab and the bytes above 127 are name
// characters like any other.
TEST(HtmlDocument, OnlyFourCharactersActAsBlanksInATag) {
  static const struct {
    char c;
    bool blank;
  } kCases[] = {
      {' ', true},   {'\t', true},  {'\n', true},  {'\r', true},
      {'\f', false}, {'\v', false}, {'\xA0', false}, {'\x85', false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(static_cast<int>(static_cast<unsigned char>(c.c)));
    const std::string character(1, c.c);
    char name[HtmlDocument::kTagNameSize];
    bool closing = false;
    {
      LoadedPage page("<" + character + "div>");
      HtmlDocument::TextLock lock(*page.document);
      page.document->NextTag(name, &closing);
      EXPECT_EQ(std::string(name), c.blank ? "div" : character + "div");
    }
    {
      LoadedPage page("<a" + character + "b>");
      HtmlDocument::TextLock lock(*page.document);
      page.document->NextTag(name, &closing);
      EXPECT_EQ(std::string(name), c.blank ? "a" : "a" + character + "b");
    }
  }
}

}  // namespace
