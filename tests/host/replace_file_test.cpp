// Replacing a file through a temporary and a rename, as --save and the preference store do: what
// each kind of target becomes, that a link is followed and kept, that a special file is refused
// and left as it was, and that no temporary is ever left beside the target.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>

#include "hostsim/files/replace_file.h"

namespace fs = std::filesystem;

namespace {

class ReplaceFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = fs::path(testing::TempDir()) /
             ("replace_file_" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) +
              "_" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
  }
  void TearDown() override { fs::remove_all(folder); }

  std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  std::set<std::string> Names() {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename());
    return names;
  }

  fs::path folder;
};

TEST_F(ReplaceFileTest, RegularFilesAndLinksToThemAreReplacedAndNothingIsLeftBeside) {
  const struct {
    const char* name;
    std::function<void(const fs::path&)> make;  // what stands at folder/"target" before
    std::set<std::string> after;                // the folder's names afterwards
    const char* written;                        // the file that holds the new text
  } kCases[] = {
      {"nothing yet", [](const fs::path&) {}, {"target"}, "target"},
      {"a regular file", [](const fs::path& f) { std::ofstream(f / "target") << "old"; },
       {"target"}, "target"},
      {"a link to a regular file",
       [](const fs::path& f) {
         std::ofstream(f / "real") << "old";
         fs::create_symlink("real", f / "target");
       },
       {"real", "target"}, "real"},
      {"a link to where nothing is yet",
       [](const fs::path& f) { fs::create_symlink("later", f / "target"); },
       {"later", "target"}, "later"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(folder);
    fs::create_directories(folder);
    c.make(folder);
    std::string error;
    ASSERT_TRUE(hostsim::ReplaceFileContents((folder / "target").string(), "new text", &error))
        << error;
    EXPECT_EQ(Names(), c.after);
    EXPECT_EQ(Read(folder / c.written), "new text");
  }
  EXPECT_TRUE(fs::is_symlink(folder / "target")) << "a link stays a link";
}

TEST_F(ReplaceFileTest, AnExistingFileKeepsItsPermissions) {
  const fs::path target = folder / "movie.json";
  std::ofstream(target) << "old";
  ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
  std::string error;
  ASSERT_TRUE(hostsim::ReplaceFileContents(target.string(), "new", &error)) << error;
  struct stat info {};
  ASSERT_EQ(::stat(target.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);
}

TEST_F(ReplaceFileTest, SpecialFilesAreRefusedAndLeftAsTheyWere) {
  const fs::path fifo = folder / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  fs::create_directories(folder / "sub");
  fs::create_symlink("fifo", folder / "to-fifo");
  fs::create_symlink("/dev/null", folder / "to-device");
  fs::create_symlink("loop-b", folder / "loop-a");
  fs::create_symlink("loop-a", folder / "loop-b");
  const std::set<std::string> before = Names();
  const struct {
    const char* name;
    const char* says;
  } kCases[] = {
      {"fifo", "a FIFO"},          {"sub", "a folder"},
      {"to-fifo", "a FIFO"},       {"to-device", "a device"},
      {"loop-a", "symbolic-link loop"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::string path = (folder / c.name).string();
    std::string error;
    EXPECT_FALSE(hostsim::ReplaceFileContents(path, "text", &error));
    EXPECT_THAT(error, ::testing::HasSubstr(path));
    EXPECT_THAT(error, ::testing::HasSubstr(c.says));
  }
  EXPECT_EQ(Names(), before);
  EXPECT_TRUE(fs::is_fifo(fifo));
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
  std::string error;
  EXPECT_FALSE(hostsim::ReplaceFileContents((folder / "gone" / "x").string(), "text", &error));
  EXPECT_THAT(error, ::testing::HasSubstr("gone"));
}

}  // namespace
