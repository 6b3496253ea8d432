// Reading a file named from outside: only a regular file is read, and every other kind of path
// says what it is, in the words the tool's messages use.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "hostsim/files/regular_file.h"

namespace fs = std::filesystem;

namespace {

TEST(RegularFileTest, OnlyARegularFileIsReadAndEachOtherPathSaysWhatItIs) {
  const fs::path folder = fs::path(testing::TempDir()) / "regular_file_test";
  fs::remove_all(folder);
  fs::create_directories(folder);
  const fs::path fifo = folder / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  fs::create_symlink("loop", folder / "loop");
  std::ofstream(folder / "page.html") << "<html>";
  const struct {
    std::string path;
    const char* says;  // empty: readable
  } kCases[] = {
      {(folder / "page.html").string(), ""},
      {(folder / "missing.html").string(), "does not exist"},
      {folder.string(), "is a folder"},
      {fifo.string(), "is a FIFO"},
      {"/dev/zero", "is a device"},
      {(folder / "loop").string(), "symbolic-link loop"},
      {(folder / std::string(300, 'n')).string(), "too long"},
      {(folder / "page.html" / "x").string(), "does not exist"},
      {"", "empty path"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.path);
    std::string text;
    std::string problem;
    EXPECT_EQ(hostsim::ReadRegularFile(c.path, &text, &problem), *c.says == '\0');
    EXPECT_THAT(problem, ::testing::HasSubstr(c.says));
    EXPECT_EQ(hostsim::RegularFileProblem(c.path), problem);
  }
  fs::remove_all(folder);
}

}  // namespace
