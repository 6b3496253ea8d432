// The Windows build where it lives: the same pages imported by lumora-import on Linux (the
// stand-in for the Windows calls) and by lumora-import.exe under Wine (the system's own
// open-file dialog, message box and global memory, the stb readers) must give the same movie
// document, exit status, dialog and message boxes. Run by `make wine` inside scripts/wine-run
// --command, which provides the display and the Wine prefix.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "hostsim/imaging/decoders.h"
#include "hostsim/imaging/formats.h"
#include "tests/host/support/page_fixture.h"
#include "tests/host/support/tool_run.h"
#include "tests/module/winapi_dialog_layout.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

using lmtest::ReadAll;

// One run of a tool, with the two documents it wrote read back.
struct ToolRun : lmtest::ToolRun {
  json document;
  json dialog;
};

json ParseOrNull(const std::string& text) {
  json parsed = json::parse(text, nullptr, false);
  return parsed.is_discarded() ? json() : parsed;
}

// The Windows tool names files in Windows form, "Z:\\work\\a.png" for /work/a.png; compared in
// Linux form.
void PathsInLinuxForm(json& value) {
  if (value.is_string()) {
    std::string text = value.get<std::string>();
    if (text.rfind("Z:\\", 0) != 0) return;
    text.erase(0, 2);
    for (char& c : text) {
      if (c == '\\') c = '/';
    }
    value = text;
  } else if (value.is_structured()) {
    for (json& item : value) PathsInLinuxForm(item);
  }
}

enum class System { kLinux, kWine };

class WineCompareTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Not a skip: this suite exists to run under Wine, and a run without it proves nothing.
    ASSERT_NE(std::getenv("WINEPREFIX"), nullptr)
        << "run this test through scripts/wine-run --command (make wine)";
    ASSERT_TRUE(fs::exists(LM_WINDOWS_TOOL)) << LM_WINDOWS_TOOL << " is not built (make windows)";
  }

  void SetUp() override {
    dir = fs::path(testing::TempDir()) /
          ("wine_compare_" +
           std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
           std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "linux");
    fs::create_directories(dir / "wine");
  }
  void TearDown() override {
    if (!HasFailure()) fs::remove_all(dir);
  }

  // Runs one system's tool with `args`; "{out}" in an argument stands for that system's own
  // folder, so saved movies and preference files never cross between the two.
  ToolRun Tool(System system, const std::vector<std::string>& args) {
    const fs::path own = dir / (system == System::kLinux ? "linux" : "wine");
    const fs::path dialog = own / "dialog.json";
    fs::remove(dialog);
    std::vector<std::string> all;
    if (system == System::kWine) all.push_back(LM_WINDOWS_TOOL);
    all.insert(all.end(), {"--json", "--verbose", "--dialog-report", dialog.string()});
    for (std::string a : args) {
      if (const size_t at = a.find("{out}"); at != std::string::npos) a.replace(at, 5, own.string());
      all.push_back(a);
    }
    ToolRun run;
    static_cast<lmtest::ToolRun&>(run) =
        lmtest::RunTool(system == System::kLinux ? LM_TOOL_PATH : "wine", all, own / "stderr.txt");
    run.document = ParseOrNull(run.out);
    run.dialog = ParseOrNull(ReadAll(dialog));
    PathsInLinuxForm(run.document);
    PathsInLinuxForm(run.dialog);
    return run;
  }

  // Both systems with the same arguments; everything they answer must agree.
  std::pair<ToolRun, ToolRun> Both(const std::vector<std::string>& args) {
    ToolRun linux = Tool(System::kLinux, args);
    ToolRun wine = Tool(System::kWine, args);
    EXPECT_NE(wine.exit, 125) << "Wine could not start:\n" << wine.err;
    EXPECT_FALSE(linux.document.is_null()) << "Linux printed no document:\n" << linux.err;
    EXPECT_FALSE(wine.document.is_null()) << "Wine printed no document:\n" << wine.out << wine.err;
    EXPECT_EQ(wine.exit, linux.exit) << wine.err;
    // Key by key first, so that a difference names where it is.
    for (const auto& [key, value] : linux.document.items()) {
      EXPECT_EQ(wine.document[key], value) << "document key \"" << key << "\" differs";
    }
    EXPECT_EQ(wine.document, linux.document);
    EXPECT_EQ(wine.dialog, linux.dialog) << "the dialog or the message boxes differ";
    for (const ToolRun* run : {&linux, &wine}) {
      EXPECT_EQ(run->document["ledger"]["references"], 0);
      EXPECT_EQ(run->document["ledger"]["globalBlocks"], 0);
      EXPECT_EQ(run->document["ledger"]["handles"], 0);
      EXPECT_NE(run->err.find("module: unloaded, DllCanUnloadNow answered 0"), std::string::npos)
          << run->err;
      // No line of the host's problems ("score statements run through the host: 5" is none).
      EXPECT_EQ(("\n" + run->err).find("\nhost: "), std::string::npos) << run->err;
    }
    return {std::move(linux), std::move(wine)};
  }

  fs::path Page(const std::string& name, const std::vector<std::string>& sources) {
    const fs::path page = dir / name;
    std::ofstream(page) << lmtest::PositionedLayersHtml(sources);
    return page;
  }
  void CopyImage(const fs::path& from) {
    fs::create_directories(dir / "images");
    fs::copy_file(from, dir / "images" / from.filename(), fs::copy_options::overwrite_existing);
  }

  fs::path dir;
};

const std::string kExamplePage = std::string(LM_EXAMPLES) + "/navbar/index.html";

// The importer's part of the dialog as template 1000 and the hook make it, with the list
// selections and check box states the stored options give, where the system placed each control:
// the placeholder made the size of the standard controls, the six option rows below them.
json ExpectedControls(int colour, int registration, int toScore, int behaviours, int update = 0,
                      int linked = 0) {
  auto control = [](int id, const char* cls, const char* text, json items, int selection,
                    int check, json rect) {
    return json{{"id", id},       {"class", cls},           {"text", text},
                {"items", items}, {"selection", selection}, {"check", check},
                {"rect", rect},   {"visible", true}};
  };
  return json::array({
      control(1119, "Static", "", json::array(), -1, 0, {12, 12, 432, 232}),
      control(-1, "Static", "Color:", json::array(), -1, 0, {2, 241, 88, 255}),
      control(1007, "ComboBox", "", {"32-Bit with Alpha", "24-Bit", "16-Bit"}, colour, 0,
              {93, 238, 213, 258}),
      control(-1, "Static", "Registration:", json::array(), -1, 0, {2, 265, 88, 279}),
      control(1006, "ComboBox", "", {"Default", "Common Center Point", "Common Top-Left Point"},
              registration, 0, {93, 262, 326, 282}),
      control(1005, "Button", "Import to Score", json::array(), -1, toScore, {93, 286, 326, 300}),
      control(1008, "Button", "Import Rollover Behaviors as Norvo", json::array(), -1, behaviours,
              {93, 304, 326, 318}),
      control(1009, "Button", "Update Members of an Earlier Import", json::array(), -1, update,
              {93, 322, 326, 336}),
      control(1010, "Button", "Import Linked Pages", json::array(), -1, linked,
              {93, 340, 326, 354}),
  });
}

WinapiRect RectOf(const json& rect) {
  return WinapiRect{rect.at(0).get<int>(), rect.at(1).get<int>(), rect.at(2).get<int>(),
                    rect.at(3).get<int>()};
}

lmtest::DialogLayout LayoutOf(const json& dialog) {
  lmtest::DialogLayout layout;
  for (const auto& [key, list] : {std::pair{"controls", &layout.options},
                                  std::pair{"systemControls", &layout.system}}) {
    for (const json& c : dialog.at(key)) {
      list->push_back({c.at("id").get<int>(), c.value("text", ""), RectOf(c.at("rect")),
                       c.at("visible").get<bool>()});
    }
  }
  layout.templateRect = RectOf(dialog.at("templateRect"));
  layout.clientRect = RectOf(dialog.at("clientRect"));
  return layout;
}

// The system lays the dialog out itself: every option shows inside the importer's part, nothing
// overlaps, the rows keep their order; the stand-in's layout (compared whole by Both) agrees.
TEST_F(WineCompareTest, TheDialogShowsEveryOptionAndNothingOverlaps) {
  const auto [linux, wine] = Both({kExamplePage, "--no-prefs", "--cancel"});
  ASSERT_TRUE(wine.dialog.is_object()) << wine.err;
  EXPECT_THAT(lmtest::LayoutFaults(LayoutOf(wine.dialog)), ::testing::IsEmpty());
  EXPECT_GT(wine.dialog["systemControls"].size(), 5u);
  EXPECT_EQ(wine.dialog["clientRect"], wine.dialog["templateRect"]);
}

TEST_F(WineCompareTest, TheExamplePageInEveryRegistrationModeAndColourDepth) {
  static const struct {
    const char* registration;
    const char* colour;
    const char* score;
    const char* behaviours;
  } kCases[] = {
      {"default", "32", "--score", "--behaviours"},
      {"center", "24", "--no-score", "--behaviours"},
      {"top-left", "16", "--score", "--no-behaviours"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.registration) + " " + c.colour + " " + c.score + " " + c.behaviours);
    const auto [linux, wine] = Both({kExamplePage, "--no-prefs", "--registration", c.registration,
                                     "--color", c.colour, c.score, c.behaviours});
    EXPECT_EQ(linux.exit, 0) << linux.err;
    EXPECT_GT(wine.document["castLibs"][0]["members"].size(), 10u);
    EXPECT_EQ(wine.document["messages"], json::array());
    // The dialog opened with the built-in defaults: 32-bit, centre point, both boxes on.
    EXPECT_EQ(wine.dialog["title"], "Open Lumora HTML");
    EXPECT_EQ(wine.dialog["controls"], ExpectedControls(0, 1, 1, 1));
    EXPECT_EQ(wine.dialog["messageBoxes"], json::array());
  }
}

TEST_F(WineCompareTest, AFailingImageIsReportedInTheSystemsMessageBox) {
  CopyImage(fs::path(LM_EXAMPLES) / "navbar/images/nav_home.gif");
  std::ofstream(dir / "images/broken.gif", std::ios::binary) << "GIF89a" << std::string(20, '\x7f');
  const fs::path page = Page("page.html", {"images/nav_home.gif", "images/broken.gif"});
  const auto [linux, wine] = Both({page.string(), "--no-prefs"});
  EXPECT_EQ(wine.exit, 0);
  const json expectedBox = {{"text", "Some images referenced in the HTML could not be found."},
                            {"caption", "Error"},
                            {"buttons", {"OK"}},
                            {"icon", "warning"},
                            {"owner", false}};
  EXPECT_EQ(wine.dialog["messageBoxes"], json::array({expectedBox}));
  EXPECT_EQ(wine.document["messages"], json::array({expectedBox["text"]}));
}

TEST_F(WineCompareTest, AnEmptyPageSaysSoAndFails) {
  const fs::path page = Page("empty.html", {});
  const auto [linux, wine] = Both({page.string(), "--no-prefs"});
  EXPECT_EQ(wine.exit, 1);
  EXPECT_EQ(wine.document["result"], "0x80045208");
  ASSERT_EQ(wine.dialog["messageBoxes"].size(), 1u);
  EXPECT_EQ(wine.dialog["messageBoxes"][0]["text"], "No images were found in the HTML.");
}

TEST_F(WineCompareTest, ACancelledDialogCreatesNothing) {
  const auto [linux, wine] =
      Both({kExamplePage, "--cancel", "--registration", "top-left", "--prefs", "{out}/prefs"});
  EXPECT_EQ(wine.exit, 1);
  EXPECT_EQ(wine.document["castLibs"][0]["members"], json::array());
  EXPECT_EQ(wine.dialog["messageBoxes"], json::array());
  EXPECT_TRUE(wine.dialog["dialogShown"]);
}

// A page that is not there is refused by the tool before any import starts, on both systems in
// the same words, naming the file in the system's own form.
TEST_F(WineCompareTest, AMissingPageOrFolderIsRefusedBeforeTheImport) {
  for (const fs::path& page : {dir / "nothing.html", dir / "no-folder/page.html"}) {
    SCOPED_TRACE(page.string());
    const ToolRun linux = Tool(System::kLinux, {page.string(), "--no-prefs"});
    const ToolRun wine = Tool(System::kWine, {page.string(), "--no-prefs"});
    EXPECT_NE(wine.exit, 125) << "Wine could not start:\n" << wine.err;
    EXPECT_EQ(linux.exit, 2) << linux.err;
    EXPECT_EQ(wine.exit, 2) << wine.err;
    EXPECT_TRUE(linux.out.empty() && wine.out.empty());
    EXPECT_THAT(linux.err, ::testing::HasSubstr("does not exist"));
    EXPECT_THAT(wine.err, ::testing::HasSubstr("does not exist"));
    EXPECT_THAT(wine.err, ::testing::HasSubstr(page.filename().string()));
  }
}

// The system's open-file dialog moves the process's current folder to the page's folder once it
// has been there before (a second import from the same folder, as here); paths the tool was given
// are taken against the folder it started in all the same, so a relative --save lands there, in a
// subfolder too, never beside the page.
TEST_F(WineCompareTest, RelativeOutputsLandWhereTheToolStartedAfterTheDialogMoved) {
  fs::create_directories(dir / "site" / "images");
  fs::copy_file(std::string(LM_FIXTURES) + "/images/rgb.png", dir / "site" / "images" / "a.png");
  const fs::path page = dir / "site" / "page.html";
  std::ofstream(page) << lmtest::PositionedLayersHtml({"images/a.png"});
  const fs::path start = dir / "start";
  fs::create_directories(start / "w");
  for (const std::string name : {"first", "second"}) {
    SCOPED_TRACE(name + " import from the page's folder");
    const std::string command =
        "cd " + lmtest::Quote(start.string()) + " && exec wine " + lmtest::Quote(LM_WINDOWS_TOOL) +
        " " + lmtest::Quote(page.string()) + " --no-prefs --save " + name +
        ".json --dialog-report w/" + name + "-dialog.json";
    const lmtest::ToolRun run = lmtest::RunTool("sh", {"-c", command}, dir / "stderr.txt");
    EXPECT_NE(run.exit, 125) << "Wine could not start:\n" << run.err;
    ASSERT_EQ(run.exit, 0) << run.err;
    EXPECT_TRUE(fs::exists(start / (name + ".json"))) << run.out << run.err;
    EXPECT_TRUE(fs::exists(start / "w" / (name + "-dialog.json"))) << run.out << run.err;
    EXPECT_FALSE(fs::exists(dir / "site" / (name + ".json"))) << "written beside the page";
    EXPECT_FALSE(fs::exists(dir / "site" / "w"));
    // The system's own dialog chose the page.
    const json dialog = ParseOrNull(ReadAll(start / "w" / (name + "-dialog.json")));
    EXPECT_TRUE(dialog["dialogShown"]) << dialog.dump(2);
    const json movie = ParseOrNull(ReadAll(start / (name + ".json")));
    ASSERT_FALSE(movie.is_null());
    EXPECT_EQ(movie["castLibs"][0]["members"][0]["name"], "a.png");
  }
}

// Paths inside texts ("the host cannot open Z:\\work\\a.png: ...") in Linux form, as
// PathsInLinuxForm gives whole strings: each one runs to the next blank.
void PathsInTextsInLinuxForm(json& value) {
  if (value.is_string()) {
    std::string text = value.get<std::string>();
    for (size_t at = text.find("Z:\\"); at != std::string::npos; at = text.find("Z:\\", at)) {
      text.erase(at, 2);
      for (size_t i = at; i < text.size() && text[i] != ' '; ++i) {
        if (text[i] == '\\') text[i] = '/';
      }
    }
    value = text;
  } else if (value.is_structured()) {
    for (json& item : value) PathsInTextsInLinuxForm(item);
  }
}

// The page check on both systems: the same account of every layer, the same findings and notes,
// the same exit status.
TEST_F(WineCompareTest, ThePageCheckGivesTheSameAccount) {
  const std::string checks = std::string(LM_FIXTURES) + "/check/";
  for (const std::string& page :
       {kExamplePage, checks + "every-finding.html", checks + "news-one-state.html"}) {
    SCOPED_TRACE(page);
    json accounts[2];
    int exits[2] = {-1, -1};
    for (const System system : {System::kLinux, System::kWine}) {
      std::vector<std::string> args;
      if (system == System::kWine) args.push_back(LM_WINDOWS_TOOL);
      args.insert(args.end(), {"--check", "--json", page});
      const fs::path err = dir / (system == System::kLinux ? "linux" : "wine") / "stderr.txt";
      const lmtest::ToolRun run =
          lmtest::RunTool(system == System::kLinux ? LM_TOOL_PATH : "wine", args, err);
      const int i = system == System::kLinux ? 0 : 1;
      exits[i] = run.exit;
      accounts[i] = ParseOrNull(run.out);
      ASSERT_FALSE(accounts[i].is_null()) << run.out << run.err;
      PathsInTextsInLinuxForm(accounts[i]);
    }
    EXPECT_EQ(exits[1], exits[0]);
    for (const auto& [key, value] : accounts[0].items()) {
      EXPECT_EQ(accounts[1][key], value) << "account key \"" << key << "\" differs";
    }
    EXPECT_FALSE(accounts[0]["layers"].empty());
  }
}

TEST_F(WineCompareTest, ASecondPageGoesIntoTheSavedMovieWithTheSavedOptions) {
  const auto first = Both({kExamplePage, "--prefs", "{out}/prefs", "--registration", "top-left",
                           "--color", "16", "--no-behaviours", "--save", "{out}/first.json"});
  EXPECT_EQ(first.second.exit, 0);
  CopyImage(fs::path(LM_EXAMPLES) / "navbar/images/nav_home.gif");
  CopyImage(fs::path(LM_EXAMPLES) / "navbar/images/photo.jpg");
  const fs::path page = Page("more.html", {"images/nav_home.gif", "images/photo.jpg"});
  // No option given: the dialog shows what the first import stored, and the import uses it.
  const auto [linux, wine] = Both({page.string(), "--prefs", "{out}/prefs", "--movie",
                                   "{out}/first.json", "--frame", "3", "--selection",
                                   "[[3, 4, 10, 20]]", "--save", "{out}/second.json"});
  EXPECT_EQ(wine.exit, 0);
  EXPECT_EQ(wine.dialog["controls"], ExpectedControls(2, 2, 1, 0));
  EXPECT_EQ(wine.document["castLibs"][0]["members"].size(),
            first.second.document["castLibs"][0]["members"].size() + 2);
  json saved = ParseOrNull(ReadAll(dir / "wine/second.json"));
  PathsInLinuxForm(saved);
  EXPECT_TRUE(saved == wine.document) << "the saved movie is not the printed one";
}

// The sample's re-export updated into its saved import through the system's own dialog: the same
// movie as on Linux, members updated in place; one member off, the system's message box says why.
TEST_F(WineCompareTest, AnUpdateThroughTheSystemsDialogGivesTheSameMovie) {
  const auto first = Both({kExamplePage, "--no-prefs", "--save", "{out}/first.json"});
  ASSERT_EQ(first.second.exit, 0);
  const std::string reexport = std::string(LM_FIXTURES) + "/navbar_reexport/index.html";
  const auto [linux, wine] = Both({reexport, "--no-prefs", "--update", "--movie",
                                   "{out}/first.json", "--insert-at", "1"});
  EXPECT_EQ(wine.exit, 0) << wine.err;
  EXPECT_EQ(wine.dialog["controls"], ExpectedControls(0, 1, 1, 1, 0));
  EXPECT_EQ(wine.document["castLibs"][0]["members"].size(),
            first.second.document["castLibs"][0]["members"].size());
  EXPECT_EQ(wine.document["score"], first.second.document["score"]);
  EXPECT_NE(wine.document["castLibs"][0]["members"][0]["mediaDigest"],
            first.second.document["castLibs"][0]["members"][0]["mediaDigest"]);

  const auto refused = Both({reexport, "--no-prefs", "--update", "--movie", "{out}/first.json",
                             "--insert-at", "2"});
  EXPECT_EQ(refused.second.exit, 1);
  EXPECT_EQ(refused.second.document["result"], "0x80045209");
  ASSERT_EQ(refused.second.dialog["messageBoxes"].size(), 1u);
  EXPECT_EQ(refused.second.dialog["messageBoxes"][0]["text"],
            "The HTML does not match the earlier import: image \"logo.png\" but member 2 is "
            "\"nav_home.gif\". Nothing was updated.");
  EXPECT_EQ(refused.second.document["castLibs"], first.second.document["castLibs"]);

  // The update is chosen for one import: with the store an update ran with, the next import's
  // dialog opens with the box unchecked and the page is imported, not refused as an update.
  const auto stored = Both({reexport, "--prefs", "{out}/prefs", "--update", "--movie",
                            "{out}/first.json", "--insert-at", "1"});
  EXPECT_EQ(stored.second.exit, 0) << stored.second.err;
  const auto next = Both({kExamplePage, "--prefs", "{out}/prefs"});
  EXPECT_EQ(next.second.exit, 0) << next.second.err;
  EXPECT_EQ(next.second.dialog["controls"], ExpectedControls(0, 1, 1, 1, 0));
  EXPECT_EQ(next.second.document["result"], "0x00000000");
  EXPECT_EQ(next.second.document["castLibs"][0]["members"].size(), 21u);
}

// The sample site through the system's dialog with "Import Linked Pages" checked: the same movie
// as on Linux, the navigation bar made once, and the option stored for the next import.
TEST_F(WineCompareTest, TheSampleSiteThroughTheSystemsDialogGivesTheSameMovie) {
  const std::string site = std::string(LM_EXAMPLES) + "/navsite/index.html";
  const auto [linux, wine] = Both({site, "--no-prefs", "--linked-pages"});
  EXPECT_EQ(linux.exit, 0) << linux.err;
  EXPECT_EQ(wine.exit, 0) << wine.err;
  EXPECT_EQ(wine.dialog["controls"], ExpectedControls(0, 1, 1, 1, 0, 0));
  EXPECT_EQ(wine.dialog["messageBoxes"], json::array());
  EXPECT_EQ(wine.document["castLibs"][0]["members"].size(), 25u);
  EXPECT_EQ(wine.document["score"]["frames"].size(), 20u);
}

// Every image fixture of the reader tests on one page: both decoder back ends must agree on
// which images become members, their sizes and alpha flags, and which are refused.
TEST_F(WineCompareTest, BothReaderBackEndsAgreeOnEveryImageFixture) {
  std::vector<std::string> sources;
  for (const auto& entry : fs::directory_iterator(fs::path(LM_FIXTURES) / "images")) {
    const std::string extension = entry.path().extension().string();
    if (extension != ".png" && extension != ".gif" && extension != ".jpg") continue;
    CopyImage(entry.path());
    sources.push_back("images/" + entry.path().filename().string());
  }
  std::sort(sources.begin(), sources.end());
  ASSERT_GT(sources.size(), 10u);
  const fs::path page = Page("fixtures.html", sources);
  const auto [linux, wine] = Both({page.string(), "--no-prefs", "--no-score"});
  EXPECT_EQ(wine.document["messages"],
            json::array({"Some images referenced in the HTML could not be found."}));
}

// Pixels are not in the document: the stage drawn by each system is compared instead. GIF and
// PNG decode to the same pixels on both; JPEG decoders may round differently, and the difference
// is bounded here.
struct StageDifference {
  size_t differing = 0;  // channel values that differ
  size_t values = 0;
  int largest = 0;
};

StageDifference CompareStages(const fs::path& linuxStage, const fs::path& wineStage) {
  auto decode = [](const fs::path& path) {
    const std::string bytes = ReadAll(path);
    hostsim::DecodedImage image;
    EXPECT_EQ(hostsim::DecodeImage(hostsim::kPngFormatId,
                                   reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(),
                                   &image),
              0)
        << path;
    return image;
  };
  const hostsim::DecodedImage a = decode(linuxStage);
  const hostsim::DecodedImage b = decode(wineStage);
  StageDifference difference;
  EXPECT_EQ(a.width, b.width);
  EXPECT_EQ(a.height, b.height);
  if (a.rgba.size() != b.rgba.size() || a.rgba.empty()) {
    ADD_FAILURE() << "the stages are not of one size";
    return difference;
  }
  difference.values = a.rgba.size();
  for (size_t i = 0; i < a.rgba.size(); ++i) {
    const int by = std::abs(int{a.rgba[i]} - int{b.rgba[i]});
    if (by != 0) ++difference.differing;
    difference.largest = std::max(difference.largest, by);
  }
  return difference;
}

TEST_F(WineCompareTest, TheDrawnStageDiffersOnlyWhereJpegDecodersRound) {
  Both({kExamplePage, "--no-prefs", "--render", "{out}/stage.png"});
  const StageDifference example = CompareStages(dir / "linux/stage.png", dir / "wine/stage.png");
  std::printf("example page, with its JPEG: %zu of %zu channel values differ, by at most %d\n",
              example.differing, example.values, example.largest);
  EXPECT_LE(example.largest, 8);

  // The good PNG and GIF fixtures, interlaced, transparent and off-screen frames among them.
  std::vector<std::string> sources;
  for (const char* name : {"rgba.png", "rgb.png", "interlaced.png", "plain.gif", "interlaced.gif",
                           "transparent.gif", "frame-outside.gif"}) {
    CopyImage(fs::path(LM_FIXTURES) / "images" / name);
    sources.push_back(std::string("images/") + name);
  }
  const fs::path page = Page("lossless.html", sources);
  Both({page.string(), "--no-prefs", "--registration", "top-left", "--render", "{out}/stage.png"});
  const StageDifference lossless = CompareStages(dir / "linux/stage.png", dir / "wine/stage.png");
  EXPECT_EQ(lossless.differing, 0u) << "by at most " << lossless.largest;
}

}  // namespace
