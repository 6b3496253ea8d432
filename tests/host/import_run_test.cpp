// The whole import through the loaded library: the author picks a page in the dialog, the module
// reads its layers, the host's readers decode each image, and bitmap members appear in the movie.
// Every test ends with the ledger at zero: no reference, handle, value or global block held.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/result_codes.h"
#include "hostsim/session/import_session.h"
#include "support/module_fixture.h"
#include "support/page_fixture.h"
#include "winapi/control.h"

// Requests and layers name only what a test varies; the rest keep their defaults.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using lmtest::PageLayer;

// Both texts are compared whole with the run's message list, so a change of wording in the module
// fails the tests here. The second is expected once per run, even when two images of a page fail.
constexpr const char* kNoImages = "No images were found in the HTML.";
constexpr const char* kMissingImages = "Some images referenced in the HTML could not be found.";

// Loads the module through the base fixture and gives each test its own page folder. Tests write a
// page, run it through `Import`, which also makes the checks common to every run, and then read
// the simulated movie through `MemberNames`, `MediaOf` or `Cast`.
class ImportRunTest : public lmtest::ModuleFixture {
 protected:
  // The simulated Windows state is shared by the whole process, so message boxes and allocation
  // counts of an earlier test would leak into this one. It is cleared before the base set-up runs,
  // so that whatever the set-up itself records is kept.
  void SetUp() override {
    WinapiReset();
    lmtest::ModuleFixture::SetUp();
  }

  // The module path and page set here replace any in the request. The checks are non-fatal, so the
  // outcome comes back even when one of them fails, and a test that needs a result must still
  // assert it before going on.
  hostsim::ImportOutcome Import(const std::string& page, hostsim::ImportRequest request = {}) {
    request.modulePath = LM_MODULE_PATH;
    request.page = page;
    hostsim::ImportOutcome outcome = hostsim::RunImportSession(standard(), request);
    // A missing result means the session gave no code at all, and the error text says why. A
    // failed import still has a result, so tests that expect ErrImportFailed pass this check.
    EXPECT_TRUE(outcome.result.has_value()) << outcome.error;
    // What the simulated dialog objected to, shown when a test fails.
    for (const std::string& problem : WinapiLastOpenFile().problems) {
      ADD_FAILURE() << "dialog: " << problem;
    }
    EXPECT_TRUE(outcome.ledger.Clean()) << ::testing::PrintToString(outcome.holders);
    EXPECT_EQ(outcome.ledger.globalBlocks, 0);
    return outcome;
  }

  // Returns a reference into the movie's own data, not a copy, so a later import or a
  // `members.clear()` shows through it.
  const hostsim::CastLibData& Cast(int32_t number = 1) {
    return standard().movie().EnsureCastLib(number);
  }
  // Gives one string per member as number, type and name, such as "2:bitmap:nav.gif", so a single
  // comparison covers how many members there are, their numbers and their names. A member without
  // a name ends in the bare colon.
  std::vector<std::string> MemberNames(int32_t castLib = 1) {
    std::vector<std::string> names;
    for (const auto& [number, member] : Cast(castLib).members) {
      names.push_back(std::to_string(number) + ":" + member.type + ":" + member.name.value_or(""));
    }
    return names;
  }
  // A member holds only a key to its media; the record itself lies in the movie's media store. The
  // result is null when there is no such member, so callers assert on it before reading a field.
  const hostsim::MediaRecord* MediaOf(int32_t number, int32_t castLib = 1) {
    const hostsim::MemberData* member = standard().movie().Member(MemberRef{castLib, number});
    if (member == nullptr) return nullptr;
    return standard().movie().media->Get(member->media);
  }

  lmtest::PageFolder folder;
};

TEST_F(ImportRunTest, ImportsEveryImageOfThePageAsABitmapMember) {
  const std::string page = folder.WritePage({
      {folder.AddImage("rgba.png", "logo.png"), 10, 20},
      {folder.AddImage("plain.gif", "nav.gif"), 0, 0},
      {folder.AddImage("photo.jpg", "photo.jpg"), 30, 40},
  });
  // Score writing is switched off where a test looks only at cast members, which leaves frames,
  // channels and the playhead out of the run.
  const auto outcome = Import(page, {.toScore = false});
  EXPECT_EQ(outcome.result, kOk);
  EXPECT_THAT(outcome.messages, IsEmpty());
  EXPECT_THAT(MemberNames(), ElementsAre("1:bitmap:logo.png", "2:bitmap:nav.gif",
                                         "3:bitmap:photo.jpg"));
  // Listed in the order of the layers, as member numbers follow page order. Member 3 is therefore
  // checked against entry 2, "jpeg", which is the media's format name and not the file's
  // extension.
  const char* formats[] = {"png", "gif", "jpeg"};
  for (int32_t n = 1; n <= 3; ++n) {
    const hostsim::MediaRecord* media = MediaOf(n);
    ASSERT_NE(media, nullptr) << n;
    EXPECT_EQ(media->format, formats[n - 1]);
    EXPECT_EQ(media->depth, 32);
    EXPECT_GT(media->width, 0);
    EXPECT_EQ(Cast().members.at(n).dither, 1);
  }
  // The member's media is the file itself, byte for byte.
  std::ifstream png(lmtest::ImageFixture("rgba.png"), std::ios::binary);
  // The stream-buffer iterator takes each byte as it is, where a formatted read would skip bytes
  // that look like white space. The empty braces make the end iterator.
  const std::vector<uint8_t> fileBytes((std::istreambuf_iterator<char>(png)), {});
  EXPECT_EQ(MediaOf(1)->bytes, fileBytes);
}

// The decoded bitmap only tells the size and alpha: each is freed before the next image is
// decoded, also after a failed attempt, so one is alive at a time however many images the page has.
TEST_F(ImportRunTest, AtMostOneDecodedBitmapIsHeldAtATime) {
  const std::string page = folder.WritePage({
      {folder.AddImage("rgba.png", "a.png")},
      {folder.AddImage("plain.gif", "b.gif")},  // after the PNG reader failed on it
      {folder.AddImage("truncated.png", "c.png")},
      {folder.AddImage("photo.jpg", "d.jpg")},
  });
  const auto outcome = Import(page, {.toScore = false});
  EXPECT_EQ(outcome.result, kOk);
  EXPECT_EQ(Cast().members.size(), 3u);
  // Three of the four images decode, so at least three blocks must have been allocated. Without
  // this check, a peak of one could also come from a run that allocated a single block.
  EXPECT_GE(WinapiGlobalAllocCalls(), 3u);
  EXPECT_EQ(WinapiPeakLiveGlobalBlockCount(), 1u);
}

TEST_F(ImportRunTest, UseAlphaOnlyForAnImageWithRealTransparency) {
  const std::string page = folder.WritePage({
      {folder.AddImage("rgba.png", "a.png")},
      {folder.AddImage("rgb.png", "b.png")},
      {folder.AddImage("photo.jpg", "c.jpg")},
  });
  ASSERT_EQ(Import(page).result, kOk);
  EXPECT_EQ(Cast().members.at(1).useAlpha, 1);
  // For an opaque image the property is not set at all, which is different from being set to 0; an
  // empty optional tells the two apart.
  EXPECT_FALSE(Cast().members.at(2).useAlpha.has_value());
  EXPECT_FALSE(Cast().members.at(3).useAlpha.has_value());
}

TEST_F(ImportRunTest, SixteenBitColourAsksForDepth16) {
  static const struct {
    int colorItem;
    int32_t depth;
  } kCases[] = {{0, 32}, {1, 32}, {2, 16}};
  for (const auto& c : kCases) {
    lmtest::PageFolder pageFolder;
    const std::string page = pageFolder.WritePage({{pageFolder.AddImage("rgb.png", "b.png")}});
    // The cast is emptied for each case so that the new bitmap is member 1 again. Otherwise
    // `MediaOf(1)` would go on reading the first case's media and its depth of 32.
    standard().movie().EnsureCastLib(1).members.clear();
    ASSERT_EQ(Import(page, {.colorItem = c.colorItem, .toScore = false}).result, kOk);
    ASSERT_NE(MediaOf(1), nullptr);
    EXPECT_EQ(MediaOf(1)->depth, c.depth) << "colour item " << c.colorItem;
  }
}

TEST_F(ImportRunTest, APageWithoutImagesSaysSo) {
  const std::string page = folder.WriteText("empty.html", "<html><body><p>text</p></body></html>");
  const auto outcome = Import(page);
  EXPECT_EQ(outcome.result, ErrImportFailed);
  EXPECT_THAT(outcome.messages, ElementsAre(kNoImages));
  EXPECT_THAT(MemberNames(), IsEmpty());
  // The host's message list and the simulated message boxes are recorded separately; this confirms
  // that exactly one box was opened for the one message.
  ASSERT_EQ(WinapiMessageBoxes().size(), 1u);
  EXPECT_EQ(WinapiMessageBoxes()[0].style, 0x2030u);
  EXPECT_EQ(WinapiMessageBoxes()[0].owner, nullptr);
}

// Each bad image stands second of three: the other two are imported, the bad one is reported.
// A GIF whose frame lies outside its screen is clipped to the screen, as browsers show it.
TEST_F(ImportRunTest, AnImageNoReaderDecodesIsSkippedAndReported) {
  static const struct {
    const char* file;
    bool decodes;
  } kImages[] = {
      {"not-an-image.png", false}, {"truncated.png", false}, {"corrupt.png", false},
      {"zero-screen.gif", false},  {"truncated.gif", false}, {"half.jpg", false},
      {"huge.png", false},         {"huge.gif", false},      {"huge.jpg", false},
      {"frame-outside.gif", true},
  };
  for (const auto& image : kImages) {
    SCOPED_TRACE(image.file);
    lmtest::PageFolder pageFolder;
    // The fixture's set-up runs once per test, not once per table row, so the loop itself clears
    // the members and the simulated Windows state. Members left from the previous image would
    // spoil the counts below.
    standard().movie().EnsureCastLib(1).members.clear();
    WinapiReset();
    const std::string page = pageFolder.WritePage({
        {pageFolder.AddImage("rgb.png", "first.png")},
        {pageFolder.AddImage(image.file, image.file)},
        {pageFolder.AddImage("photo.jpg", "last.jpg")},
    });
    const auto outcome = Import(page, {.toScore = false});
    EXPECT_EQ(outcome.result, kOk);
    if (image.decodes) {
      EXPECT_THAT(outcome.messages, IsEmpty());
      EXPECT_EQ(Cast().members.size(), 3u);
    } else {
      EXPECT_THAT(outcome.messages, ElementsAre(kMissingImages));
      // The skipped image leaves no gap in the numbering: the third layer becomes member 2.
      EXPECT_THAT(MemberNames(), ElementsAre("1:bitmap:first.png", "2:bitmap:last.jpg"));
    }
  }
}

TEST_F(ImportRunTest, WhenEveryImageFailsTheFirstAttemptsCodeIsTheResult) {
  const std::string page = folder.WritePage({
      {folder.AddImage("not-an-image.png", "a.png")},
      {folder.AddImage("truncated.png", "b.png")},
  });
  const auto outcome = Import(page);
  // The check inside `Import` does not stop the test, and reading an empty optional below would be
  // undefined, so this one has to be fatal.
  ASSERT_TRUE(outcome.result.has_value());
  EXPECT_NE(*outcome.result, kOk);
  EXPECT_NE(*outcome.result, ErrImportFailed) << "the reader's own code comes back";
  EXPECT_THAT(outcome.messages, ElementsAre(kMissingImages));
  EXPECT_THAT(MemberNames(), IsEmpty());
}

TEST_F(ImportRunTest, FiveImagesWithOneFailingGiveFourMembers) {
  const std::string page = folder.WritePage({
      {folder.AddImage("rgb.png", "1.png")},
      {folder.AddImage("plain.gif", "2.gif")},
      {folder.AddImage("half.jpg", "3.jpg")},
      {folder.AddImage("photo.jpg", "4.jpg")},
      {folder.AddImage("interlaced.png", "5.png")},
  });
  const auto outcome = Import(page, {.toScore = false});
  EXPECT_EQ(outcome.result, kOk);
  EXPECT_THAT(outcome.messages, ElementsAre(kMissingImages));
  EXPECT_EQ(Cast().members.size(), 4u);
}

TEST_F(ImportRunTest, AMissingImageFileIsSkippedAndReported) {
  // The second layer names its path directly and not through `AddImage`, so the page refers to a
  // file that was never put in the folder.
  const std::string page = folder.WritePage({
      {folder.AddImage("rgb.png", "here.png")},
      {"images/gone.png"},
      {folder.AddImage("photo.jpg", "after.jpg")},
  });
  const auto outcome = Import(page, {.toScore = false});
  EXPECT_EQ(outcome.result, kOk) << "images were imported";
  EXPECT_THAT(outcome.messages, ElementsAre(kMissingImages));
  EXPECT_THAT(MemberNames(), ElementsAre("1:bitmap:here.png", "2:bitmap:after.jpg"));
}

// A path that names a folder or a FIFO is no image: the host refuses it at once (a FIFO opened for
// reading would wait for a writer forever), and what the host answered is on record for the tool.
TEST_F(ImportRunTest, AnImagePathThatIsNoPlainFileIsSkippedAtOnce) {
  using Path = std::filesystem::path;
  // Lambdas without captures convert to plain function pointers, so each case can carry its own
  // way of making the odd path. An ASSERT is allowed inside them because they return void, but it
  // leaves only the lambda, not the test.
  const struct {
    const char* name;
    void (*make)(const Path& path);
  } kCases[] = {
      {"folder", [](const Path& path) { std::filesystem::create_directory(path); }},
      {"fifo", [](const Path& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    lmtest::PageFolder pageFolder;
    standard().movie().EnsureCastLib(1).members.clear();
    WinapiReset();
    // Neither `create_directory` nor `mkfifo` makes missing parent folders, so the "images" folder
    // must already exist at this point.
    c.make(pageFolder.dir() / "images" / "odd.png");
    const std::string page = pageFolder.WritePage({
        {"images/odd.png"},
        {pageFolder.AddImage("photo.jpg", "after.jpg")},
    });
    const auto outcome = Import(page, {.toScore = false});
    EXPECT_EQ(outcome.result, kOk);
    EXPECT_THAT(outcome.messages, ElementsAre(kMissingImages));
    EXPECT_THAT(MemberNames(), ElementsAre("1:bitmap:after.jpg"));
    // The skipped image has a record too, so index 0 is the odd path and index 1 the photo. The
    // first was refused at identification and no reader was tried on it.
    ASSERT_EQ(outcome.images.size(), 2u);
    EXPECT_EQ(outcome.images[0].identifyCode, hostsim::kHostErrFileNotFound);
    EXPECT_THAT(outcome.images[0].decodes, IsEmpty());
    EXPECT_EQ(outcome.images[1].identifyCode, kOk);
    ASSERT_FALSE(outcome.images[1].decodes.empty());
    // Only the last attempt has to succeed, since another reader may have tried the file first and
    // failed.
    EXPECT_EQ(outcome.images[1].decodes.back().code, kOk);
  }
}

// Each host call that opens or reads an image file, failing for the first image: that image is
// skipped like one no reader decodes, the later ones are imported, and when it was the only one,
// its code is the result.
TEST_F(ImportRunTest, AnImageTheHostCannotOpenOrReadIsSkipped) {
  // The code is injected by the test, so finding it again as the result shows that the module
  // hands the host's code on unchanged.
  constexpr ResultCode kRefused = Code(0x8004ABCDu);
  for (const char* operation :
       {"FormatRegistry.IdentifyFile", "FileAccessor.SetFilePath", "FileAccessor.GetFileSize",
        "FileAccessor.NewReadStream", "ReadStream.OpenStream", "ReadStream.ReadBytes",
        "ReadStream.CloseStream"}) {
    SCOPED_TRACE(operation);
    // Each call is tried twice: with a second, good image, where the run succeeds and only that
    // image appears, and with the failing image alone, where the run fails.
    for (const bool alone : {false, true}) {
      lmtest::PageFolder pageFolder;
      standard().movie().EnsureCastLib(1).members.clear();
      WinapiReset();
      std::vector<PageLayer> layers = {{pageFolder.AddImage("rgb.png", "first.png")}};
      if (!alone) layers.push_back({pageFolder.AddImage("photo.jpg", "second.jpg")});
      const auto outcome = Import(pageFolder.WritePage(layers),
                                  {.toScore = false, .failOperation = operation,
                                   .faultCode = kRefused});
      // Exactly one entry means that the fault struck once. The second image goes through the same
      // host calls and must find them working.
      EXPECT_THAT(outcome.injected, ElementsAre(operation));
      EXPECT_THAT(outcome.messages, ElementsAre(kMissingImages));
      if (alone) {
        EXPECT_EQ(outcome.result, kRefused);
        EXPECT_THAT(MemberNames(), IsEmpty());
      } else {
        EXPECT_EQ(outcome.result, kOk);
        EXPECT_THAT(MemberNames(), ElementsAre("1:bitmap:second.jpg"));
      }
    }
  }
}

// A page that opens with its document type line: without a later comment, and with one after
// the first layer, every layer is found.
TEST_F(ImportRunTest, ADocumentTypeLineHidesNoLayer) {
  const std::string first = folder.AddImage("rgb.png", "first.png");
  const std::string second = folder.AddImage("photo.jpg", "second.jpg");
  for (const char* annotation : {"", "rollover=1 navbutton=0 swap=0"}) {
    SCOPED_TRACE(annotation);
    standard().movie().EnsureCastLib(1).members.clear();
    WinapiReset();
    const std::string page = folder.WriteText(
        "doctype.html", std::string("<!DOCTYPE html>\n<html><body>\n") +
                            lmtest::PageFolder::LayerHtml({first}) +
                            lmtest::PageFolder::LayerHtml({second, 0, 0, false, annotation}) +
                            "</body></html>\n");
    const auto outcome = Import(page, {.toScore = false});
    EXPECT_EQ(outcome.result, kOk);
    EXPECT_THAT(outcome.messages, IsEmpty());
    const auto names = MemberNames();
    // The count is a lower bound because the annotated page also adds behaviour members after its
    // bitmaps. Only the first two members are compared.
    ASSERT_GE(names.size(), 2u);
    EXPECT_EQ(names[0], "1:bitmap:first.png");
    EXPECT_EQ(names[1], "2:bitmap:second.jpg");
  }
}

TEST_F(ImportRunTest, MembersFollowTheInsertionPoint) {
  // With the insertion point at 5, the three images become members 5, 6 and 7.
  standard().movie().insertAt = 5;
  const std::string page = folder.WritePage({
      {folder.AddImage("rgb.png", "a.png")},
      {folder.AddImage("plain.gif", "b.gif")},
      {folder.AddImage("photo.jpg", "c.jpg")},
  });
  ASSERT_EQ(Import(page, {.toScore = false}).result, kOk);
  EXPECT_THAT(MemberNames(), ElementsAre("5:bitmap:a.png", "6:bitmap:b.gif", "7:bitmap:c.jpg"));
}

TEST_F(ImportRunTest, AnUnreadableActiveCastLibMeansCastLibraryOne) {
  standard().movie().activeCastLib = 2;
  standard().movie().EnsureCastLib(2);
  standard().movie().activeCastLibReadable = false;
  const std::string page = folder.WritePage({{folder.AddImage("rgb.png", "a.png")}});
  ASSERT_EQ(Import(page, {.toScore = false}).result, kOk);
  EXPECT_THAT(MemberNames(1), ElementsAre("1:bitmap:a.png"));
  EXPECT_THAT(MemberNames(2), IsEmpty());

  // The second run is the control: once the property can be read, the same page lands in library
  // 2, which shows that the unreadable property alone sent the first run to library 1. Numbering
  // starts at 1 in each library.
  standard().movie().activeCastLibReadable = true;
  ASSERT_EQ(Import(page, {.toScore = false}).result, kOk);
  EXPECT_THAT(MemberNames(2), ElementsAre("1:bitmap:a.png"));
}

TEST_F(ImportRunTest, AGifIsDecodedAfterTheFailedPngAttempt) {
  const std::string page = folder.WritePage({{folder.AddImage("plain.gif", "a.gif")}});
  const auto outcome = Import(page, {.toScore = false});
  EXPECT_EQ(outcome.result, kOk);
  // The PNG reader's failed attempt must leave no message, because a later reader decoded the
  // file.
  EXPECT_THAT(outcome.messages, IsEmpty());
  ASSERT_NE(MediaOf(1), nullptr);
  EXPECT_EQ(MediaOf(1)->format, "gif");
}

TEST_F(ImportRunTest, WithoutReadersEveryImageIsReportedAsNotDecodable) {
  standard().RemoveReaders();
  Reload();  // start-up finds the readers; a fresh instance sees none
  const std::string page = folder.WritePage({{folder.AddImage("rgb.png", "a.png")}});
  const auto outcome = Import(page);
  // With no reader there is no reader's code to pass on, so the general failure code is the
  // result, unlike when readers try every image and fail.
  EXPECT_EQ(outcome.result, ErrImportFailed);
  EXPECT_THAT(outcome.messages, ElementsAre(kMissingImages));
  EXPECT_THAT(MemberNames(), IsEmpty());
}

TEST_F(ImportRunTest, AtMost98ImagesAreImported) {
  const std::string image = folder.AddImage("rgb.png", "a.png");
  std::vector<PageLayer> layers;
  // A broken image early on does not count towards the 98.
  layers.push_back({folder.AddImage("truncated.png", "bad.png")});
  // The page has 121 layers, one broken and 120 good, all the good ones sharing one file. Had the
  // broken one used up a place, 97 members would appear instead of 98.
  for (int i = 0; i < 120; ++i) layers.push_back({image, i, i});
  const auto outcome = Import(folder.WritePage(layers), {.toScore = false});
  EXPECT_EQ(outcome.result, kOk);
  EXPECT_EQ(Cast().members.size(), 98u);
}

TEST_F(ImportRunTest, AnOverlongImagePathSkipsTheLayerWithoutOverflow) {
  const std::string longName(1100, 'x');
  // The middle path is 1111 characters long: 7 for the folder and slash, 1100 for the name and 4
  // for the extension. The layers on both sides must still come through.
  const std::string page = folder.WritePage({
      {folder.AddImage("rgb.png", "a.png")},
      {"images/" + longName + ".png"},
      {folder.AddImage("photo.jpg", "b.jpg")},
  });
  const auto outcome = Import(page, {.toScore = false});
  EXPECT_EQ(outcome.result, kOk);
  EXPECT_THAT(outcome.messages, ElementsAre(kMissingImages));
  EXPECT_THAT(MemberNames(), ElementsAre("1:bitmap:a.png", "2:bitmap:b.jpg"));
}

TEST_F(ImportRunTest, TextThatIsNotUtf8IsReadByteForByte) {
  const std::string image = folder.AddImage("rgb.png", "a.png");
  // None of these bytes form valid UTF-8: 0xff and 0xfe never occur in it, 0xc3 lacks its
  // continuation byte, and 0x80 and 0x81 continue nothing. More follow after the layer, so the
  // text is broken on both sides of it.
  std::string page = "<html>\xff\xfe\xc3(<body>\x80\x81";
  page += lmtest::PageFolder::LayerHtml({image, 4, 5});
  page += "\xed\xa0\x80</body></html>";
  const auto outcome = Import(folder.WriteText("latin.html", page), {.toScore = false});
  EXPECT_EQ(outcome.result, kOk);
  EXPECT_THAT(MemberNames(), ElementsAre("1:bitmap:a.png"));
}

TEST_F(ImportRunTest, CancellingCreatesNothingAndKeepsTheStoredOptions) {
  const std::string page = folder.WritePage({{folder.AddImage("rgb.png", "a.png")}});
  const auto outcome = Import(page, {.cancel = true});
  // Cancelling returns the same code as a failed import, and only the empty message list sets it
  // apart from a page without images.
  EXPECT_EQ(outcome.result, ErrImportFailed);
  EXPECT_THAT(outcome.messages, IsEmpty());
  EXPECT_THAT(MemberNames(), IsEmpty());
  uint8_t stored[8] = {};
  EXPECT_NE(standard().preferences()->Get(kValueTypeBytes, stored, sizeof(stored), "myData"), kOk)
      << "nothing was saved";
}

TEST_F(ImportRunTest, TheChosenOptionsAreSavedBeforeThePageIsRead) {
  // The page is never written, so the run fails after the dialog was accepted. Finding the options
  // stored all the same shows that saving does not wait for the page.
  const auto outcome = Import((folder.dir() / "no-such-page.html").string(),
                              {.registrationItem = 2, .colorItem = 1, .toScore = false});
  EXPECT_EQ(outcome.result, ErrImportFailed);
  uint8_t stored[8] = {};
  ASSERT_EQ(standard().preferences()->Get(kValueTypeBytes, stored, sizeof(stored), "myData"), kOk);
  // All eight bytes are compared, so any change to the stored layout fails here.
  EXPECT_THAT(stored, ElementsAre(0, 0, 0, 1, 0, 1, 0, 1));
}

}  // namespace
