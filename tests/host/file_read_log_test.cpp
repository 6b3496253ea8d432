// The file read log finds the file some bytes were read from, so a saved movie can name each
// member's image file: files of the same size that differ in a single byte, wherever that byte
// lies, are told apart, and bytes never read from a file find none.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hostsim/files/file_read_log.h"

namespace {

TEST(FileReadLogTest, TellsApartSameSizedFilesThatDifferInOneByte) {
  // 100 bytes: three whole 32-byte groups and a tail of four; the changed bytes fall in each of
  // the four 8-byte places of a group and in the tail.
  const std::vector<uint8_t> base(100, 0x5A);
  const size_t changed[] = {0, 9, 18, 27, 40, 63, 95, 99};
  hostsim::FileReadLog log;
  log.Note("/pages/base.png", base.data(), base.size());
  for (size_t at : changed) {
    std::vector<uint8_t> bytes = base;
    bytes[at] ^= 0x01;
    log.Note("/pages/changed-" + std::to_string(at) + ".png", bytes.data(), bytes.size());
  }
  EXPECT_EQ(log.PathOf(base), "/pages/base.png");
  for (size_t at : changed) {
    std::vector<uint8_t> bytes = base;
    bytes[at] ^= 0x01;
    EXPECT_EQ(log.PathOf(bytes), "/pages/changed-" + std::to_string(at) + ".png") << at;
  }
  std::vector<uint8_t> unread = base;
  unread[50] = 0;
  EXPECT_EQ(log.PathOf(unread), "");
  EXPECT_EQ(log.PathOf(std::vector<uint8_t>(base.begin(), base.end() - 1)), "");
}

TEST(FileReadLogTest, TheFileReadLastWithTheseBytesIsNamed) {
  const std::vector<uint8_t> bytes = {1, 2, 3};
  hostsim::FileReadLog log;
  log.Note("/pages/a.gif", bytes.data(), bytes.size());
  log.Note("/pages/copy-of-a.gif", bytes.data(), bytes.size());
  EXPECT_EQ(log.PathOf(bytes), "/pages/copy-of-a.gif");
}

}  // namespace
