// The stand-in's failure codes: a test tells which host refusal ended an operation by the code
// alone, so no two reasons may share a number, and none may pass for success or for a code the
// module answers itself.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "host/result_codes.h"
#include "hostsim/core/host_codes.h"

namespace {

TEST(HostCodesTest, EveryCodeIsOneDistinctFailureWithItsText) {
  const std::set<ResultCode> moduleCodes = {
      ErrBadArgument,     ErrOutOfMemory,     ErrObjectsAlive,    ErrNoSuchInterface,
      ErrNoSuchClass,     ErrNotProvided2000, ErrNotProvided2005, ErrNotProvided2015,
      ErrImportFailed};
  std::set<ResultCode> codes;
  std::set<std::string> names;
  for (const hostsim::HostCode& entry : hostsim::kHostCodes) {
    SCOPED_TRACE(entry.name);
    EXPECT_LT(entry.code, 0) << "a failure has the high bit set";
    EXPECT_TRUE(codes.insert(entry.code).second) << "number used twice";
    EXPECT_TRUE(names.insert(entry.name).second) << "name used twice";
    EXPECT_EQ(moduleCodes.count(entry.code), 0u) << "the module's own code";
    EXPECT_NE(std::string(entry.meaning), "");
    EXPECT_EQ(hostsim::FindHostCode(entry.code), &entry);
  }
  EXPECT_EQ(hostsim::FindHostCode(ErrImportFailed), nullptr);
  EXPECT_EQ(hostsim::FindHostCode(hostsim::kHostEnumerationEnd), nullptr);
}

}  // namespace
