// The update mode: a re-exported page's images put into the members of an earlier import, in
// place, leaving every member number, the score and the behaviour members as they were; and a page
// whose layers differ refused with nothing changed. The plain import stays as it was: its host
// calls are compared with a trace recorded before the mode existed.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "host/result_codes.h"
#include "hostsim/movie/movie_document.h"
#include "hostsim/session/import_session.h"
#include "hostsim/stores/store_lock.h"
#include "support/module_fixture.h"
#include "support/tool_run.h"
#include "winapi/control.h"

#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

const std::string kSamplePage = std::string(LM_EXAMPLES) + "/navbar/index.html";
// The sample as the designer exported it again (examples/make_navbar_images.sh --reexport): the
// logo redrawn at its size, the photograph wider, the caption layer moved 10 right and 6 up.
const std::string kReexportPage = std::string(LM_FIXTURES) + "/navbar_reexport/index.html";

// A folder of its own for each test, removed after it.
class TempFolder {
 public:
  TempFolder() {
    path_ = fs::path(testing::TempDir()) /
            ("import_update_" +
             std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
             std::to_string(::getpid()));
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~TempFolder() { fs::remove_all(path_); }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

json ReadJson(const fs::path& path) { return json::parse(lmtest::ReadAll(path), nullptr, false); }

// The members of castLib 1 by number.
std::map<int, json> MembersOf(const json& doc) {
  std::map<int, json> members;
  for (const json& member : doc["castLibs"][0]["members"]) members[member["number"]] = member;
  return members;
}

class ImportUpdateTest : public lmtest::ModuleFixture {
 protected:
  void SetUp() override {
    WinapiReset();
    lmtest::ModuleFixture::SetUp();
  }

  hostsim::ImportOutcome Import(const std::string& page, hostsim::ImportRequest request = {}) {
    request.modulePath = LM_MODULE_PATH;
    request.page = page;
    hostsim::ImportOutcome outcome = hostsim::RunImportSession(standard(), request);
    EXPECT_TRUE(outcome.result.has_value()) << outcome.error;
    EXPECT_TRUE(outcome.ledger.Clean()) << ::testing::PrintToString(outcome.holders);
    EXPECT_EQ(outcome.ledger.globalBlocks, 0);
    return outcome;
  }

  // The movie as its document gives it, without what one import left.
  json Movie() { return json(hostsim::DocumentToJson(standard().movie(), {})); }

  // An update of `page` into the movie as it stands, from member `first` of castLib 1.
  hostsim::ImportOutcome Update(const std::string& page, int32_t first,
                                hostsim::ImportRequest request = {}) {
    standard().movie().insertAt = first;
    request.updateMembers = true;
    return Import(page, request);
  }
};

// The bitmaps with "useAlpha" as the host reads it (0 when never written), for comparing a movie
// whose members were updated with one whose members were only created.
json AlphaRead(json castLibs) {
  for (json& lib : castLibs) {
    for (json& member : lib["members"]) {
      if (member["type"] == "bitmap" && !member.contains("useAlpha")) member["useAlpha"] = 0;
    }
  }
  return castLibs;
}

// Member by member, so that a difference names its member and not the whole cast.
void ExpectSameMembers(const json& got, const json& want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t lib = 0; lib < want.size(); ++lib) {
    const json& gotMembers = got[lib]["members"];
    const json& wantMembers = want[lib]["members"];
    ASSERT_EQ(gotMembers.size(), wantMembers.size()) << "castLib " << lib + 1;
    for (size_t i = 0; i < wantMembers.size(); ++i) {
      EXPECT_EQ(gotMembers[i], wantMembers[i]) << "member " << wantMembers[i]["number"];
    }
  }
  EXPECT_EQ(got, want);
}

// The same page again, in each registration mode and colour depth: every member keeps its number,
// name and dither, and ends as the plain import made it; the score is as it was.
struct ModeCase {
  int registration;
  int colour;
};

class ImportUpdateModeTest : public ImportUpdateTest,
                             public ::testing::WithParamInterface<ModeCase> {};

TEST_P(ImportUpdateModeTest, AnUpdateWithTheSamePageLeavesTheMovieAsTheImportMadeIt) {
  {
    const ModeCase c = GetParam();
    hostsim::ImportRequest request;
    request.registrationItem = c.registration;
    request.colorItem = c.colour;
    ASSERT_EQ(Import(kSamplePage, request).result, kOk);
    const json before = Movie();
    ASSERT_EQ(before["castLibs"][0]["members"].size(), 21u);

    const hostsim::ImportOutcome update = Update(kSamplePage, 1, request);
    EXPECT_EQ(update.result, kOk);
    EXPECT_THAT(update.messages, ::testing::IsEmpty());
    const json after = Movie();
    ExpectSameMembers(after["castLibs"], AlphaRead(before["castLibs"]));
    EXPECT_EQ(after["score"], before["score"]);
    EXPECT_EQ(after["frame"], before["frame"]);
  }
}

// Default, Common Center Point, Common Top-Left Point; 32-bit, 24-bit, 16-bit.
INSTANTIATE_TEST_SUITE_P(EachMode, ImportUpdateModeTest,
                         ::testing::Values(ModeCase{0, 0}, ModeCase{1, 1}, ModeCase{2, 2}));

// Refused: nothing in the movie changes, the author is told the first difference, and the run
// answers its own code.
TEST_F(ImportUpdateTest, AnInsertionPointOneOffIsRefusedWithTheFirstDifference) {
  ASSERT_EQ(Import(kSamplePage).result, kOk);
  const json before = Movie();
  static const struct {
    int32_t first;
    const char* message;
  } kCases[] = {
      {2, "The HTML does not match the earlier import: image \"logo.png\" but member 2 is "
          "\"nav_home.gif\". Nothing was updated."},
      // Where no member is, the member is none.
      {6, "The HTML does not match the earlier import: image \"logo.png\" but member 6 is "
          "\"nav_about_over.gif\". Nothing was updated."},
      {0, "The HTML does not match the earlier import: image \"logo.png\" but member 0 is "
          "none. Nothing was updated."},
      {50, "The HTML does not match the earlier import: image \"logo.png\" but member 50 is "
           "none. Nothing was updated."},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE("from member " + std::to_string(c.first));
    const hostsim::ImportOutcome update = Update(kSamplePage, c.first);
    EXPECT_EQ(update.result, ErrUpdateRefused);
    EXPECT_THAT(update.messages, ::testing::ElementsAre(c.message));
    EXPECT_EQ(Movie(), before);
  }
}

// The checks read each member's kind, so a member that would refuse the new media is found
// before any member is written: a script member named like the image, anywhere among the
// earlier import's numbers, and a host that cannot say a member's kind, both refuse the update
// with the cast as it was.
TEST_F(ImportUpdateTest, AMemberThatIsNotABitmapRefusesBeforeAnyWrite) {
  ASSERT_EQ(Import(kSamplePage).result, kOk);
  // The earlier members get the re-export's images if the update goes ahead: had member 14
  // been refused only when its media was attached, members 1 to 13 would already have them.
  hostsim::MemberData* photo = standard().movie().CastLib(1)->Member(14);
  ASSERT_NE(photo, nullptr);
  ASSERT_EQ(photo->name, "photo.jpg");
  photo->type = "script";
  photo->media = -1;
  photo->scriptType = "movie";
  photo->scriptText = "-- the author's\r";
  const json before = Movie();

  const hostsim::ImportOutcome update = Update(kReexportPage, 1);
  EXPECT_EQ(update.result, ErrUpdateRefused);
  EXPECT_THAT(update.messages,
              ::testing::ElementsAre("The HTML does not match the earlier import: member 14 "
                                     "\"photo.jpg\" is a script member, not a bitmap, where "
                                     "image \"photo.jpg\" goes. Nothing was updated."));
  EXPECT_EQ(Movie(), before);

  // The host answering an error for the first member's "type".
  hostsim::ImportRequest failing;
  failing.failOperation = "CastMember.GetMemberProp";
  failing.faultCode = Code(0x8004DEADu);
  const hostsim::ImportOutcome unknown = Update(kReexportPage, 1, failing);
  EXPECT_EQ(unknown.result, ErrUpdateRefused);
  EXPECT_THAT(unknown.injected, ::testing::ElementsAre("CastMember.GetMemberProp"));
  EXPECT_THAT(unknown.messages,
              ::testing::ElementsAre(
                  "The update cannot tell the kind of member 1. Nothing was updated."));
  EXPECT_EQ(Movie(), before);
}

// The sample's plain import makes the same host calls, in the same order, as before the update
// mode was added. (The one preference more is read when the store is handed over, before the run
// these calls are counted from.) LM_UPDATE_FIXTURES=1 writes the trace again.
TEST_F(ImportUpdateTest, ThePlainImportMakesTheHostCallsItMadeBefore) {
  hostsim::ImportRequest request;
  request.recordTrace = true;
  const hostsim::ImportOutcome outcome = Import(kSamplePage, request);
  ASSERT_EQ(outcome.result, kOk);
  std::string trace;
  for (const std::string& call : outcome.trace) trace += call + "\n";
  const fs::path fixture = fs::path(LM_FIXTURES) / "navbar_import_trace.txt";
  if (std::getenv("LM_UPDATE_FIXTURES") != nullptr) std::ofstream(fixture) << trace;
  const std::string expected = lmtest::ReadAll(fixture);
  ASSERT_FALSE(expected.empty()) << fixture;
  EXPECT_EQ(trace, expected);
}

// The update is an action for one import, not a preference: the module neither reads nor writes
// "updateMembers". A key stored by an earlier version stays in the store as it was, unread, so
// the box opens unchecked and the import is a plain one unless the author checks it.
TEST(ImportUpdateFlagTest, TheFlagIsNeitherReadNorStored) {
  using Bytes = std::vector<uint8_t>;
  static const struct {
    const char* name;
    std::optional<Bytes> stored;  // "updateMembers" before the import
    std::optional<bool> answer;   // what the author sets in the dialog
  } kCases[] = {
      {"never stored, left off", std::nullopt, std::nullopt},
      {"never stored, checked", std::nullopt, true},
      {"stored on by 1.0.0, left", Bytes{1}, std::nullopt},
      {"stored on by 1.0.0, checked", Bytes{1}, true},
      {"stored off, left", Bytes{0}, std::nullopt},
      {"two bytes", Bytes{1, 1}, std::nullopt},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    WinapiReset();
    // A host of its own each time, into an empty movie, with the module loaded afresh.
    hostsim::StandardHost standard;
    hostsim::PreferenceStoreObject* store = standard.preferences();
    ASSERT_NE(store, nullptr);
    if (c.stored) {
      ASSERT_EQ(store->Put("updateMembers", kValueTypeBytes, *c.stored), kOk);
    }
    hostsim::ImportRequest request{.modulePath = LM_MODULE_PATH, .page = kSamplePage};
    request.updateMembers = c.answer;
    const hostsim::ImportOutcome outcome = hostsim::RunImportSession(standard, request);
    ASSERT_TRUE(outcome.result.has_value()) << outcome.error;
    EXPECT_TRUE(outcome.ledger.Clean()) << ::testing::PrintToString(outcome.holders);
    const WinapiDialogControl* box = nullptr;
    for (const WinapiDialogControl& control : outcome.desktop.controls) {
      if (control.id == 1009) box = &control;
    }
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->check, BST_UNCHECKED) << "the box as the dialog opened";
    // Left unchecked, the page goes into the empty movie as a plain import; checked, the update
    // finds no earlier import there.
    EXPECT_EQ(*outcome.result, c.answer == true ? ErrUpdateRefused : kOk);
    const hostsim::PreferenceRecord* record = store->Find("updateMembers");
    if (c.stored) {
      ASSERT_NE(record, nullptr);
      EXPECT_EQ(record->type, kValueTypeBytes);
      EXPECT_EQ(record->bytes, *c.stored);
    } else {
      EXPECT_EQ(record, nullptr);
    }
    ASSERT_NE(store->Find("myData"), nullptr);
    EXPECT_EQ(store->Find("myData")->bytes.size(), 8u);
    EXPECT_EQ(standard.loader().Unload(), kOk);
  }
}

// One load, one store, as the application keeps them: an update, then the next page. The box
// opens unchecked again and the next page is imported, not refused as an update; the options the
// author chose for the update are kept.
TEST(ImportUpdateFlagTest, AfterAnUpdateTheNextImportOpensUnchecked) {
  WinapiReset();
  hostsim::StandardHost standard;
  hostsim::ImportRequest plain{.modulePath = LM_MODULE_PATH, .page = kSamplePage};
  ASSERT_EQ(hostsim::RunImportSession(standard, plain).result, kOk);
  standard.movie().insertAt = 1;
  hostsim::ImportRequest update{.modulePath = LM_MODULE_PATH, .page = kReexportPage};
  update.updateMembers = true;
  update.registrationItem = 2;
  ASSERT_EQ(hostsim::RunImportSession(standard, update).result, kOk);
  standard.movie().insertAt.reset();

  WinapiReset();
  const hostsim::ImportOutcome next = hostsim::RunImportSession(standard, plain);
  ASSERT_TRUE(next.result.has_value()) << next.error;
  EXPECT_EQ(*next.result, kOk);
  int shown = -1;
  int registration = -1;
  for (const WinapiDialogControl& control : next.desktop.controls) {
    if (control.id == 1009) shown = static_cast<int>(control.check);
    if (control.id == 1006) registration = control.selection;
  }
  EXPECT_EQ(shown, BST_UNCHECKED);
  EXPECT_EQ(registration, 2) << "the other options as the update stored them";
  const std::map<int, json> members = MembersOf(json(hostsim::DocumentToJson(standard.movie(), {})));
  ASSERT_EQ(members.count(22), 1u) << "the page added after the 21 members of the first import";
  EXPECT_EQ(members.at(22)["name"], "logo.png");
  EXPECT_EQ(standard.preferences()->Find("updateMembers"), nullptr);
  EXPECT_EQ(standard.loader().Unload(), kOk);
}

// The layer of the sample page whose div has `id`, from its "<div" to its "</div>\n".
std::string LayerOf(const std::string& html, const std::string& id) {
  const size_t begin = html.find("<div id=\"" + id + "\"");
  const size_t end = html.find("</div>\n", begin);
  if (begin == std::string::npos || end == std::string::npos) return "";
  return html.substr(begin, end + 7 - begin);
}

std::string Replaced(std::string text, const std::string& what, const std::string& with) {
  const size_t at = text.find(what);
  if (at != std::string::npos && !what.empty()) text.replace(at, what.size(), with);
  return text;
}

// A page whose layers differ from the earlier import's, in each way a designer can make them
// differ, is refused with the first difference named, and the movie is as it was.
TEST_F(ImportUpdateTest, APageWhoseLayersDifferIsRefusedWithNothingChanged) {
  TempFolder dir;
  fs::copy(fs::path(LM_EXAMPLES) / "navbar/images", dir.path() / "images");
  fs::copy_file(dir.path() / "images/notice.png", dir.path() / "images/extra.png");
  const std::string html = lmtest::ReadAll(kSamplePage);
  const std::string aboutDown = LayerOf(html, "navAboutDown");
  const std::string photo = LayerOf(html, "photo");
  const std::string caption = LayerOf(html, "caption");
  ASSERT_FALSE(aboutDown.empty() || photo.empty() || caption.empty());
  const std::string extra = Replaced(LayerOf(html, "notice"), "notice.png", "extra.png");

  ASSERT_EQ(Import(kSamplePage).result, kOk);
  const json before = Movie();
  static const std::string kStart = "The HTML does not match the earlier import: image ";
  const struct {
    const char* name;
    std::string page;
    const char* difference;
  } kCases[] = {
      {"one layer more", Replaced(html, "</body>", extra + "</body>"),
       "\"extra.png\" but member 17 is \"LM Hold on Current Frame\""},
      {"one layer fewer", Replaced(html, aboutDown, ""),
       "\"nav_news.gif\" but member 7 is \"nav_about_down.gif\""},
      {"two layers swapped", Replaced(html, photo + caption, caption + photo),
       "\"caption.png\" but member 14 is \"photo.jpg\""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::string& page = c.page;
    ASSERT_NE(page, html);
    const fs::path path = dir.path() / "page.html";
    std::ofstream(path, std::ios::binary | std::ios::trunc) << page;
    const hostsim::ImportOutcome update = Update(path.string(), 1);
    EXPECT_EQ(update.result, ErrUpdateRefused);
    EXPECT_THAT(update.messages,
                ::testing::ElementsAre(kStart + c.difference + ". Nothing was updated."));
    const json after = Movie();
    EXPECT_EQ(after["castLibs"], before["castLibs"]);
    EXPECT_EQ(after["score"], before["score"]);
    EXPECT_EQ(after, before);
  }
}

// Every host call of an update made to fail once, the update going from the sample's import to
// its re-export. Nothing is left held. A failure while checking leaves the cast as it was, unless
// it only cost the import one image, as it would a plain import, or the run did not need the
// call's answer and the update is whole; a failure while updating leaves the members before the
// one in hand updated, those after it as they were, and at most that one partly updated. The
// behaviour members and the score are never touched.
TEST(ImportUpdateFaultsTest, EachHostCallOfAnUpdateFailingOnceIsHandled) {
  constexpr ResultCode kInjected = Code(0x8004DEADu);
  const std::set<std::string> kGivesBack = {"ValueUtilities.DropValue",
                                            "HandleAllocator.HandleUnlock",
                                            "HandleAllocator.HandleFree", "HostAllocator.FreeBlock"};
  struct Run {
    hostsim::ImportOutcome outcome;
    json before;
    json after;
  };
  auto run = [&](int64_t failCall) {
    WinapiReset();
    hostsim::StandardHost standard;
    hostsim::ImportRequest plain{.modulePath = LM_MODULE_PATH, .page = kSamplePage};
    EXPECT_EQ(hostsim::RunImportSession(standard, plain).result, kOk);
    Run result;
    result.before = json(hostsim::DocumentToJson(standard.movie(), {}));
    standard.movie().insertAt = 1;
    hostsim::ImportRequest update{.modulePath = LM_MODULE_PATH, .page = kReexportPage,
                                  .failCall = failCall, .faultCode = kInjected};
    update.updateMembers = true;
    update.recordTrace = failCall == 0;
    result.outcome = hostsim::RunImportSession(standard, update);
    result.after = json(hostsim::DocumentToJson(standard.movie(), {}));
    EXPECT_EQ(standard.loader().Unload(), kOk);
    return result;
  };

  const Run clean = run(0);
  ASSERT_EQ(clean.outcome.result, kOk);
  const std::vector<std::string>& trace = clean.outcome.trace;
  const auto firstAttach = std::find(trace.begin(), trace.end(), "CastMember.AttachMedia");
  ASSERT_NE(firstAttach, trace.end());
  // The checks end with the last member name read; the symbols looked up after it are for the
  // writes, and a failing one fails those writes as a failing write would.
  const auto lastNameRead =
      std::find(std::make_reverse_iterator(firstAttach), trace.rend(), "CastMember.GetMemberProp");
  ASSERT_NE(lastNameRead, trace.rend());
  const int64_t checksEnd = trace.rend() - lastNameRead + 1;  // its TextFromValue
  ASSERT_EQ(trace[checksEnd - 1], "ValueUtilities.TextFromValue");
  const std::map<int, json> was = MembersOf(clean.before);
  const std::map<int, json> done = MembersOf(clean.after);

  for (int64_t n = 1; n <= clean.outcome.hostCalls; ++n) {
    const std::string operation = trace[n - 1];
    SCOPED_TRACE("call " + std::to_string(n) + ": " + operation);
    const Run faulty = run(n);
    ASSERT_TRUE(faulty.outcome.result.has_value()) << faulty.outcome.error;
    ASSERT_THAT(faulty.outcome.injected, ::testing::ElementsAre(operation));
    if (kGivesBack.count(operation) == 0) {
      EXPECT_TRUE(faulty.outcome.ledger.Clean())
          << ::testing::PrintToString(faulty.outcome.holders);
      EXPECT_EQ(faulty.outcome.ledger.globalBlocks, 0);
    }
    EXPECT_EQ(faulty.after["score"], faulty.before["score"]);
    const std::map<int, json> now = MembersOf(faulty.after);
    ASSERT_EQ(now.size(), was.size());
    for (int number = 17; number <= 21; ++number) EXPECT_EQ(now.at(number), was.at(number));

    if (n <= checksEnd) {
      // A failure the checks meet ends the run with the cast as it was; the page's block failing
      // to lock while the layers are sought is one, and answers the host's code.
      if (*faulty.outcome.result != kOk) {
        EXPECT_EQ(faulty.after["castLibs"], faulty.before["castLibs"]);
        if (operation == "HandleAllocator.HandleLock") {
          EXPECT_EQ(*faulty.outcome.result, kInjected);
        }
        continue;
      }
      const bool imageLost =
          faulty.outcome.messages ==
          std::vector<std::string>{"Some images referenced in the HTML could not be found."};
      if (!imageLost) {
        // A call whose answer the run does not need: the whole update, as without the failure.
        EXPECT_EQ(faulty.after["castLibs"], clean.after["castLibs"]);
        continue;
      }
      // An image lost, as a plain import loses it, and the author told: only the last layer's
      // can go without the names shifting into a refusal, so its member alone keeps its old image
      // while the others get theirs (registration points from the page without it).
      for (int number = 1; number <= 16; ++number) {
        if (number == 16) {
          EXPECT_EQ(now.at(number), was.at(number)) << "member " << number;
        } else {
          EXPECT_EQ(now.at(number)["mediaFile"], done.at(number)["mediaFile"])
              << "member " << number;
        }
      }
      continue;
    }
    // Updated up to the member in hand, as before after it, that one either or in between.
    int inHand = 0;
    for (int number = 1; number <= 16 && inHand == 0; ++number) {
      if (AlphaRead(json::array({{{"members", {now.at(number)}}}})) !=
          AlphaRead(json::array({{{"members", {done.at(number)}}}}))) {
        inHand = number;
      }
    }
    if (inHand == 0) continue;  // every member updated (a write that failed changed nothing)
    // A property write that fails leaves that member short of it and the run goes on, as an
    // import's writes do; a failure that ends the run leaves the members after it as they were.
    const bool ended = *faulty.outcome.result != kOk;
    for (int number = inHand + 1; number <= 16; ++number) {
      EXPECT_EQ(now.at(number), ended ? was.at(number) : done.at(number)) << "member " << number;
    }
    if (operation == "CastMember.AttachMedia") {
      EXPECT_EQ(*faulty.outcome.result, kInjected);
      EXPECT_EQ(now.at(inHand), was.at(inHand)) << "the member whose media failed is as it was";
    }
  }
}

// The whole round through the command line: the sample imported and saved, the author's work on
// it (a sprite moved, a behaviour of their own on a sprite, a member of their own after the
// import's), the re-export updated into it; then the same page a second time.
TEST(ImportUpdateCliTest, AnUpdateIntoTheSavedMovieKeepsTheAuthorsWork) {
  TempFolder dir;
  const fs::path first = dir.path() / "first.json";
  const fs::path edited = dir.path() / "edited.json";
  const fs::path updated = dir.path() / "updated.json";
  auto tool = [&dir](const std::vector<std::string>& args) {
    return lmtest::RunTool(LM_TOOL_PATH, args, dir.path() / "stderr.txt");
  };
  ASSERT_EQ(tool({kSamplePage, "--no-prefs", "--save", first.string()}).exit, 0);

  json movie = ReadJson(first);
  ASSERT_FALSE(movie.is_discarded());
  ASSERT_EQ(MembersOf(movie).size(), 21u) << "16 bitmaps and 5 behaviours";
  const json authorsScript = {{"number", 23},
                              {"type", "script"},
                              {"name", "my click"},
                              {"scriptType", "score"},
                              {"scriptText", "on mouseUp me\r  beep\rend\r"}};
  const json authorsNote = {{"number", 22}, {"type", "script"}, {"name", "notes"},
                            {"scriptType", "movie"}, {"scriptText", "-- to do\r"}};
  movie["castLibs"][0]["members"].push_back(authorsNote);
  movie["castLibs"][0]["members"].push_back(authorsScript);
  // The logo's sprite moved, and the author's behaviour on the photograph's sprite.
  for (json& frame : movie["score"]["frames"]) {
    for (json& sprite : frame["sprites"]) {
      if (sprite["member"]["member"] == 1) sprite["loc"]["h"] = sprite["loc"]["h"].get<int>() + 40;
      if (sprite["member"]["member"] == 14) {
        sprite["scriptList"].push_back({{"castLib", 1}, {"member", 23}});
      }
    }
  }
  std::ofstream(edited) << movie.dump(2);
  const json before = ReadJson(edited);

  const lmtest::ToolRun run = tool({kReexportPage, "--no-prefs", "--update", "--movie",
                                    edited.string(), "--insert-at", "1", "--save",
                                    updated.string()});
  ASSERT_EQ(run.exit, 0) << run.out << lmtest::ReadAll(dir.path() / "stderr.txt");
  const json after = ReadJson(updated);
  ASSERT_FALSE(after.is_discarded());

  const std::map<int, json> was = MembersOf(before);
  const std::map<int, json> now = MembersOf(after);
  ASSERT_EQ(now.size(), was.size()) << "no member added or removed";
  const std::set<int> redrawn = {1, 14};  // the logo and the photograph
  for (int number = 1; number <= 16; ++number) {
    SCOPED_TRACE("member " + std::to_string(number));
    const json& a = now.at(number);
    const json& b = was.at(number);
    EXPECT_EQ(a["name"], b["name"]);
    EXPECT_EQ(a["dither"], b["dither"]);
    ASSERT_TRUE(a.contains("mediaDigest"));
    EXPECT_EQ(a["mediaDigest"] != b["mediaDigest"], redrawn.count(number) == 1);
  }
  EXPECT_EQ(now.at(14)["width"], 260);
  for (int number = 17; number <= 23; ++number) {
    EXPECT_EQ(now.at(number), was.at(number)) << "member " << number;
  }
  EXPECT_EQ(after["score"], before["score"]);
  EXPECT_EQ(after["frame"], before["frame"]);
  EXPECT_EQ(after["statements"], json::array()) << "no statement run by an update";

  // The summary, line by line: the three changes and the caption's sprite drawn 10 right, 6 up.
  const char* kLines[] = {
      "members updated: 16 (3 with a change, 13 with no change)\n",
      "  member 1 of castLib 1 \"logo.png\": updated with a change: a new image\n",
      "  member 2 of castLib 1 \"nav_home.gif\": updated with no change\n",
      "  member 14 of castLib 1 \"photo.jpg\": updated with a change: a new image, size 240x160 "
      "to 260x160\n",
      "  member 15 of castLib 1 \"caption.png\": updated with a change: regPoint (left 346, top -90) "
      "to (left 336, top -84)\n",
      "  member 16 of castLib 1 \"notice.png\": updated with no change\n",
      "sprites drawn elsewhere: 1\n",
      "  channel 7 from frame 1: member 15, 10 right, 6 up\n",
      "score: not edited, as an update leaves it\n",
      "message: none\n",
      "result: 0x00000000\n",
  };
  for (const char* line : kLines) {
    EXPECT_NE(run.out.find(line), std::string::npos) << line << "\n" << run.out;
  }
  EXPECT_EQ(run.out.find("images not imported"), std::string::npos) << run.out;

  // The host failing the media of the first member: the update ends there and says so.
  const lmtest::ToolRun failed =
      tool({kReexportPage, "--no-prefs", "--update", "--movie", updated.string(), "--insert-at",
            "1", "--fail-op", "CastMember.AttachMedia"});
  EXPECT_EQ(failed.exit, 1);
  EXPECT_NE(failed.out.find("members updated: 0 "), std::string::npos) << failed.out;
  EXPECT_NE(failed.out.find("no member was updated, the member in hand is the first one"),
            std::string::npos)
      << failed.out;

  // The same page again: every member updated, none with a change, no sprite moved.
  const lmtest::ToolRun again = tool({kReexportPage, "--no-prefs", "--update", "--movie",
                                      updated.string(), "--insert-at", "1"});
  ASSERT_EQ(again.exit, 0) << again.out;
  EXPECT_NE(again.out.find("members updated: 16 (0 with a change, 16 with no change)\n"),
            std::string::npos)
      << again.out;
  EXPECT_NE(again.out.find("sprites drawn elsewhere: none\n"), std::string::npos) << again.out;

  // A movie saved before the digest named its algorithm holds bare FNV-1a digits: it loads, the
  // members the update does not touch keep their digest as written, and no image is called new
  // or unchanged on a digest of the other kind.
  json older = ReadJson(updated);
  for (json& member : older["castLibs"][0]["members"]) {
    if (member.contains("mediaDigest")) member["mediaDigest"] = "32fdf7851bce3696";
  }
  const fs::path olderPath = dir.path() / "older.json";
  std::ofstream(olderPath) << older.dump(2);
  const fs::path olderUpdated = dir.path() / "older-updated.json";
  const lmtest::ToolRun fromOlder =
      tool({kReexportPage, "--no-prefs", "--update", "--movie", olderPath.string(), "--insert-at",
            "1", "--save", olderUpdated.string()});
  ASSERT_EQ(fromOlder.exit, 0) << fromOlder.out;
  EXPECT_NE(fromOlder.out.find("members updated: 16 (0 with a change, 16 with no change)\n"),
            std::string::npos)
      << fromOlder.out;
  EXPECT_EQ(fromOlder.out.find("a new image"), std::string::npos) << fromOlder.out;
  EXPECT_NE(fromOlder.out.find("  member 1 of castLib 1 \"logo.png\": updated with no other "
                               "change (whether the image changed is not known"),
            std::string::npos)
      << fromOlder.out;
  const std::map<int, json> olderNow = MembersOf(ReadJson(olderUpdated));
  for (int number = 1; number <= 16; ++number) {
    EXPECT_EQ(olderNow.at(number)["mediaDigest"].get<std::string>().rfind("xxh64:", 0), 0u)
        << "member " << number << " updated with a new digest";
  }
}

}  // namespace

namespace {

// The saved movie is the author's work: a run that ended with an error, or found the file changed
// under it, leaves its bytes as they were, whatever else it was asked to write.
class SavedMovieProtectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    movie_ = dir_.path() / "movie.json";
    ASSERT_EQ(Tool({kSamplePage, "--no-prefs", "--save", movie_.string()}).exit, 0);
    saved_ = lmtest::ReadAll(movie_);
    ASSERT_FALSE(saved_.empty());
  }
  lmtest::ToolRun Tool(const std::vector<std::string>& args) {
    return lmtest::RunTool(LM_TOOL_PATH, args, dir_.path() / "stderr.txt");
  }
  fs::path At(const char* name) const { return dir_.path() / name; }

  TempFolder dir_;
  fs::path movie_;
  std::string saved_;
};

// A refused update writes nothing of the movie, neither the file nor its picture; the report says
// it was refused and the dialog report is written as always. A failed update and a plain import
// that ended with an error do not save over the movie they loaded either.
TEST_F(SavedMovieProtectionTest, ARunThatEndsWithAnErrorLeavesTheSavedMovieAsItWas) {
  const std::string movie = movie_.string();
  const struct {
    const char* name;
    std::vector<std::string> args;
    const char* said;
  } kCases[] = {
      {"a refused update",
       {kReexportPage, "--no-prefs", "--update", "--movie", movie, "--insert-at", "2", "--save",
        movie, "--render", At("frame.png").string(), "--report", At("report.html").string(),
        "--dialog-report", At("dialog.json").string()},
       "--save: not written: the update was refused"},
      {"an update the host failed",
       {kReexportPage, "--no-prefs", "--update", "--movie", movie, "--insert-at", "1", "--save",
        movie, "--fail-op", "CastMember.AttachMedia"},
       "--save: not written: the update ended with an error"},
      {"a plain import that ended with an error",
       {kSamplePage, "--no-prefs", "--movie", movie, "--save", movie, "--fail-op",
        "HostApplication.GetActiveMovie"},
       "--save: not written: the import ended with an error"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const lmtest::ToolRun run = Tool(c.args);
    EXPECT_EQ(run.exit, 1) << run.out << run.err;
    EXPECT_THAT(run.err, ::testing::HasSubstr(c.said));
    EXPECT_EQ(lmtest::ReadAll(movie_), saved_) << "the saved movie's bytes";
    EXPECT_EQ(run.out.find("movie saved to"), std::string::npos) << run.out;
  }
  EXPECT_FALSE(fs::exists(At("frame.png"))) << "no picture of a refused update";
  const std::string report = lmtest::ReadAll(At("report.html"));
  EXPECT_THAT(report, ::testing::HasSubstr("refused"));
  EXPECT_THAT(report, ::testing::HasSubstr("but member 2 is"));
  const json dialog = ReadJson(At("dialog.json"));
  ASSERT_FALSE(dialog.is_discarded());
  EXPECT_EQ(dialog["messageBoxes"].size(), 1u);
}

// The movie file changed while the run went on: another process holds the preference store's
// lock, so the run stands waiting in the middle of the import, after it loaded the movie; the
// movie is saved by "another run" meanwhile, and the lock let go. The import and the update both
// refuse to replace the file, and leave it as the other writer left it.
TEST_F(SavedMovieProtectionTest, AMovieChangedDuringTheRunIsNotReplaced) {
  const std::string movie = movie_.string();
  const fs::path prefs = At("prefs.json");
  json other = json::parse(saved_);
  other["castLibs"][0]["members"].push_back(
      {{"number", 40}, {"type", "script"}, {"name", "saved by another run"},
       {"scriptType", "movie"}, {"scriptText", "--\r"}});
  const std::string otherBytes = other.dump(2) + "\n";
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{kSamplePage, "--movie", movie, "--save", movie},
        std::vector<std::string>{kReexportPage, "--update", "--insert-at", "1", "--movie", movie,
                                 "--save", movie}}) {
    SCOPED_TRACE(args[0]);
    ASSERT_TRUE(std::ofstream(movie_, std::ios::binary | std::ios::trunc) << saved_);
    // Held in this process, its file closed on exec: the tool started from here does not inherit
    // it, so letting go of it here lets the tool go on.
    std::string lockError;
    std::unique_ptr<hostsim::StoreLock> holder =
        hostsim::StoreLock::Take(prefs.string() + ".lock", hostsim::LockWait{}, &lockError);
    ASSERT_TRUE(holder) << lockError;
    std::vector<std::string> command = {LM_TOOL_PATH};
    command.insert(command.end(), args.begin(), args.end());
    command.insert(command.end(), {"--prefs", prefs.string()});
    const fs::path err = At("changed-stderr.txt");
    fs::remove(err);
    lmtest::ToolRun run;
    std::thread tool([&] { run = lmtest::RunTool("env", command, err); });
    // The run says it waits after a second, and gives up after ten: the other save goes between.
    bool waiting = false;
    for (int i = 0; i < 150 && !waiting; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      waiting = lmtest::ReadAll(err).find("waiting for the lock") != std::string::npos;
    }
    if (waiting) {
      ASSERT_TRUE(std::ofstream(movie_, std::ios::binary | std::ios::trunc) << otherBytes);
    }
    holder.reset();
    tool.join();
    ASSERT_TRUE(waiting) << "the run never waited for the lock: " << run.err;
    EXPECT_EQ(run.exit, 1) << run.out << run.err;
    EXPECT_THAT(run.err, ::testing::HasSubstr("changed while the import ran"));
    EXPECT_EQ(lmtest::ReadAll(movie_), otherBytes) << "as the other writer left it";
  }

  // Unchanged, the same file is replaced as asked.
  ASSERT_TRUE(std::ofstream(movie_, std::ios::binary | std::ios::trunc) << saved_);
  const lmtest::ToolRun run = Tool({kReexportPage, "--no-prefs", "--update", "--insert-at", "1",
                                    "--movie", movie, "--save", movie});
  EXPECT_EQ(run.exit, 0) << run.out << run.err;
  EXPECT_NE(lmtest::ReadAll(movie_), saved_);
}

// An update into a new movie could only be refused, so it is a usage error that says what to add.
TEST_F(SavedMovieProtectionTest, AnUpdateWithoutAMovieIsAUsageError) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{kReexportPage, "--no-prefs", "--update"},
        std::vector<std::string>{kReexportPage, "--update", "--check"}}) {
    const lmtest::ToolRun run = Tool(args);
    EXPECT_EQ(run.exit, 2);
    EXPECT_THAT(run.err, ::testing::HasSubstr(
                             "an update needs the earlier import's movie: --movie FILE"));
    EXPECT_TRUE(run.out.empty()) << run.out;
  }
}

}  // namespace

namespace {

// What the author reads about an update and the import before it: the summary, --check and the
// report, from the command line as a new user runs it.
class UpdateMessagesTest : public ::testing::Test {
 protected:
  lmtest::ToolRun Tool(const std::vector<std::string>& args) {
    return lmtest::RunTool(LM_TOOL_PATH, args, dir_.path() / "stderr.txt");
  }
  fs::path At(const std::string& name) const { return dir_.path() / name; }
  // A movie whose castLib 1 holds one script member of the author's at `number`.
  std::string MovieWithMemberTaken(int number) {
    const fs::path path = At("taken" + std::to_string(number) + ".json");
    const json movie = {{"castLibs",
                         {{{"number", 1},
                           {"name", "Internal"},
                           {"members",
                            {{{"number", number},
                              {"type", "script"},
                              {"name", "notes"},
                              {"scriptType", "movie"},
                              {"scriptText", "-- mine\r"}}}}}}}};
    std::ofstream(path) << movie.dump(2);
    return path.string();
  }
  static std::vector<std::string> Kinds(const json& items) {
    std::vector<std::string> kinds;
    for (const json& item : items) kinds.push_back(item["kind"]);
    return kinds;
  }

  TempFolder dir_;
};

// The import steps around member 2, taken before it: the summary, the check and the report say
// so, and the update of that import is refused with that reason, the saved file untouched. With
// member 3 taken instead, the home button's own members are split: a finding.
TEST_F(UpdateMessagesTest, AnImportThatSteppedOverAMemberSaysSoEverywhere) {
  const std::string taken2 = MovieWithMemberTaken(2);
  const std::string saved = At("saved.json").string();
  const lmtest::ToolRun import = Tool({kSamplePage, "--no-prefs", "--movie", taken2, "--insert-at",
                                       "1", "--save", saved, "--report", At("r.html").string()});
  ASSERT_EQ(import.exit, 0) << import.out << import.err;
  const std::string stepped = "the import stepped over member 2, taken before it: its members are "
                              "not consecutive, so a button whose members are not consecutive "
                              "shows other members, and this import cannot be updated";
  EXPECT_THAT(import.out, ::testing::HasSubstr("members stepped over: " + stepped));
  const std::string report = lmtest::ReadAll(At("r.html"));
  EXPECT_THAT(report, ::testing::HasSubstr("data-kind=\"members-stepped-over\""));
  EXPECT_THAT(report, ::testing::HasSubstr("stepped over member 2, taken before it"));

  const lmtest::ToolRun check =
      Tool({kSamplePage, "--check", "--json", "--movie", taken2, "--insert-at", "1"});
  const json account = json::parse(check.out, nullptr, false);
  ASSERT_FALSE(account.is_discarded()) << check.out << check.err;
  EXPECT_THAT(Kinds(account["notes"]), ::testing::Contains("members-stepped-over"));
  EXPECT_THAT(Kinds(account["findings"]), ::testing::Not(::testing::Contains(
                                              "members-not-consecutive")))
      << "member 2 lies between the logo and the home button, in no button's group";

  const lmtest::ToolRun split = Tool({kSamplePage, "--check", "--json", "--movie",
                                      MovieWithMemberTaken(3), "--insert-at", "1"});
  EXPECT_EQ(split.exit, 3);
  const json splitAccount = json::parse(split.out, nullptr, false);
  ASSERT_FALSE(splitAccount.is_discarded()) << split.out << split.err;
  const json* finding = nullptr;
  for (const json& item : splitAccount["findings"]) {
    if (item["kind"] == "members-not-consecutive") finding = &item;
  }
  ASSERT_NE(finding, nullptr) << splitAccount["findings"].dump(2);
  EXPECT_EQ((*finding)["layer"], 2) << "the home button";
  EXPECT_THAT((*finding)["text"].get<std::string>(),
              ::testing::HasSubstr("its members 2 to 4 are split by member 3"));

  const std::string before = lmtest::ReadAll(saved);
  const lmtest::ToolRun update = Tool({kReexportPage, "--no-prefs", "--update", "--movie", saved,
                                       "--insert-at", "1", "--save", saved});
  EXPECT_EQ(update.exit, 1);
  EXPECT_THAT(update.out,
              ::testing::HasSubstr("update refused, the movie is unchanged: The HTML does not "
                                   "match the earlier import: image \"nav_home.gif\" but member 2 "
                                   "is \"notes\". Nothing was updated.\n  the earlier import "
                                   "stepped over member 2, taken before it"));
  EXPECT_EQ(lmtest::ReadAll(saved), before) << "the saved movie's bytes";
}

// An update from one member off says where the earlier import starts; --check --update runs the
// update's checks and accounts for them: the refusal as a finding (exit 3), or for each layer the
// member it updates, with the update among the options assumed.
TEST_F(UpdateMessagesTest, ARefusalSaysWhereTheEarlierImportStartsAndTheCheckRunsTheUpdate) {
  const std::string movie = At("movie.json").string();
  ASSERT_EQ(Tool({kSamplePage, "--no-prefs", "--save", movie}).exit, 0);
  const std::string kHint =
      "the earlier import of this page seems to start at member 1: try --insert-at 1";

  const lmtest::ToolRun off = Tool({kReexportPage, "--no-prefs", "--update", "--movie", movie,
                                    "--insert-at", "3", "--report", At("r.html").string()});
  EXPECT_EQ(off.exit, 1);
  EXPECT_THAT(off.out, ::testing::HasSubstr("but member 3 is \"nav_home_over.gif\". Nothing was "
                                            "updated.\n  " + kHint + "\n"));
  EXPECT_THAT(lmtest::ReadAll(At("r.html")), ::testing::HasSubstr(kHint));

  const lmtest::ToolRun refused =
      Tool({kReexportPage, "--check", "--json", "--update", "--movie", movie, "--insert-at", "3"});
  EXPECT_EQ(refused.exit, 3);
  const json account = json::parse(refused.out, nullptr, false);
  ASSERT_FALSE(account.is_discarded()) << refused.out << refused.err;
  ASSERT_THAT(Kinds(account["findings"]), ::testing::ElementsAre("update-refused"));
  const std::string text = account["findings"][0]["text"];
  EXPECT_THAT(text, ::testing::HasSubstr("image \"logo.png\" but member 3 is \"nav_home_over.gif\""));
  EXPECT_THAT(text, ::testing::HasSubstr(kHint));
  EXPECT_THAT(account["options"].dump(), ::testing::HasSubstr("Update Members of an Earlier "
                                                              "Import on"));

  const lmtest::ToolRun passes =
      Tool({kReexportPage, "--check", "--json", "--update", "--movie", movie, "--insert-at", "1"});
  EXPECT_EQ(passes.exit, 0) << passes.out;
  const json passed = json::parse(passes.out, nullptr, false);
  ASSERT_FALSE(passed.is_discarded()) << passes.out << passes.err;
  ASSERT_EQ(passed["layers"].size(), 16u);
  for (const json& layer : passed["layers"]) {
    EXPECT_EQ(layer["member"], layer["number"]) << layer.dump();
    EXPECT_TRUE(layer["skipped"].is_null()) << layer.dump();
  }
  const lmtest::ToolRun text2 =
      Tool({kReexportPage, "--check", "--update", "--movie", movie, "--insert-at", "1"});
  EXPECT_THAT(text2.out, ::testing::HasSubstr("updates member 15, sprite channel 7"));
}

// The report after an update accounts for its layers by the members it updated: no layer is
// skipped and each names the member it updated.
TEST_F(UpdateMessagesTest, TheReportAfterAnUpdateSkipsNoLayer) {
  const std::string movie = At("movie.json").string();
  ASSERT_EQ(Tool({kSamplePage, "--no-prefs", "--save", movie}).exit, 0);
  const lmtest::ToolRun update = Tool({kReexportPage, "--no-prefs", "--update", "--movie", movie,
                                       "--insert-at", "1", "--report", At("r.html").string()});
  ASSERT_EQ(update.exit, 0) << update.out << update.err;
  const std::string report = lmtest::ReadAll(At("r.html"));
  EXPECT_EQ(report.find("outline skipped"), std::string::npos);
  EXPECT_EQ(report.find("Skipped:"), std::string::npos);
  EXPECT_THAT(report, ::testing::HasSubstr("Updates member 16, "));
  EXPECT_EQ(update.out.find("follows the updated members"), std::string::npos)
      << "member 17 is a behaviour, no image of the page";
}

// A re-export without its last layer passes the update's checks, since the module cannot know how
// many images the earlier import had: the summary and the report say that the bitmap after the
// updated members, from the page's own image folder, was left as it was.
TEST_F(UpdateMessagesTest, APageThatDroppedItsLastLayerSaysWhatWasLeft) {
  fs::copy(fs::path(LM_EXAMPLES) / "navbar", At("site"), fs::copy_options::recursive);
  const fs::path page = At("site") / "index.html";
  const std::string movie = At("movie.json").string();
  ASSERT_EQ(Tool({page.string(), "--no-prefs", "--save", movie}).exit, 0);
  const std::string html = lmtest::ReadAll(page);
  const std::string notice = LayerOf(html, "notice");
  ASSERT_FALSE(notice.empty());
  std::ofstream(page, std::ios::binary | std::ios::trunc) << Replaced(html, notice, "");

  const lmtest::ToolRun update = Tool({page.string(), "--no-prefs", "--update", "--movie", movie,
                                       "--insert-at", "1", "--report", At("r.html").string()});
  ASSERT_EQ(update.exit, 0) << update.out << update.err;
  const std::string kLeft =
      "member 16 of castLib 1 \"notice.png\", made from the page's image folder, follows the "
      "updated members and was not updated: if the page dropped its last layer, that member and "
      "its sprites are left as they were";
  EXPECT_THAT(update.out, ::testing::HasSubstr("members updated: 15 "));
  EXPECT_THAT(update.out, ::testing::HasSubstr(kLeft + "\n"));
  EXPECT_THAT(lmtest::ReadAll(At("r.html")),
              ::testing::HasSubstr("member 16 of castLib 1 &quot;notice.png&quot;, made from the "
                                   "page&#39;s image folder, follows the updated members"));
}

}  // namespace
