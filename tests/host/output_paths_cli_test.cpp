// lumora-import never writes an output over what it reads or over another output: before anything
// is written, an output naming the same file as the page, --movie, --prefs or another output is a
// usage error naming both, found by device and inode where the files exist (a link, a second
// spelling) and by the resolved path where they do not. --movie M --save M stays allowed. And the
// paths it was given are taken from the folder it was started in.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "support/page_fixture.h"
#include "support/tool_run.h"

namespace fs = std::filesystem;
using ::testing::HasSubstr;

namespace {

class OutputPathsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::path(testing::TempDir()) /
          ("output_paths_" +
           std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
           std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "sub");
    fs::copy_file(lmtest::ImageFixture("rgb.png"), dir / "a.png");
    page = dir / "page.html";
    std::ofstream(page) << lmtest::PositionedLayersHtml({"a.png"});
    movie = dir / "movie.json";
    ASSERT_EQ(Tool({page.string(), "--no-prefs", "--save", movie.string()}).exit, 0);
  }
  void TearDown() override { fs::remove_all(dir); }

  lmtest::ToolRun Tool(const std::vector<std::string>& args) {
    return lmtest::RunTool(LM_TOOL_PATH, args, dir / "stderr.txt");
  }
  // Every regular file below the folder, with its bytes, and the links as what they point to.
  std::map<std::string, std::string> Files() {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
      if (entry.path().filename() == "stderr.txt") continue;
      if (entry.is_symlink()) {
        files[entry.path().string()] = "-> " + fs::read_symlink(entry.path()).string();
      } else if (entry.is_regular_file()) {
        files[entry.path().string()] = lmtest::ReadAll(entry.path());
      }
    }
    return files;
  }

  fs::path dir, page, movie;
};

TEST_F(OutputPathsTest, AnOutputOverAnInputOrAnotherOutputIsRefusedBeforeAnythingIsWritten) {
  fs::create_symlink("page.html", dir / "link-to-page.html");
  fs::create_hard_link(movie, dir / "hard-link-to-movie.json");
  const std::string p = page.string();
  const std::string m = movie.string();
  const std::string fresh = (dir / "new.json").string();
  const std::string sameFresh = (dir / "sub" / ".." / "new.json").string();
  const struct {
    const char* what;
    std::vector<std::string> args;
    const char* first;  // the two named in the message, in its order
    std::string firstPath;
    const char* second;
    std::string secondPath;
  } kCases[] = {
      {"the checked page as its report", {"--check", p, "--report", p}, "--report", p, "the page", p},
      {"the page through a link", {p, "--no-prefs", "--save", (dir / "link-to-page.html").string()},
       "--save", (dir / "link-to-page.html").string(), "the page", p},
      {"the movie and the report", {p, "--no-prefs", "--save", fresh, "--report", fresh},
       "--save", fresh, "--report", fresh},
      {"one file not yet made, spelt twice", {p, "--no-prefs", "--render", fresh,
       "--dialog-report", sameFresh}, "--render", fresh, "--dialog-report", sameFresh},
      {"the report over the loaded movie", {p, "--no-prefs", "--movie", m, "--report", m},
       "--report", m, "--movie", m},
      {"the saved movie and the dialog's report through a hard link",
       {p, "--no-prefs", "--save", m, "--dialog-report", (dir / "hard-link-to-movie.json").string()},
       "--save", m, "--dialog-report", (dir / "hard-link-to-movie.json").string()},
      {"the preference store over the movie", {p, "--movie", m, "--prefs", m}, "--prefs", m,
       "--movie", m},
      {"the preference store over the page", {p, "--prefs", p}, "--prefs", p, "the page", p},
      {"the preference store as the saved movie", {p, "--prefs", fresh, "--save", fresh}, "--save",
       fresh, "--prefs", fresh},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    const auto before = Files();
    const lmtest::ToolRun run = Tool(c.args);
    EXPECT_EQ(run.exit, 2) << run.err;
    EXPECT_THAT(run.err, HasSubstr(std::string(c.first) + " \"" + c.firstPath + "\""));
    EXPECT_THAT(run.err, HasSubstr(std::string(c.second) + " \"" + c.secondPath + "\""));
    EXPECT_EQ(Files(), before) << "nothing written, nothing replaced";
  }
}

TEST_F(OutputPathsTest, TheMovieSavedWhereItWasLoadedFromIsTheUpdatesWay) {
  const std::string before = lmtest::ReadAll(movie);
  const lmtest::ToolRun run =
      Tool({page.string(), "--no-prefs", "--movie", movie.string(), "--save", movie.string()});
  EXPECT_EQ(run.exit, 0) << run.err;
  EXPECT_NE(lmtest::ReadAll(movie), before) << "the second import's members are in it";
}

// Paths are taken against the folder the tool starts in, whatever happens to the current folder
// during the run; relative ones come out in the summary as the absolute files they name.
TEST_F(OutputPathsTest, RelativePathsAreTheStartingFoldersFiles) {
  const std::string command = "cd " + lmtest::Quote((dir / "sub").string()) + " && exec " +
                              lmtest::Quote(LM_TOOL_PATH) + " ../page.html --no-prefs --save m.json";
  const lmtest::ToolRun run = lmtest::RunTool("sh", {"-c", command}, dir / "stderr.txt");
  EXPECT_EQ(run.exit, 0) << run.err;
  EXPECT_TRUE(fs::exists(dir / "sub" / "m.json"));
  EXPECT_THAT(run.out, HasSubstr("movie saved to " + (dir / "sub" / "m.json").string()));
}

// A report asked for in a shared sticky folder, where another user planted a link of that name:
// the link is not followed, the run says why and fails, and the file it points to is as it was.
TEST_F(OutputPathsTest, AReportOverALinkAnotherUserPlantedInASharedFolderIsRefused) {
  const fs::path shared = dir / "shared";
  fs::create_directories(shared);
  const fs::path victim = dir / "victim.txt";
  std::ofstream(victim) << "precious";
  const fs::path link = shared / "report.html";
  fs::create_symlink(victim, link);
  if (::lchown(link.c_str(), ::geteuid() == 65534 ? 65533 : 65534, static_cast<gid_t>(-1)) != 0) {
    GTEST_SKIP() << "this user cannot give a link to another (not root)";
  }
  ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--check", page.string(), "--report", link.string()},
        std::vector<std::string>{page.string(), "--no-prefs", "--report", link.string()}}) {
    SCOPED_TRACE(args.front());
    const lmtest::ToolRun run = Tool(args);
    EXPECT_EQ(run.exit, 1) << run.err;
    EXPECT_THAT(run.err, HasSubstr("--report: " + link.string() + " is a symbolic link that "
                                   "another user"));
    EXPECT_EQ(lmtest::ReadAll(victim), "precious");
    EXPECT_TRUE(fs::is_symlink(link));
  }
  ::chmod(shared.c_str(), 0755);
}

}  // namespace
