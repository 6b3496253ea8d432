// The media digest is XXH64 named by its prefix, so a saved movie's digests can be checked against
// the published values, and a digest of the algorithm used before (bare FNV-1a digits) is told
// apart as unknown rather than compared.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hostsim/files/content_digest.h"
#include "hostsim/files/file_read_log.h"

namespace {

TEST(ContentDigestTest, IsXxh64WithItsNameAndSixteenHexDigits) {
  const uint8_t abc[] = {'a', 'b', 'c'};
  EXPECT_EQ(hostsim::ContentDigest(nullptr, 0), "xxh64:ef46db3751d8e999");
  EXPECT_EQ(hostsim::ContentDigest(abc, 3), "xxh64:44bc2cf5ad770999");
  // A hash whose high digits are zero keeps all sixteen.
  EXPECT_EQ(hostsim::DigestText(0x1F), "xxh64:000000000000001f");
}

TEST(ContentDigestTest, OnlyDigestsOfOneAlgorithmAreCompared) {
  struct Case {
    const char* a;
    const char* b;
    bool comparable;
  } cases[] = {
      {"xxh64:ef46db3751d8e999", "xxh64:44bc2cf5ad770999", true},
      {"32fdf7851bce3696", "473c2bff11e103c0", true},  // both saved before the prefix
      {"xxh64:ef46db3751d8e999", "32fdf7851bce3696", false},
      {"32fdf7851bce3696", "xxh64:ef46db3751d8e999", false},
      {"xxh64:ef46db3751d8e999", "", false},
      {"", "", false},
      {"sha1:00", "xxh64:00", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(hostsim::DigestsComparable(c.a, c.b), c.comparable) << c.a << " / " << c.b;
  }
  EXPECT_EQ(hostsim::DigestAlgorithm("32fdf7851bce3696"), "fnv1a");
  EXPECT_EQ(hostsim::DigestAlgorithm("xxh64:ef46db3751d8e999"), "xxh64");
}

TEST(ContentDigestTest, TheReadLogFindsAFileAndItsDigestInOneLookUp) {
  const std::vector<uint8_t> bytes(1000, 0x42);
  hostsim::FileReadLog log;
  log.Note("/pages/a.png", bytes.data(), bytes.size());
  const hostsim::FileMatch found = log.Find(bytes.data(), bytes.size());
  EXPECT_EQ(found.path, "/pages/a.png");
  EXPECT_EQ(found.digest, hostsim::ContentDigest(bytes.data(), bytes.size()));
  // Bytes never read keep a digest, and name no file.
  const std::vector<uint8_t> other(999, 0x42);
  const hostsim::FileMatch none = log.Find(other.data(), other.size());
  EXPECT_EQ(none.path, "");
  EXPECT_EQ(none.digest, hostsim::ContentDigest(other.data(), other.size()));
}

}  // namespace
