// lumora-play as scripts use it: exit codes for usage errors and unreadable movies, the one JSON
// document of --json, the stages of --render-each, and a realistic session over the sample page
// of examples/ with the member and visibility of every sprite after each step.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <algorithm>
#include <fstream>
#include <numeric>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/tool_run.h"
#include "support/black_png.h"
#include "support/limited_run.h"

namespace fs = std::filesystem;
using nlohmann::json;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

namespace {

const std::string kExamplePage = std::string(LM_EXAMPLES) + "/navbar/index.html";

class PlayCliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir =
        fs::path(testing::TempDir()) /
        ("play_cli_" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) +
         "_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  lmtest::ToolRun Play(const std::vector<std::string>& args) {
    return lmtest::RunTool(LM_PLAY_TOOL_PATH, args, dir / "stderr.txt");
  }
  // The sample page imported and saved, as an author would before playing it.
  std::string SavedExample(const std::string& page = kExamplePage) {
    const std::string saved = (dir / "movie.json").string();
    lmtest::ToolRun run =
        lmtest::RunTool(LM_TOOL_PATH, {page, "--no-prefs", "--save", saved}, dir / "import.txt");
    EXPECT_EQ(run.exit, 0) << run.err;
    return saved;
  }
  lmtest::ToolRun PlayWithin(int seconds, int megabytes, const std::vector<std::string>& args) {
    return lmtest::RunToolWithin(seconds, megabytes, LM_PLAY_TOOL_PATH, args, dir / "stderr.txt");
  }
  // A movie of one frame whose sprites show the members given, each at `loc`.
  std::string Movie(const json& members, const std::vector<int>& shown, json loc) {
    json sprites = json::array();
    for (size_t i = 0; i < shown.size(); ++i) {
      sprites.push_back({{"channel", i + 1}, {"member", {{"castLib", 1}, {"member", shown[i]}}},
                         {"loc", loc}});
    }
    const json doc = {{"frame", 1},
                      {"castLibs", {{{"number", 1}, {"members", members}}}},
                      {"score", {{"frames", {{{"frame", 1}, {"sprites", sprites}}}}}}};
    const std::string path = (dir / "drawn.json").string();
    std::ofstream(path) << doc.dump();
    return path;
  }
  json Document(const lmtest::ToolRun& run) {
    json doc = json::parse(run.out, nullptr, false);
    EXPECT_FALSE(doc.is_discarded()) << "stdout is not only JSON:\n" << run.out;
    return doc;
  }

  fs::path dir;
};

// The help says what each value is: a folder, a saved movie, positions and the exit statuses.
TEST_F(PlayCliTest, HelpSaysWhatEachValueIsAndTheExitStatuses) {
  const lmtest::ToolRun help = Play({"--help"});
  ASSERT_EQ(help.exit, 0) << help.err;
  for (const char* said :
       {"MOVIE FILE", "lumora-import --save FILE wrote", "--render-each FOLDER", "a folder",
        "FOLDER/step-NNN.png", "stage pixels, counted from the stage's top left corner",
        "Exit status: 0 after a run", "movie that cannot be read", "2 for a usage error"}) {
    EXPECT_NE(help.out.find(said), std::string::npos) << said << "\n" << help.out;
  }
  EXPECT_EQ(help.out.find(" TEXT"), std::string::npos) << "a value named by its type\n" << help.out;
}

TEST_F(PlayCliTest, UsageErrorsAndUnreadableMoviesHaveTheirExitCodes) {
  const std::string movie = SavedExample();
  fs::create_directories(dir / "folder");
  std::ofstream(dir / "text.json") << "not json";
  std::ofstream(dir / "other.json") << R"({"castLibs": 3})";
  std::ofstream(dir / "file") << "x";
  static const struct {
    std::vector<std::string> args;
    int exit;
    const char* err;  // a part of standard error
  } kCases[] = {
      {{}, 2, "is required"},
      {{"MOVIE", "--events", "jump"}, 2, "not an event"},
      {{"MOVIE", "--events", "move 1"}, 2, "X,Y"},
      {{"MOVIE", "--events", "move a,b"}, 2, "X,Y"},
      {{"MOVIE", "--frame", "0"}, 2, "--frame"},
      {{"MOVIE", "--frame", "x"}, 2, "--frame"},
      {{"MOVIE", "--speed", "2"}, 2, "--speed"},
      {{"MOVIE", "--render-each", "FILE"}, 2, "not a folder"},
      {{"NOWHERE"}, 1, "NOWHERE"},
      {{"FOLDER"}, 1, "FOLDER"},
      {{"TEXT"}, 1, "TEXT"},
      {{"OTHER"}, 1, "OTHER"},
  };
  auto substitute = [&](std::string text) {
    const std::pair<const char*, std::string> names[] = {
        {"MOVIE", movie},
        {"NOWHERE", (dir / "missing.json").string()},
        {"FOLDER", (dir / "folder").string()},
        {"TEXT", (dir / "text.json").string()},
        {"OTHER", (dir / "other.json").string()},
        {"FILE", (dir / "file").string()},
    };
    for (const auto& [name, value] : names) {
      for (size_t at = text.find(name); at != std::string::npos;
           at = text.find(name, at + value.size())) {
        text.replace(at, std::string(name).size(), value);
      }
    }
    return text;
  };
  for (const auto& c : kCases) {
    std::vector<std::string> args;
    for (const std::string& a : c.args) args.push_back(substitute(a));
    const lmtest::ToolRun run = Play(args);
    const std::string err = substitute(c.err);
    EXPECT_EQ(run.exit, c.exit) << ::testing::PrintToString(args) << "\n" << run.err;
    EXPECT_NE(run.err.find(err), std::string::npos) << ::testing::PrintToString(args) << "\n"
                                                    << run.err;
    EXPECT_TRUE(run.out.empty()) << run.out;
  }
  // A FIFO would make a plain open wait for ever; it is refused like a folder.
  const fs::path fifo = dir / "fifo.json";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(Play({fifo.string()}).exit, 1);
}

// Whatever a library throws on a hostile movie (here a script error quoting half a letter, which
// the JSON writer may refuse) ends the run with a message and a status, never in an abort.
TEST_F(PlayCliTest, NothingAMovieMakesThrowAbortsTheRun) {
  std::ofstream(dir / "letter.json") << R"({"frame": 1, "castLibs": [{"number": 1, "members": [
      {"number": 1, "type": "script", "scriptType": "score",
       "scriptText": "on exitFrame me\r  x = \u00e9\rend\r"}]}],
      "score": {"frames": [{"frame": 1, "script": {"castLib": 1, "member": 1}}]}})";
  for (const bool json : {false, true}) {
    SCOPED_TRACE(json ? "--json" : "lines");
    std::vector<std::string> args{(dir / "letter.json").string()};
    if (json) args.push_back("--json");
    const lmtest::ToolRun run = Play(args);
    EXPECT_THAT(run.err, Not(HasSubstr("terminate")));
    if (run.exit == 0) {
      if (json) Document(run);
      EXPECT_THAT(run.out, HasSubstr("syntax error"));
    } else {
      EXPECT_EQ(run.exit, 1) << run.err;
      EXPECT_THAT(run.err, StartsWith("lumora-play: "));
    }
  }
}

TEST_F(PlayCliTest, JsonHoldsOneDocumentWithAStepPerEvent) {
  const lmtest::ToolRun run = Play(
      {SavedExample(), "--json", "--frame", "2", "--events", " move 280,40 ;DOWN; up ;frame "});
  ASSERT_EQ(run.exit, 0) << run.err;
  const json doc = Document(run);
  ASSERT_EQ(doc["steps"].size(), 5u);
  EXPECT_EQ(doc["errors"], json::array());
  const json& start = doc["steps"][0];
  EXPECT_EQ(start["event"], "start");
  EXPECT_EQ(start["frame"], 2);
  EXPECT_EQ(start["rollover"], 0);
  EXPECT_EQ(start["mouse"], "up");
  EXPECT_EQ(start["sprites"][1], json::parse(R"({"channel": 2, "member": {"castLib": 1,
      "member": 2}, "visible": true})"));
  EXPECT_EQ(doc["steps"][2]["mouse"], "down");
  const json& up = doc["steps"][3];
  EXPECT_EQ(up["do"][0], json::parse(R"({"channel": 2,
      "statement": "sendAllSprites #Toggle_On, the currentSpriteNum"})"));
  EXPECT_EQ(up["messages"], json::parse(R"(["Toggle_On", "Toggle_Off", "Toggle_Off"])"));

  // Without --json, one short line per step, a sendAllSprites that no behaviour answered said
  // as what it is.
  const lmtest::ToolRun lines = Play({SavedExample(), "--events", "frame"});
  EXPECT_EQ(lines.exit, 0);
  EXPECT_EQ(std::count(lines.out.begin(), lines.out.end(), '\n'), 2) << lines.out;
  const lmtest::ToolRun pressed =
      Play({SavedExample(), "--frame", "2", "--events", "move 280,40; down; up"});
  EXPECT_THAT(pressed.out, HasSubstr("; no behaviour answered sendAllSprites #Toggle_On;"));
  EXPECT_THAT(pressed.out, Not(HasSubstr("unanswered")));
}

TEST_F(PlayCliTest, RenderEachDrawsEveryStepAndAGoneMediaFileAsAnEmptyRectangle) {
  // A copy of the page whose images can be taken away after the import.
  fs::copy(fs::path(LM_EXAMPLES) / "navbar", dir / "page", fs::copy_options::recursive);
  const std::string movie = SavedExample((dir / "page" / "index.html").string());
  fs::remove(dir / "page" / "images" / "logo.png");
  // An image turned into a FIFO since the import would hold a plain open for ever.
  fs::remove(dir / "page" / "images" / "photo.jpg");
  ASSERT_EQ(mkfifo((dir / "page" / "images" / "photo.jpg").c_str(), 0600), 0);
  const lmtest::ToolRun run =
      Play({movie, "--events", "move 280,40; down", "--render-each", (dir / "stages").string()});
  EXPECT_EQ(run.exit, 0) << run.err;
  for (const char* name : {"step-000.png", "step-001.png", "step-002.png"}) {
    EXPECT_TRUE(fs::is_regular_file(dir / "stages" / name)) << name;
  }
  const std::string stages = (dir / "stages").string();
  EXPECT_THAT(run.out, EndsWith("\nstages drawn: 3 pictures, " + stages + "/step-000.png to " +
                                stages + "/step-002.png\n"));
  EXPECT_NE(run.err.find("logo.png does not exist"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("photo.jpg is a FIFO"), std::string::npos) << run.err;
  // The stage changes with the button's image.
  EXPECT_NE(lmtest::ReadAll(dir / "stages" / "step-000.png"),
            lmtest::ReadAll(dir / "stages" / "step-001.png"));
}

// A movie saved under Wine names its media files by drive Z:, the root of the file system there:
// read the same way here, they are drawn as from the Linux paths. With --json the line that says
// where the pictures went is on standard error, so standard output stays one document.
TEST_F(PlayCliTest, RenderEachReadsMediaFilesNamedByDriveZ) {
  const std::string movie = SavedExample();
  json doc = json::parse(lmtest::ReadAll(movie));
  for (json& member : doc["castLibs"][0]["members"]) {
    if (!member.contains("mediaFile")) continue;
    std::string file = "Z:" + member["mediaFile"].get<std::string>();
    std::replace(file.begin(), file.end(), '/', '\\');
    member["mediaFile"] = file;
  }
  std::ofstream(dir / "drive.json") << doc.dump();
  const lmtest::ToolRun plain = Play({movie, "--render-each", (dir / "plain").string()});
  const lmtest::ToolRun drive = Play({(dir / "drive.json").string(), "--json", "--render-each",
                                      (dir / "drive").string()});
  ASSERT_EQ(plain.exit, 0) << plain.err;
  ASSERT_EQ(drive.exit, 0) << drive.err;
  Document(drive);
  EXPECT_FALSE(lmtest::ReadAll(dir / "plain" / "step-000.png").empty());
  EXPECT_EQ(drive.err, "stage drawn: " + (dir / "drive" / "step-000.png").string() + "\n");
  EXPECT_TRUE(lmtest::ReadAll(dir / "drive" / "step-000.png") ==
              lmtest::ReadAll(dir / "plain" / "step-000.png"));
}

// The render folder may be shared and its names are predictable: a link planted there as one of
// the pictures is replaced itself, and nothing is written through it into another folder; a
// picture that cannot be written (a folder in its place) fails the run with 1, the others drawn.
TEST_F(PlayCliTest, RenderEachReplacesPlantedLinksAndFailsWithOneOnAPictureNotWritten) {
  const std::string movie = SavedExample();
  const fs::path stages = dir / "stages";
  const fs::path elsewhere = dir / "elsewhere";
  fs::create_directories(stages);
  fs::create_directories(elsewhere);
  std::ofstream(elsewhere / "passwd") << "root:x:0:0";
  fs::create_symlink(elsewhere / "passwd", stages / "step-000.png");     // to a file
  fs::create_symlink(elsewhere / "later.png", stages / "step-001.png");  // to where nothing is
  fs::create_symlink("step-001.png", stages / "step-002.png");           // to another link
  fs::create_symlink(elsewhere, stages / "step-003.png");                // to a folder
  const lmtest::ToolRun run =
      Play({movie, "--events", "move 280,40; down; up", "--render-each", stages.string()});
  EXPECT_EQ(run.exit, 0) << run.err;
  EXPECT_TRUE(lmtest::ReadAll(elsewhere / "passwd") == "root:x:0:0") << "the link's target written";
  EXPECT_FALSE(fs::exists(elsewhere / "later.png"));
  for (const char* name : {"step-000.png", "step-001.png", "step-002.png", "step-003.png"}) {
    EXPECT_FALSE(fs::is_symlink(stages / name)) << name;
    EXPECT_EQ(lmtest::ReadAll(stages / name).substr(1, 3), "PNG") << name;
  }
  for (const auto& entry : fs::directory_iterator(elsewhere)) {
    EXPECT_EQ(entry.path().filename(), "passwd") << "nothing written into another folder";
  }

  fs::remove(stages / "step-001.png");
  fs::create_directories(stages / "step-001.png");
  const lmtest::ToolRun failed =
      Play({movie, "--events", "move 280,40; down", "--render-each", stages.string()});
  EXPECT_EQ(failed.exit, 1) << failed.err;
  EXPECT_THAT(failed.out, HasSubstr("stages drawn: 2 of 3 pictures, " + (stages / "step-000.png").string() +
                                    " to " + (stages / "step-002.png").string() +
                                    "; the others could not be written"));
  EXPECT_THAT(failed.err, HasSubstr((stages / "step-001.png").string() + " is a folder"));
  EXPECT_TRUE(fs::is_directory(stages / "step-001.png"));
  EXPECT_EQ(lmtest::ReadAll(stages / "step-002.png").substr(1, 3), "PNG");
}

// What a drawing costs follows the stage: outlines of members declared as large as the document
// allows, whose far edges alone fall on the stage, are drawn in a moment (walking every position
// of them took seconds each).
TEST_F(PlayCliTest, RenderEachDrawsOutlinesDeclaredHugeInAMoment) {
  json huge = json::array();
  for (int n = 1; n <= 40; ++n) {
    huge.push_back({{"number", n}, {"type", "bitmap"}, {"format", "png"},
                    {"width", 2147483647}, {"height", 2147483647},
                    {"regPoint", {{"h", 2147483647}, {"v", 2147483647}}}});
  }
  std::vector<int> all(40);
  std::iota(all.begin(), all.end(), 1);
  const std::string outlines = Movie(huge, all, {{"h", 100}, {"v", 50}});
  const lmtest::ToolRun drawn =
      PlayWithin(30, 1024, {outlines, "--events", "frame", "--render-each", (dir / "a").string()});
  ASSERT_EQ(drawn.exit, 0) << drawn.err;
  EXPECT_TRUE(fs::is_regular_file(dir / "a" / "step-001.png"));
}

// A large image that many members name is decoded once for the whole run and shared (decoded per
// member and copied per sprite, it took 64 MB a sprite).
TEST_F(PlayCliTest, RenderEachDecodesAMediaFileOncePerRun) {
  // 4000 by 4000 pixels, 64 MB decoded, from a file of a few kilobytes.
  const int side = 4000;
  lmtest::WriteBlackPng(dir / "wide.png", side, side);
  json wide = json::array();
  for (int n = 1; n <= 6; ++n) {
    wide.push_back({{"number", n}, {"type", "bitmap"}, {"format", "png"}, {"width", side},
                    {"height", side}, {"mediaFile", (dir / "wide.png").string()},
                    {"regPoint", {{"h", side - 100}, {"v", side - 100}}}});
  }
  const std::string shared = Movie(wide, {1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6}, {{"h", 0}, {"v", 0}});
  const lmtest::ToolRun once =
      PlayWithin(60, 400, {shared, "--events", "frame", "--render-each", (dir / "b").string()});
  ASSERT_EQ(once.exit, 0) << once.err;
  EXPECT_EQ(once.err, "");
  EXPECT_TRUE(fs::is_regular_file(dir / "b" / "step-001.png"));
}

// The sample page: Home and About are three-state buttons, News a multi-state button with its
// three state layers (over, down and ON, ON with the pointer over it), Contact a rollover, the
// photo shows the caption while the pointer is over it.
TEST_F(PlayCliTest, SamplePageSessionOverEveryButton) {
  static const struct {
    const char* event;
    int rollover;
    const char* members;  // channels 1-7: logo, Home, About, News, Contact, photo, caption
    bool caption;         // channel 7 visible
  } kSession[] = {
      {"start", 0, "1 2 5 8 12 14 15", false},
      {"move 280,40", 2, "1 3 5 8 12 14 15", false},  // over Home
      {"down", 2, "1 4 5 8 12 14 15", false},         // Home pressed
      {"up", 2, "1 4 5 8 12 14 15", false},           // Home ON
      {"move 400,40", 3, "1 4 6 8 12 14 15", false},  // over About
      {"down", 3, "1 4 7 8 12 14 15", false},
      {"up", 3, "1 2 7 8 12 14 15", false},           // About ON, Home OFF
      {"move 520,40", 4, "1 2 7 9 12 14 15", false},  // over News
      {"down", 4, "1 2 7 10 12 14 15", false},        // News pressed
      {"up", 4, "1 2 5 10 12 14 15", false},          // News ON; About OFF
      {"move 650,40", 5, "1 2 5 10 13 14 15", false},  // over Contact
      {"move 100,150", 6, "1 2 5 10 12 14 15", true},  // over the photo: the caption shows
      {"move 100,235", 7, "1 2 5 10 12 14 15", true},  // over the caption, still over the photo
      {"move 520,40", 4, "1 2 5 11 12 14 15", false},  // over News while it is ON
      {"move 280,40", 2, "1 3 5 10 12 14 15", false},
      {"down", 2, "1 4 5 10 12 14 15", false},
      {"up", 2, "1 4 5 8 12 14 15", false},  // Home ON switches News OFF
      {"move 10,470", 0, "1 4 5 8 12 14 15", false},
  };
  std::string events;
  for (size_t i = 1; i < std::size(kSession); ++i)
    events += std::string(i > 1 ? "; " : "") + kSession[i].event;
  const lmtest::ToolRun run = Play({SavedExample(), "--json", "--events", events});
  ASSERT_EQ(run.exit, 0) << run.err;
  const json doc = Document(run);
  EXPECT_EQ(doc["errors"], json::array());
  ASSERT_EQ(doc["steps"].size(), std::size(kSession));
  for (size_t i = 0; i < std::size(kSession); ++i) {
    const json& step = doc["steps"][i];
    std::string members;
    for (const json& sprite : step["sprites"]) {
      members +=
          (members.empty() ? "" : " ") + std::to_string(sprite["member"]["member"].get<int>());
      if (sprite["channel"] != 7) {
        EXPECT_TRUE(sprite["visible"].get<bool>()) << i;
      }
    }
    EXPECT_EQ(step["event"], kSession[i].event);
    EXPECT_EQ(members, kSession[i].members) << "step " << i << " " << kSession[i].event;
    EXPECT_EQ(step["rollover"], kSession[i].rollover) << "step " << i;
    EXPECT_EQ(step["sprites"][6]["visible"], kSession[i].caption) << "step " << i;
  }
  EXPECT_EQ(doc["steps"].back()["frame"], 5) << "held on the span's last frame";
}

}  // namespace
