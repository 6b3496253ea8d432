// lumora-import as scripts and checks use it: its exit codes and usage errors, what goes to
// standard output, the movie document of the example page, a second page imported into a saved
// movie, and the dialog answers it gives for the options.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/tool_run.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

using lmtest::ReadAll;
using lmtest::ToolRun;

// Runs the import tool on pages and judges it by its exit code, its two output streams and the
// files it writes. Each test works in a directory of its own, where it puts pages, images, saved
// movies and preferences. Image paths in a built page are relative to that directory, so the
// images must be copied there before the run. With --json, standard output has to be the document
// alone, because Document parses all of it; the summary is then looked for on standard error.
// Several tests chain runs by feeding a file saved by one run to the next.
class MovieCliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id as well: builds in other checkouts run the same tests at the same time.
    dir = fs::path(testing::TempDir()) /
          ("movie_cli_" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) +
           "_" + std::to_string(::getpid()));
    // Process ids are reused, so a directory left by an interrupted run could have this very name.
    // Removing one that does not exist is no error.
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  ToolRun Tool(const std::vector<std::string>& args) {
    return lmtest::RunTool(LM_TOOL_PATH, args, dir / "stderr.txt");
  }
  json Document(const ToolRun& run) {
    // The last argument turns exceptions off: text that is not JSON gives a discarded value, which
    // the next line reports together with the output.
    json doc = json::parse(run.out, nullptr, false);
    EXPECT_FALSE(doc.is_discarded()) << "stdout is not only JSON:\n" << run.out;
    return doc;
  }
  // A page of positioned layers, one per source, at left 10*i, top 5*i.
  fs::path Page(const std::string& name, const std::vector<std::string>& sources,
                const std::string& annotation = "") {
    std::string html = "<html><body>\n";
    int i = 0;
    for (const std::string& source : sources) {
      // Counted up before use, so the first layer is at left 10, top 5 and the second at left 20,
      // top 10. The annotation is repeated inside each layer, directly before its image.
      ++i;
      html += "<div style=\"position:absolute; left:" + std::to_string(10 * i) +
              "px; top:" + std::to_string(5 * i) + "px\">" + annotation + "<img src=\"" + source +
              "\"></div>\n";
    }
    html += "</body></html>\n";
    const fs::path page = dir / name;
    // The temporary stream is closed at the end of this statement, so the page is complete on disk
    // before the tool is started.
    std::ofstream(page) << html;
    return page;
  }
  void CopyExampleImage(const std::string& name) {
    fs::create_directories(dir / "images");
    fs::copy_file(fs::path(LM_EXAMPLES) / "navbar/images" / name, dir / "images" / name,
                  fs::copy_options::overwrite_existing);
  }

  fs::path dir;
};

const std::string kExamplePage = std::string(LM_EXAMPLES) + "/navbar/index.html";

TEST_F(MovieCliTest, UsageErrorsExitWithTwo) {
  const std::string page = kExamplePage;
  // Apart from the empty first case, which lacks a page, each case names the existing example
  // page, so the refusal comes from the option after it.
  const std::vector<std::vector<std::string>> kCases = {
      {},
      {page, "--color", "8"},
      {page, "--registration", "middle"},
      {page, "--readers", "png,bmp"},
      {page, "--prefs", (dir / "p").string(), "--no-prefs"},
      {page, "--movie", (dir / "missing.json").string()},
      {page, "--frame", "0"},
      {page, "--insert-at", "x"},
      {page, "--no-such-option"},
      // A selection that begins as a list must be a list of four-number ranges.
      {page, "--selection", "[[10-12]]"},
      {page, "--selection", "[[1,2,3]]"},
      {page, "--selection", "[[1,2,3,4,5]]"},
      {page, "--selection", "[1,2,3,4]"},
      {page, "--selection", "[[1,2,3,4]"},
      {page, "--selection", "[[1,2,3,x]]"},
  };
  for (const auto& args : kCases) {
    std::string shown;
    for (const auto& a : args) shown += a + " ";
    const ToolRun run = Tool(args);
    EXPECT_EQ(run.exit, 2) << shown;
    EXPECT_FALSE(run.err.empty()) << shown;
    // A script reading standard output must get nothing at all from a refused call; the
    // explanation belongs on standard error.
    EXPECT_TRUE(run.out.empty()) << shown;
    // The size is checked first because the first case has no arguments. For selections the
    // message must also quote the refused text.
    if (args.size() > 1 && args[1] == "--selection") {
      EXPECT_NE(run.err.find("--selection: \"" + args[2] + "\" is not a list of ranges of four"),
                std::string::npos)
          << run.err;
    }
  }
  // A saved movie that is no movie is refused before the module is loaded.
  std::ofstream(dir / "bad.json") << R"({"castLibs": [{"number": 1, "members": [{"number": 1}]}]})";
  // The file is well-formed JSON, so the refusal rests on its content: a member with nothing but a
  // number.
  EXPECT_EQ(Tool({page, "--movie", (dir / "bad.json").string()}).exit, 2);
}

TEST_F(MovieCliTest, CancelledDialogAnswersImportFailedAndCreatesNothing) {
  const ToolRun run = Tool({kExamplePage, "--cancel", "--json", "--no-prefs"});
  EXPECT_EQ(run.exit, 1);
  const json doc = Document(run);
  EXPECT_EQ(doc["result"], "0x80045208");
  // Cast library 1 is still listed after a cancelled dialog, only without members.
  EXPECT_EQ(doc["castLibs"][0]["members"], json::array());
  EXPECT_EQ(doc["score"]["frames"], json::array());
  // The cancelled path, too, must end with no reference outstanding.
  EXPECT_EQ(doc["ledger"]["references"], 0);
  // The summary went to standard error.
  EXPECT_NE(run.err.find("result: 0x80045208"), std::string::npos) << run.err;
}

TEST_F(MovieCliTest, TheExamplePageGivesTheExpectedMovieDocument) {
  const ToolRun run = Tool({kExamplePage, "--json", "--no-prefs"});
  ASSERT_EQ(run.exit, 0) << run.err;
  json doc = Document(run);
  // Media files are kept by absolute path; the fixture holds them below the source folder.
  const std::string source = fs::path(LM_SOURCE_DIR).lexically_normal().string();
  // Makes the document independent of where the sources are checked out. With a source folder
  // /a/b, the file /a/b/c/x.gif becomes <source>/c/x.gif. Members without a media file are passed
  // over.
  for (json& lib : doc["castLibs"]) {
    for (json& member : lib["members"]) {
      if (!member.contains("mediaFile")) continue;
      std::string file = member["mediaFile"];
      // Searching backwards from position 0 can match only at the start, so this is a prefix test.
      // It has to hold before the prefix is cut off below.
      ASSERT_EQ(file.rfind(source, 0), 0u) << file;
      member["mediaFile"] = "<source>" + file.substr(source.size());
    }
  }
  const fs::path expectedPath = fs::path(LM_FIXTURES) / "navbar_movie.json";
  // The expected file is written before it is read back, so a run with this variable set compares
  // the document with itself and says nothing about whether the change is right.
  if (std::getenv("LM_UPDATE_FIXTURES") != nullptr) {
    std::ofstream(expectedPath) << doc.dump(2) << "\n";
  }
  const json expected = json::parse(ReadAll(expectedPath), nullptr, false);
  ASSERT_FALSE(expected.is_discarded()) << expectedPath;
  // Key by key first, so a difference names where it is; rerun with LM_UPDATE_FIXTURES=1 after
  // checking that a change of the document is intended.
  for (const auto& [key, value] : expected.items()) {
    EXPECT_EQ(doc[key], value) << "document key \"" << key << "\" differs";
  }
  // The loop above visits only the expected keys; a key that is new in the document is caught
  // here.
  EXPECT_EQ(doc, expected);
}

TEST_F(MovieCliTest, SummaryNamesSkippedImagesWithTheHostsReason) {
  CopyExampleImage("nav_home.gif");
  CopyExampleImage("logo.png");
  // Starts like a GIF, then nothing a decoder can use.
  std::ofstream(dir / "images/broken.gif", std::ios::binary)
      << "GIF89a" << std::string(20, '\x7f');
  // The content decides and not the extension: a text file named .png is reported as no image at
  // all, not as a broken PNG.
  std::ofstream(dir / "images/notes.png") << "plain text, not an image\n";
  const fs::path page = Page("page.html", {"images/nav_home.gif", "images/broken.gif",
                                           "images/notes.png", "images/logo.png",
                                           "images/missing.png"});
  // The png reader is left out on purpose, so logo.png is skipped for want of a reader.
  const ToolRun run = Tool({page.string(), "--no-prefs", "--readers", "gif,jpeg"});
  // Skipped images do not make the import fail. Of five images one is created and four are
  // reported, each with a different reason.
  EXPECT_EQ(run.exit, 0) << run.err;
  EXPECT_NE(run.out.find("members created: 1\n"), std::string::npos) << run.out;
  // Only the start of the line is matched, which leaves the decoder free in how it words its own
  // reason.
  EXPECT_NE(run.out.find("\"images/broken.gif\": the gif reader"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("\"images/notes.png\": not a PNG, GIF or JPEG file"), std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("\"images/logo.png\": no png reader is installed"), std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("\"images/missing.png\": the host cannot open " +
                         (dir / "images/missing.png").string()),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("images not imported (of those the host was asked about): 4\n"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("message: Some images referenced in the HTML could not be found."),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("result: 0x00000000"), std::string::npos) << run.out;
}

TEST_F(MovieCliTest, ASecondPageGoesIntoTheSavedMovieAfterTheFirst) {
  const fs::path first = dir / "first.json";
  const fs::path second = dir / "second.json";
  ASSERT_EQ(Tool({kExamplePage, "--no-prefs", "--save", first.string()}).exit, 0);
  const json saved = json::parse(ReadAll(first));
  const size_t firstMembers = saved["castLibs"][0]["members"].size();
  // With no members from the first page, the loop that compares the old ones would pass without
  // checking anything.
  ASSERT_GT(firstMembers, 0u);

  CopyExampleImage("nav_home.gif");
  CopyExampleImage("photo.jpg");
  const fs::path page = Page("more.html", {"images/nav_home.gif", "images/photo.jpg"});
  const ToolRun run =
      Tool({page.string(), "--no-prefs", "--score", "--movie", first.string(), "--save",
            second.string(), "--json"});
  ASSERT_EQ(run.exit, 0) << run.err;
  const json doc = Document(run);
  // Both sides are parsed, so this compares the saved movie with the printed document by content
  // and not by layout.
  EXPECT_EQ(json::parse(ReadAll(second)), doc);
  const json& members = doc["castLibs"][0]["members"];
  ASSERT_EQ(members.size(), firstMembers + 2);
  // The first page's members are kept as they were; the new ones follow them.
  for (size_t i = 0; i < firstMembers; ++i) EXPECT_EQ(members[i], saved["castLibs"][0]["members"][i]);
  // The array counts from 0 and the members from 1, so index firstMembers is the first new one.
  // After 20 old members it sits at index 20 and has number 21.
  EXPECT_EQ(members[firstMembers]["number"], firstMembers + 1);
  EXPECT_EQ(members[firstMembers]["name"], "nav_home.gif");
  EXPECT_EQ(members[firstMembers + 1]["number"], firstMembers + 2);

  // In frame 1 the first page's sprites keep their channels and the new ones come after them.
  int32_t lastOld = 0;
  // Keeps the last value seen, which is the highest channel as long as the sprites are listed in
  // rising channel order.
  for (const json& s : saved["score"]["frames"][0]["sprites"]) lastOld = s["channel"];
  std::vector<int32_t> newChannels;
  for (const json& s : doc["score"]["frames"][0]["sprites"]) {
    // New sprites are known by their member: the second import's members all have numbers above
    // firstMembers.
    if (s["member"]["member"].get<int32_t>() > static_cast<int32_t>(firstMembers)) {
      newChannels.push_back(s["channel"]);
    }
  }
  // One channel per new image, directly after the old ones: with the last old channel at 7, these
  // are 8 and 9.
  EXPECT_EQ(newChannels, (std::vector<int32_t>{lastOld + 1, lastOld + 2}));
  // The summary, on standard error with --json, names only what this import placed.
  EXPECT_NE(run.err.find("score: channels " + std::to_string(lastOld + 1) + " to " +
                         std::to_string(lastOld + 2) + ", frames 1 to 15\n"
                         "behaviours attached: none\n"),
            std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("movie saved to " + second.string() + "\n"), std::string::npos)
      << run.err;
}

TEST_F(MovieCliTest, SelectionAndFrameChooseWhereTheSpritesGo) {
  CopyExampleImage("nav_home.gif");
  const fs::path page = Page("one.html", {"images/nav_home.gif"});
  ToolRun run = Tool({page.string(), "--no-prefs", "--score", "--json", "--selection",
                  "[[3, 4, 10, 20]]"});
  ASSERT_EQ(run.exit, 0) << run.err;
  json doc = Document(run);
  // The selection reads first channel 3, last channel 4, first frame 10, last frame 20. Its first
  // frame also becomes the movie's frame.
  EXPECT_EQ(doc["frame"], 10);
  const json& frames = doc["score"]["frames"];
  // The score ends with the selection's last frame. Index 8 is frame 9, just before the range and
  // empty; indexes 9 to 19 are frames 10 to 20, each holding the one sprite.
  ASSERT_EQ(frames.size(), 20u);
  EXPECT_EQ(frames[8]["sprites"], json::array());
  for (size_t f = 9; f < 20; ++f) {
    ASSERT_EQ(frames[f]["sprites"].size(), 1u) << "frame " << f + 1;
    EXPECT_EQ(frames[f]["sprites"][0]["channel"], 3);
  }

  // A selection that is no list leaves the playhead's frame and the default span of 15.
  run = Tool({page.string(), "--no-prefs", "--score", "--json", "--frame", "4", "--selection",
              "none"});
  ASSERT_EQ(run.exit, 0) << run.err;
  doc = Document(run);
  EXPECT_EQ(doc["frame"], 4);
  // Starting at frame 4, a span of 15 ends at 4 + 15 - 1 = 18. Index 3 below is frame 4, and
  // without a list the first sprite goes to channel 1.
  EXPECT_EQ(doc["score"]["frames"].size(), 18u);
  EXPECT_EQ(doc["score"]["frames"][3]["sprites"][0]["channel"], 1);
}

TEST_F(MovieCliTest, DialogOptionsReachTheImportAndPersistInThePreferenceFile) {
  CopyExampleImage("logo.png");
  const fs::path page = Page("logo.html", {"images/logo.png"});
  const fs::path prefs = dir / "prefs.json";
  ToolRun run = Tool({page.string(), "--prefs", prefs.string(), "--color", "16", "--no-score",
                  "--insert-at", "5", "--json"});
  ASSERT_EQ(run.exit, 0) << run.err;
  json doc = Document(run);
  const json& member = doc["castLibs"][0]["members"][0];
  EXPECT_EQ(member["number"], 5);
  EXPECT_EQ(member["depth"], 16);
  EXPECT_FALSE(member.contains("useAlpha"));  // alpha is taken only with "32-Bit with Alpha"
  EXPECT_EQ(doc["score"]["frames"], json::array());
  ASSERT_TRUE(doc["preferences"].contains("myData"));
  const std::string stored = doc["preferences"]["myData"];
  // Sixteen characters, read two at a time, make eight groups. Offset 0 is the first group and
  // offset 12 the seventh.
  ASSERT_EQ(stored.size(), 16u);
  EXPECT_EQ(stored.substr(0, 2), "00");   // toScore off
  EXPECT_EQ(stored.substr(12, 2), "01");  // color16
  EXPECT_TRUE(fs::exists(prefs));

  // The next run starts from the stored options: still 16-bit, still not to the score.
  run = Tool({page.string(), "--prefs", prefs.string(), "--json"});
  ASSERT_EQ(run.exit, 0) << run.err;
  doc = Document(run);
  // No option for colour or score was given this time, so 16 and the empty score can only come
  // from the preference file.
  EXPECT_EQ(doc["castLibs"][0]["members"][0]["depth"], 16);
  EXPECT_EQ(doc["score"]["frames"], json::array());

  run = Tool({page.string(), "--prefs", prefs.string(), "--color", "32", "--json",
              "--cast-lib", "2"});
  ASSERT_EQ(run.exit, 0) << run.err;
  doc = Document(run);
  // The option brings library 2 into being, so its member is found at index 1. An explicit --color
  // also wins over the stored 16, and alpha appears with it.
  ASSERT_EQ(doc["castLibs"].size(), 2u);
  EXPECT_EQ(doc["castLibs"][1]["members"][0]["useAlpha"], 1);
  EXPECT_EQ(doc["castLibs"][1]["members"][0]["depth"], 32);
}

TEST_F(MovieCliTest, HelpGivesEachOptionsFormatAndTheDefaultsTheImportUses) {
  const ToolRun help = Tool({"--help"});
  ASSERT_EQ(help.exit, 0) << help.err;
  // A flag is named once, never followed by the value it sets, which reads as its default.
  EXPECT_EQ(help.out.find("{false}"), std::string::npos) << help.out;
  EXPECT_EQ(help.out.find("{true}"), std::string::npos) << help.out;
  for (const char* format :
       {"--movie FILE", "--save FILE", "--render PNG", "--registration default|center|top-left",
        "--color 32|24|16", "--score,--no-score ", "--behaviours,--no-behaviours ", "--frame N",
        "--selection TEXT", "--insert-at N", "--cast-lib N", "--prefs FILE", "--readers LIST",
        "--dialog-report FILE", "--fail-call N", "--fail-op Interface.Operation", "--verbose",
        "[[c1,c2,f1,f2]]", "first channel c1, last channel c2, first frame f1, last frame f2",
        "[[1,7,1,5]]", "With --prefs FILE", "the store lives in memory for this one run"}) {
    EXPECT_NE(help.out.find(format), std::string::npos) << format << "\n" << help.out;
  }

  // What the help gives as each option's default is what the import does when it is not given,
  // with a store in memory and with none.
  CopyExampleImage("logo.png");
  CopyExampleImage("nav_home.gif");
  // The images and the annotation are chosen so that every option under test leaves a trace in the
  // document; without the annotation, turning behaviours off would change nothing.
  const fs::path page = Page("p.html", {"images/logo.png", "images/nav_home.gif"},
                             "<!-- norvo: rollover=1 navbutton=0 swap=0 -->");
  // The help's lines of one option: from its names to the next option.
  const auto helpOf = [&help](const std::string& names) {
    // The line break, the indent and the trailing space tie the match to the line that introduces
    // the option, not to a mention of it in another option's text.
    const size_t at = help.out.find("\n  " + names + " ");
    if (at == std::string::npos) return std::string();
    // Searching from at + 1 keeps the option from finding itself as the next one. For the last
    // option nothing is found, and the resulting huge length is cut by substr to the end of the
    // text.
    return help.out.substr(at, help.out.find("\n  -", at + 1) - at);
  };
  const struct {
    const char* names;
    const char* says;
    std::vector<std::string> explicitly;
  } kDefaults[] = {
      {"--registration", "default: as stored, else center", {"--registration", "center"}},
      {"--color", "default: as stored, else 32", {"--color", "32"}},
      {"--score,--no-score", "default: as stored, else on", {"--score"}},
      {"--behaviours,--no-behaviours", "default: as stored, else on", {"--behaviours"}},
  };
  for (const char* store : {"--no-prefs", ""}) {
    std::vector<std::string> plain = {page.string(), "--json"};
    // The empty entry adds no argument, because an empty string would reach the tool as an
    // argument of its own.
    if (*store) plain.push_back(store);
    const json byDefault = Document(Tool(plain));
    for (const auto& d : kDefaults) {
      SCOPED_TRACE(d.explicitly[0] + " " + store);
      EXPECT_NE(helpOf(d.names).find(d.says), std::string::npos) << help.out;
      std::vector<std::string> given = plain;
      given.insert(given.end(), d.explicitly.begin(), d.explicitly.end());
      // Giving a default explicitly must change nothing anywhere in the document, so the whole of
      // it is compared and not just the field the option sets.
      EXPECT_EQ(Document(Tool(given)), byDefault);
    }
    // And each default differs from the other choices, so the comparison can tell them apart.
    EXPECT_NE(Document(Tool({page.string(), "--json", "--no-prefs", "--registration", "default"})),
              byDefault);
    EXPECT_NE(Document(Tool({page.string(), "--json", "--no-prefs", "--color", "24"})), byDefault);
    EXPECT_NE(Document(Tool({page.string(), "--json", "--no-prefs", "--no-score"})), byDefault);
    EXPECT_NE(Document(Tool({page.string(), "--json", "--no-prefs", "--no-behaviours"})),
              byDefault);
  }
}

// An author reads the dialog's options first and the hooks the tests drive the import with last,
// under a heading of their own.
TEST_F(MovieCliTest, HelpGroupsTheAuthorsOptionsFirstAndTheTestHooksLast) {
  const ToolRun help = Tool({"--help"});
  ASSERT_EQ(help.exit, 0) << help.err;
  // The line breaks on both sides make this match the heading itself and not the word within a
  // sentence.
  const size_t output = help.out.find("\nOutput:\n");
  const size_t testing = help.out.find("\nFor testing the importer:\n");
  ASSERT_NE(output, std::string::npos) << help.out;
  ASSERT_NE(testing, std::string::npos) << help.out;
  ASSERT_LT(output, testing) << help.out;
  enum Group { kAuthor, kOutput, kTesting };
  const struct {
    const char* names;
    Group group;
  } kOptions[] = {
      {"--registration", kAuthor}, {"--color", kAuthor},      {"--score,--no-score", kAuthor},
      {"--behaviours,--no-behaviours", kAuthor},              {"--update,--no-update", kAuthor},
      {"--prefs", kAuthor},        {"--movie", kAuthor},      {"--insert-at", kAuthor},
      {"--check", kAuthor},        {"--save", kOutput},       {"--json", kOutput},
      {"--render", kOutput},       {"--report", kOutput},     {"--verbose", kOutput},
      {"--fail-call", kTesting},   {"--fail-op", kTesting},   {"--module", kTesting},
      {"--readers", kTesting},     {"--dialog-report", kTesting}, {"--cancel", kTesting},
  };
  for (const auto& option : kOptions) {
    SCOPED_TRACE(option.names);
    const size_t at = help.out.find("\n  " + std::string(option.names) + " ");
    // Must stop here: a name that is not found gives the largest possible position, which would
    // pass as lying after the testing heading.
    ASSERT_NE(at, std::string::npos) << help.out;
    switch (option.group) {
      case kAuthor: EXPECT_LT(at, output); break;
      case kOutput: EXPECT_GT(at, output); EXPECT_LT(at, testing); break;
      case kTesting: EXPECT_GT(at, testing); break;
    }
  }
}

TEST_F(MovieCliTest, SummarySaysWhatTheScoreGotAndWhereTheMovieWasSaved) {
  const fs::path saved = dir / "movie.json";
  ToolRun run = Tool({kExamplePage, "--no-prefs", "--save", saved.string()});
  ASSERT_EQ(run.exit, 0) << run.err;
  // The page fills seven channels, but only 2 to 6 carry a behaviour. The frame script is reported
  // apart from the five sprites and sits on the last frame of the span.
  EXPECT_NE(run.out.find("score: channels 1 to 7, frames 1 to 5\n"
                         "behaviours attached to 5 sprites:\n"
                         "  channel 2: member 20 \"LM 3 State Button\"\n"
                         "  channel 3: member 20 \"LM 3 State Button\"\n"
                         "  channel 4: member 19 \"LM Multi State Button\"\n"
                         "  channel 5: member 18 \"LM Rollover Member Change\"\n"
                         "  channel 6: member 21 \"LM Rollover Changes next Sprite Visibility\"\n"
                         "frame script of frame 5: member 17 \"LM Hold on Current Frame\"\n"
                         "score statements run through the host: 5\n"),
            std::string::npos)
      << run.out;
  // The outputs come last, each named by its absolute path.
  const std::string savedLine = "movie saved to " + saved.string() + "\n";
  // The sizes are unsigned, so with a shorter output the subtraction below would wrap around.
  ASSERT_GE(run.out.size(), savedLine.size());
  EXPECT_EQ(run.out.substr(run.out.size() - savedLine.size()), savedLine) << run.out;
  EXPECT_TRUE(fs::exists(saved));
  // Unloading is said only when asked for.
  EXPECT_EQ(run.out.find("module: unloaded"), std::string::npos) << run.out;
  run = Tool({kExamplePage, "--no-prefs", "--verbose"});
  EXPECT_NE(run.out.find("module: unloaded, DllCanUnloadNow answered 0\n"), std::string::npos)
      << run.out;
  EXPECT_EQ(run.out.find("movie saved to"), std::string::npos) << run.out;

  const struct {
    std::vector<std::string> options;
    const char* says;
    // A null entry means that the output must not mention a frame script at all, not that the
    // check is left out.
    const char* frameScript;  // the hold behaviour's line; none where nothing is annotated
  } kCases[] = {
      {{"--no-score"}, "score: Import to Score was off, no sprite placed\n", nullptr},
      {{"--score", "--no-behaviours"},
       "score: channels 1 to 7, frames 1 to 15\n"
       "behaviours attached: none (Import Rollover Behaviors as Norvo was off)\n",
       nullptr},
      {{"--selection", "[[3, 4, 10, 12]]"},
       "score: channels 3 to 9, frames 10 to 12\nbehaviours attached to 5 sprites:\n"
       "  channel 4: member 20",
       "frame script of frame 12: member 17 \"LM Hold on Current Frame\"\n"},
      {{"--cancel"}, "score: unchanged, the dialog was cancelled\n", nullptr},
  };
  // In the selection case the sprites start at the selected channel 3, and all seven are placed,
  // up to 3 + 7 - 1 = 9, although the selection ends at channel 4. The button from channel 2 of
  // the default run therefore appears on channel 4, and the frame script moves to frame 12, the
  // last one selected.
  for (const auto& c : kCases) {
    std::vector<std::string> args = {kExamplePage, "--no-prefs"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    SCOPED_TRACE(c.options[0]);
    run = Tool(args);
    EXPECT_NE(run.out.find(c.says), std::string::npos) << run.out;
    if (c.frameScript) {
      EXPECT_NE(run.out.find(c.frameScript), std::string::npos) << run.out;
    } else {
      EXPECT_EQ(run.out.find("frame script"), std::string::npos) << run.out;
    }
  }
}

}  // namespace
