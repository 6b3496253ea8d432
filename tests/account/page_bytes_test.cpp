// The page read once for the account and the report, by the rules for files from outside: what
// a page path may have become by the time the import is done (a FIFO, a link to a device, a
// folder, nothing) is refused at once and named, and a regular page is read whole, in binary.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "account/import_run.h"

namespace fs = std::filesystem;

namespace {

class PageBytesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::path(testing::TempDir()) / ("page_bytes_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir;
};

TEST_F(PageBytesTest, AnythingButARegularFileIsRefusedAndNamed) {
  const struct {
    const char* what;
    std::function<void(const fs::path&)> make;
    const char* problem;
  } kCases[] = {
      {"a FIFO, which would hold a blocking read for ever",
       [](const fs::path& page) { ASSERT_EQ(::mkfifo(page.c_str(), 0600), 0); },
       "it is a FIFO, not a regular file"},
      {"a link to /dev/zero, which a plain read reads until memory runs out",
       [](const fs::path& page) { fs::create_symlink("/dev/zero", page); },
       "it is a device, not a regular file"},
      {"a folder", [](const fs::path& page) { fs::create_directories(page); },
       "it is a folder, not a file"},
      {"nothing", [](const fs::path&) {}, "it does not exist"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    const fs::path page = dir / "page.html";
    fs::remove_all(page);
    c.make(page);
    std::string bytes = "left over";
    std::string error;
    EXPECT_FALSE(ReadPageBytes(page.string(), &bytes, &error));
    EXPECT_EQ(error, "the page \"" + page.string() + "\" cannot be read: " + c.problem);
    EXPECT_TRUE(bytes.empty());
  }
}

// Carriage returns, a NUL and a stray byte come back as they are on disk, and a link to a page
// is read as the page.
TEST_F(PageBytesTest, ARegularPageIsReadWholeInBinary) {
  const std::string written("<html>\r\n<body>\r\n\0\xE9</body>\r\n", 27);
  std::ofstream(dir / "page.html", std::ios::binary) << written;
  fs::create_symlink(dir / "page.html", dir / "link.html");
  for (const char* name : {"page.html", "link.html"}) {
    SCOPED_TRACE(name);
    std::string bytes;
    std::string error;
    ASSERT_TRUE(ReadPageBytes((dir / name).string(), &bytes, &error)) << error;
    EXPECT_EQ(bytes, written);
  }
}

// The summary, the account and the report share one read: the page is not opened again, so a
// page swapped for a FIFO after the first read cannot hold the run, and all three say the same.
TEST_F(PageBytesTest, ARunReadsThePageOnceForAllItsReaders) {
  const fs::path page = dir / "page.html";
  std::ofstream(page, std::ios::binary) << "<html>first</html>";
  ImportRun run;
  std::string error;
  ASSERT_TRUE(PageBytesOf(page.string(), run, &error)) << error;
  EXPECT_EQ(run.pageBytes, "<html>first</html>");
  fs::remove(page);
  ASSERT_EQ(::mkfifo(page.c_str(), 0600), 0);
  EXPECT_TRUE(PageBytesOf(page.string(), run, &error)) << error;
  EXPECT_EQ(run.pageBytes, "<html>first</html>");

  // A read that failed stays the run's answer, with its reason.
  ImportRun later;
  std::string first;
  std::string second;
  EXPECT_FALSE(PageBytesOf(page.string(), later, &first));
  fs::remove(page);
  std::ofstream(page, std::ios::binary) << "<html>second</html>";
  EXPECT_FALSE(PageBytesOf(page.string(), later, &second));
  EXPECT_EQ(first, "the page \"" + page.string() + "\" cannot be read: it is a FIFO, not a regular file");
  EXPECT_EQ(second, first);
}

}  // namespace
