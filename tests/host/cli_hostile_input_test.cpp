// lumora-import given what a hostile or careless user gives it: page paths that are no page,
// image sources that are FIFOs or endless devices, --save and --prefs targets that are not plain
// files, positions at the scanner's limit for --render, and pages that reach the import's own
// limits. Each run must end (the fixture stops it otherwise), say what is wrong and name the file,
// and leave every file it was not asked to write as it was.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/black_png.h"
#include "support/limited_run.h"
#include "support/lock_holder.h"
#include "support/page_fixture.h"
#include "support/tool_run.h"

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// A run that does not end within this many seconds is stopped, so a hang fails the test.
constexpr int kToolSeconds = 60;

class HostileInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::path(testing::TempDir()) /
          ("hostile_" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) +
           "_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  lmtest::ToolRun Tool(std::vector<std::string> args) {
    args.insert(args.begin(), {std::to_string(kToolSeconds), LM_TOOL_PATH});
    return lmtest::RunTool("timeout", args, dir / "stderr.txt");
  }
  fs::path Page(const std::string& name, const std::vector<std::string>& sources) {
    const fs::path page = dir / name;
    std::ofstream(page) << lmtest::PositionedLayersHtml(sources);
    return page;
  }

  fs::path dir;
};

const fs::path kImages = fs::path(LM_FIXTURES) / "images";

TEST_F(HostileInputTest, APagePathThatIsNoPageIsAUsageErrorThatSaysWhatItIs) {
  const fs::path fifo = dir / "page.html";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  fs::create_symlink("loop.html", dir / "loop.html");
  fs::create_directories(dir / "folder.html");
  const struct {
    std::string page;
    const char* says;
  } kCases[] = {
      {"", "empty path"},
      {(dir / "missing.html").string(), "does not exist"},
      {fifo.string(), "FIFO"},
      {(dir / "folder.html").string(), "folder"},
      {(dir / "loop.html").string(), "symbolic-link loop"},
      {(dir / (std::string(300, 'x') + ".html")).string(), "too long"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.page);
    const lmtest::ToolRun run = Tool({c.page, "--no-prefs"});
    EXPECT_EQ(run.exit, 2);
    EXPECT_THAT(run.err, HasSubstr(c.says));
    EXPECT_THAT(run.err, HasSubstr("\"" + c.page.substr(0, 60)));
    EXPECT_TRUE(run.out.empty());
  }
}

TEST_F(HostileInputTest, AMovieToImportIntoThatIsAFifoIsRefusedWithoutWaiting) {
  fs::copy_file(kImages / "rgb.png", dir / "a.png");
  const fs::path fifo = dir / "movie.json";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const lmtest::ToolRun run = Tool({Page("p.html", {"a.png"}).string(), "--no-prefs", "--movie",
                                    fifo.string()});
  EXPECT_EQ(run.exit, 2);
  EXPECT_THAT(run.err, HasSubstr("--movie: cannot open " + fifo.string() + ": it is a FIFO"));
}

TEST_F(HostileInputTest, APageOverTheDialogsLengthIsRefusedBeforeTheImport) {
  // Within the system's limits, beyond the 1023 characters the import's dialog holds.
  fs::path deep = dir;
  while (deep.string().size() < 1030) deep /= std::string(200, 'f');
  fs::create_directories(deep);
  fs::copy_file(kImages / "rgb.png", deep / "a.png");
  std::ofstream(deep / "p.html") << "<div><img src=\"a.png\"></div>";
  const lmtest::ToolRun run = Tool({(deep / "p.html").string(), "--no-prefs"});
  EXPECT_EQ(run.exit, 2);
  EXPECT_THAT(run.err, HasSubstr("more than the 1023"));
}

// The import joins the page's folder, one separator and the source; it drops a joined path that
// does not fit its 1024-byte buffer before any host call, and the host's file identification takes
// 260 bytes. Each page holds one good image beside the one at the limit, so the run succeeds and the
// module's message tells of the other.
TEST_F(HostileInputTest, ImagePathsAtTheImportsLimitsAreSaidAsFarAsTheHostKnowsThem) {
  const std::string kDropped = "images skipped before the host was asked";
  const std::string kTooLongForTheHost =
      "longer than the 259 characters the host's file identification takes";
  const struct {
    size_t joined;  // the joined path's length, without its NUL
    bool imported;
    bool listed;    // among the images the host was asked about
    bool dropped;   // said to be skipped before the host was asked
  } kCases[] = {
      {259, true, false, false},  {260, false, true, false},   {1023, false, true, false},
      {1024, false, false, true}, {1025, false, false, true},
  };
  fs::copy_file(kImages / "rgb.png", dir / "good.png");
  for (const auto& c : kCases) {
    SCOPED_TRACE("joined path of " + std::to_string(c.joined));
    // The source as folders of at most 200 characters and a leaf, so the file can exist.
    const size_t sourceLength = c.joined - dir.string().size() - 1;
    std::string source;
    while (sourceLength - source.size() > 200) source += std::string(199, 'd') + "/";
    source += std::string(sourceLength - source.size() - 4, 'i') + ".png";
    ASSERT_EQ(dir.string().size() + 1 + source.size(), c.joined);
    fs::create_directories((dir / source).parent_path());
    fs::copy_file(kImages / "rgb.png", dir / source, fs::copy_options::overwrite_existing);

    const fs::path page = Page("p" + std::to_string(c.joined) + ".html", {"good.png", source});
    const lmtest::ToolRun run = Tool({page.string(), "--no-prefs", "--no-score"});
    EXPECT_EQ(run.exit, 0) << run.err;
    EXPECT_THAT(run.out, HasSubstr(c.imported ? "members created: 2\n" : "members created: 1\n"));
    if (c.listed) {
      EXPECT_THAT(run.out, HasSubstr("images not imported (of those the host was asked about): 1\n"));
      EXPECT_THAT(run.out, HasSubstr(kTooLongForTheHost));
    } else {
      EXPECT_THAT(run.out, Not(HasSubstr("images not imported")));
    }
    if (c.dropped) {
      EXPECT_THAT(run.out, HasSubstr(kDropped + ": the import's message reports images that failed, "
                                     "and the host saw none fail (the import drops an image whose "
                                     "joined path is 1024 characters or more without a host call)"));
    } else {
      EXPECT_THAT(run.out, Not(HasSubstr(kDropped)));
    }
    EXPECT_THAT(run.out, HasSubstr(c.imported ? "message: none"
                                              : "message: Some images referenced in the HTML could "
                                                "not be found."));
  }
}

TEST_F(HostileInputTest, ImageSourcesThatAreNoFilesEndTheirAttemptAndAreNamedInTheSummary) {
  ASSERT_EQ(::mkfifo((dir / "pipe.png").c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", dir / "zero.gif");
  fs::create_directories(dir / "folder.jpg");
  fs::create_symlink("loop.png", dir / "loop.png");
  fs::copy_file(kImages / "rgb.png", dir / "good.png");
  const fs::path page =
      Page("p.html", {"good.png", "pipe.png", "zero.gif", "folder.jpg", "loop.png", "gone.png"});
  const lmtest::ToolRun run = Tool({page.string(), "--no-prefs", "--no-score"});
  ASSERT_NE(run.exit, 124) << "the import hung";
  EXPECT_THAT(run.out, HasSubstr("member 1 of castLib 1: bitmap \"good.png\""));
  EXPECT_THAT(run.out, HasSubstr("\"pipe.png\": the host cannot open " + (dir / "pipe.png").string() +
                                 ": it is a FIFO"));
  EXPECT_THAT(run.out, HasSubstr("\"zero.gif\": the host cannot open " + (dir / "zero.gif").string() +
                                 ": it is a device"));
  EXPECT_THAT(run.out, HasSubstr("\"folder.jpg\": the host cannot open " +
                                 (dir / "folder.jpg").string() + ": it is a folder"));
  EXPECT_THAT(run.out, HasSubstr("\"loop.png\": the host cannot open " + (dir / "loop.png").string() +
                                 ": it is a symbolic-link loop"));
  EXPECT_THAT(run.out, HasSubstr("\"gone.png\": the host cannot open " + (dir / "gone.png").string() +
                                 ": it does not exist"));
}

// The list shows each source as the page wrote it, whatever path the import joined from it.
TEST_F(HostileInputTest, SkippedImagesShowTheirSourceAsThePageWroteIt) {
  fs::copy_file(kImages / "rgb.png", dir / "good.png");
  const struct {
    std::string source;
    std::string opened;  // the file the host was asked for, below the page's folder
    const char* says;
  } kCases[] = {
      {"/dev/zero", "/dev/zero", "does not exist"},
      {"", "", "is a folder, not a file"},
      {"./gone.png", "./gone.png", "does not exist"},
      {"sub/../gone.png", "sub/../gone.png", "does not exist"},
      {"a//b.png", "a//b.png", "does not exist"},
      {"../gone.png", "../gone.png", "does not exist"},
  };
  std::vector<std::string> sources = {"good.png"};
  for (const auto& c : kCases) sources.push_back(c.source);
  const lmtest::ToolRun run = Tool({Page("p.html", sources).string(), "--no-prefs", "--no-score"});
  EXPECT_EQ(run.exit, 0) << run.err;
  EXPECT_THAT(run.out, HasSubstr("images not imported (of those the host was asked about): 6\n"));
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.source);
    EXPECT_THAT(run.out, HasSubstr("\n  \"" + c.source + "\": the host cannot open " +
                                   dir.string() + "/" + c.opened + ": it " + c.says + "\n"));
  }
}

// A page larger than the import reads would be read as an empty one ("No images were found"):
// it is refused before the import, with its size. The files are sparse, so they cost no space.
TEST_F(HostileInputTest, APageLargerThanTheImportReadsIsAUsageErrorBeforeTheImport) {
  const struct {
    uintmax_t bytes;
    bool refused;
  } kCases[] = {
      {(uintmax_t{1} << 31) - 9 + 1, true},  // one past the largest the import reads
      {uintmax_t{1} << 31, true},
      {(uintmax_t{5} << 30) + 3, true},
      {1 << 20, false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.bytes);
    const fs::path page = dir / "big.html";
    {
      std::ofstream(page) << lmtest::PositionedLayersHtml({"a.png"});
    }
    fs::resize_file(page, c.bytes);
    const lmtest::ToolRun run = Tool({page.string(), "--no-prefs"});
    if (c.refused) {
      EXPECT_EQ(run.exit, 2);
      EXPECT_THAT(run.err, HasSubstr("lumora-import: the page \"" + page.string() +
                                     "\" is too large: " + std::to_string(c.bytes) +
                                     " bytes, more than the 2147483639 (just under 2 GiB) the "
                                     "import reads"));
      EXPECT_TRUE(run.out.empty()) << run.out;
    } else {
      // Read, its image missing: the module's own message.
      EXPECT_THAT(run.err, Not(HasSubstr("too large")));
      EXPECT_THAT(run.out, HasSubstr("message: Some images referenced in the HTML could not be found."));
    }
  }
}

TEST_F(HostileInputTest, SaveReplacesOnlyARegularFileAndFollowsALinkToIt) {
  fs::copy_file(kImages / "rgb.png", dir / "a.png");
  const fs::path page = Page("p.html", {"a.png"});
  const fs::path fifo = dir / "movie.fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  fs::create_directories(dir / "movie.folder");
  fs::create_symlink("/dev/null", dir / "movie.device");
  // Every file the tool writes goes the same way: the movie, the stage picture, the dialog report.
  for (const char* option : {"--save", "--render", "--dialog-report"}) {
    for (const fs::path& special : {fifo, dir / "movie.folder", dir / "movie.device"}) {
      SCOPED_TRACE(std::string(option) + " " + special.string());
      const lmtest::ToolRun run = Tool({page.string(), "--no-prefs", option, special.string()});
      EXPECT_EQ(run.exit, 1);
      EXPECT_THAT(run.err, HasSubstr(std::string(option) + ": " + special.string()));
      EXPECT_THAT(run.err, HasSubstr("left alone"));
    }
  }
  EXPECT_TRUE(fs::is_fifo(fifo));
  EXPECT_TRUE(fs::is_directory(dir / "movie.folder"));
  EXPECT_TRUE(fs::is_character_file("/dev/null"));

  std::ofstream(dir / "real.json") << "old";
  fs::create_symlink("real.json", dir / "movie.json");
  const lmtest::ToolRun run = Tool({page.string(), "--no-prefs", "--save", (dir / "movie.json").string()});
  ASSERT_EQ(run.exit, 0) << run.err;
  EXPECT_TRUE(fs::is_symlink(dir / "movie.json"));
  const nlohmann::json saved = nlohmann::json::parse(lmtest::ReadAll(dir / "real.json"));
  EXPECT_EQ(saved["castLibs"][0]["members"][0]["name"], "a.png");
  for (const auto& entry : fs::directory_iterator(dir)) {
    EXPECT_THAT(entry.path().filename().string(), Not(HasSubstr(".tmp")));
    EXPECT_THAT(entry.path().filename().string(), Not(HasSubstr(".real.json.")));
  }
}

TEST_F(HostileInputTest, APreferenceFileItCannotParseIsKeptAndTheUserIsTold) {
  fs::copy_file(kImages / "rgb.png", dir / "a.png");
  const fs::path page = Page("p.html", {"a.png"});
  const fs::path prefs = dir / "prefs.json";
  std::ofstream(prefs) << "[\"another program's file\"";
  const lmtest::ToolRun run = Tool({page.string(), "--prefs", prefs.string()});
  // The options could not be stored: the run failed, as --help says.
  EXPECT_EQ(run.exit, 1) << run.err;
  EXPECT_THAT(run.err, HasSubstr("--prefs: not a preference file: " + prefs.string()));
  EXPECT_THAT(run.err, HasSubstr("not overwritten"));
  EXPECT_EQ(lmtest::ReadAll(prefs), "[\"another program's file\"");
}

// A preference lock another process holds: the run says after a while that it waits and for
// which file, gives up at the limit (shortened here from 10 s), exits 1 and writes nothing of the
// movie; the preference file is as it was.
TEST_F(HostileInputTest, APreferenceLockHeldElsewhereEndsTheRunWithNothingOfTheMovieWritten) {
  fs::copy_file(kImages / "rgb.png", dir / "a.png");
  const fs::path page = Page("p.html", {"a.png"});
  const fs::path prefs = dir / "prefs.json";
  std::ofstream(prefs) << R"({"earlier": {"type": 1, "bytes": "01"}})";
  const std::string before = lmtest::ReadAll(prefs);
  const fs::path lock = dir / "prefs.json.lock";
  lmtest::LockHolder holder(lock);
  ASSERT_TRUE(holder.holding());
  const fs::path movie = dir / "movie.json";
  const fs::path report = dir / "report.html";
  const fs::path dialog = dir / "dialog.json";
  const lmtest::ToolRun run = lmtest::RunTool(
      "env",
      {"LM_PREFS_LOCK_WAIT_MS=400", "timeout", std::to_string(kToolSeconds), LM_TOOL_PATH,
       page.string(), "--prefs", prefs.string(), "--save", movie.string(), "--report",
       report.string(), "--dialog-report", dialog.string(), "--json"},
      dir / "stderr.txt");
  EXPECT_EQ(run.exit, 1) << run.err;
  EXPECT_THAT(run.err, HasSubstr("waiting for the lock " + lock.string()));
  EXPECT_THAT(run.err, HasSubstr("--prefs: gave up waiting for the lock " + lock.string()));
  EXPECT_THAT(run.err, HasSubstr("the movie's outputs are not written"));
  EXPECT_EQ(run.out, "") << "no movie document on standard output";
  EXPECT_FALSE(fs::exists(movie));
  EXPECT_FALSE(fs::exists(report));
  EXPECT_TRUE(fs::exists(dialog)) << "what the dialog showed is no output of the movie";
  EXPECT_EQ(lmtest::ReadAll(prefs), before);
}

TEST_F(HostileInputTest, RenderingSpritesAtTheScannersLimitDoesNotWrap) {
  fs::copy_file(kImages / "rgb.png", dir / "a.png");
  std::ofstream(dir / "p.html")
      << "<div style=\"position:absolute; left:2147483647px; top:2147483647px\">"
         "<img src=\"a.png\"></div>\n"
         "<div style=\"position:absolute; left:0px; top:0px\"><img src=\"a.png\"></div>\n";
  for (const char* registration : {"default", "center", "top-left"}) {
    SCOPED_TRACE(registration);
    const lmtest::ToolRun run = Tool({(dir / "p.html").string(), "--no-prefs", "--registration",
                                      registration, "--render", (dir / "out.png").string()});
    EXPECT_EQ(run.exit, 1) << run.err;
    EXPECT_THAT(run.err, HasSubstr("--render: the frame's sprites reach beyond an 8192-pixel stage"));
  }
}

// The import takes 98 layers and reads no further; the host cannot tell a page of exactly 98
// images from a longer one, so the summary says what is known and no more.
TEST_F(HostileInputTest, TheSummaryAtTheLayerLimitSaysOnlyWhatIsKnown) {
  fs::copy_file(kImages / "rgb.png", dir / "a.png");
  const std::string kAtTheLimit =
      "98 image layers taken, the most the import takes from one page: it reads no further, so "
      "whether the page holds more is not known\n";
  const struct {
    size_t layers;
    size_t members;
    bool atTheLimit;
  } kCases[] = {{97, 97, false}, {98, 98, true}, {99, 98, true}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::to_string(c.layers) + " layers");
    const fs::path page =
        Page("p" + std::to_string(c.layers) + ".html", std::vector<std::string>(c.layers, "a.png"));
    const lmtest::ToolRun run = Tool({page.string(), "--no-prefs", "--no-score"});
    EXPECT_EQ(run.exit, 0) << run.err;
    EXPECT_THAT(run.out, HasSubstr("members created: " + std::to_string(c.members) + "\n"));
    EXPECT_EQ(run.out.find(kAtTheLimit) != std::string::npos, c.atTheLimit) << run.out;
    EXPECT_THAT(run.out, Not(HasSubstr("not read further")));
    EXPECT_THAT(run.out, Not(HasSubstr("images not imported")));
    EXPECT_THAT(run.out, HasSubstr("message: none"));
  }
}

// Layers of millions of pixels reaching beyond the stage: the render is refused before any layer
// is decoded for it, so the run stays within a little more than the import's own memory (holding
// every layer decoded took 16 MB each).
TEST_F(HostileInputTest, RenderingLayersBeyondTheStageDecodesNoneOfThem) {
  lmtest::WriteBlackPng(dir / "wide.png", 2000, 2000);
  std::ofstream page(dir / "p.html");
  for (int i = 0; i < 8; ++i) {
    page << "<div style=\"position:absolute; left:" << i * 1000
         << "px; top:0px\"><img src=\"wide.png\"></div>\n";
  }
  page.close();
  const lmtest::ToolRun run =
      lmtest::RunToolWithin(kToolSeconds, 150, LM_TOOL_PATH,
                            {(dir / "p.html").string(), "--no-prefs", "--render",
                             (dir / "out.png").string()},
                            dir / "stderr.txt");
  EXPECT_EQ(run.exit, 1) << run.err;
  EXPECT_THAT(run.err, HasSubstr("--render: the frame's sprites reach beyond an 8192-pixel stage"));
  EXPECT_FALSE(fs::exists(dir / "out.png"));
}

TEST_F(HostileInputTest, TheSummarySaysWhatTheScoreCouldNotPlace) {
  fs::copy_file(kImages / "rgb.png", dir / "a.png");
  const lmtest::ToolRun fewer = Tool({Page("fewer.html", {"a.png", "a.png"}).string(), "--no-prefs"});
  EXPECT_THAT(fewer.out, Not(HasSubstr("not placed")));

  const fs::path page = Page("p.html", {"a.png", "a.png", "a.png"});
  const lmtest::ToolRun channels = Tool({page.string(), "--no-prefs", "--selection", "[[999, 1000, 1, 2]]"});
  EXPECT_THAT(channels.out, HasSubstr("sprites not placed: the score has no channel"));
  EXPECT_THAT(channels.out, HasSubstr("(its last channel is 1000)"));
  const lmtest::ToolRun frames = Tool({page.string(), "--no-prefs", "--frame", "32000"});
  EXPECT_THAT(frames.out, HasSubstr("sprites not placed: the score refused to store frame"));
  EXPECT_THAT(frames.out, HasSubstr("(its last frame is 32000)"));
}

TEST_F(HostileInputTest, AnEmptyPageNameOrAnyEscapingErrorNeverAbortsTheTool) {
  const lmtest::ToolRun run = Tool({""});
  EXPECT_EQ(run.exit, 2);
  EXPECT_THAT(run.err, HasSubstr("lumora-import: the page \"\" is an empty path"));
  EXPECT_THAT(run.err, Not(HasSubstr("terminate")));
}

}  // namespace
