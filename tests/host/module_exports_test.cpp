// The built library offers the host its five entry points and nothing else: every other symbol
// is hidden, so no module internals can clash with the host's or be called from outside.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <sstream>
#include <string>

namespace {

TEST(ModuleExports, ExactlyTheFiveEntryPointsAreExported) {
  const std::string command = std::string("nm -D --defined-only '") + LM_MODULE_PATH + "'";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::set<std::string> symbols;
  char line[512];
  while (std::fgets(line, sizeof(line), pipe) != nullptr) {
    std::istringstream fields(line);
    std::string address, type, name;
    if (fields >> address >> type >> name) symbols.insert(type + " " + name);
  }
  ASSERT_EQ(pclose(pipe), 0) << command;
  EXPECT_THAT(symbols, ::testing::UnorderedElementsAre(
                           "T DllGetClassInfo", "T DllGetClassForm", "T DllGetInterface",
                           "T DllGetClassObject", "T DllCanUnloadNow"));
}

}  // namespace
