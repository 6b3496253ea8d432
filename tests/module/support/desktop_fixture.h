// For the module's unit tests that use the Windows stand-in: a fixture that puts the simulated
// desktop back as it was before and after each test, and the resource script read from the
// repository, as the module's load-time glue hands it over.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "winapi/control.h"
#include "winapi/win32.h"

inline std::string ReadTextFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

inline std::string RepositoryRoot() { return std::string(LM_FIXTURES) + "/../.."; }

inline std::string OptionsDialogScript() {
  return ReadTextFile(RepositoryRoot() + "/resources/options_dialog.rc");
}

class DesktopTest : public ::testing::Test {
 protected:
  void SetUp() override { WinapiReset(); }
  void TearDown() override { WinapiReset(); }
};
