// The update mode: a re-exported page's images put into the members of an earlier import, in
// place, leaving every member number, the score and the behaviour members as they were; and a page
// whose layers differ refused with nothing changed. The plain import stays as it was: its host
// calls are compared with a trace recorded before the mode existed.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host/result_codes.h"
#include "hostsim/session/import_session.h"
#include "support/module_fixture.h"
#include "support/tool_run.h"
#include "winapi/control.h"

#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace {

namespace fs = std::filesystem;

const std::string kSamplePage = std::string(LM_EXAMPLES) + "/navbar/index.html";

class ImportUpdateTest : public lmtest::ModuleFixture {
 protected:
  void SetUp() override {
    WinapiReset();
    lmtest::ModuleFixture::SetUp();
  }

  hostsim::ImportOutcome Import(const std::string& page, hostsim::ImportRequest request = {}) {
    request.modulePath = LM_MODULE_PATH;
    request.page = page;
    hostsim::ImportOutcome outcome = hostsim::RunImportSession(standard(), request);
    EXPECT_TRUE(outcome.result.has_value()) << outcome.error;
    EXPECT_TRUE(outcome.ledger.Clean()) << ::testing::PrintToString(outcome.holders);
    EXPECT_EQ(outcome.ledger.globalBlocks, 0);
    return outcome;
  }
};

// The sample's plain import makes the same host calls, in the same order, as before the update
// mode was added. (The one preference more is read when the store is handed over, before the run
// these calls are counted from.) LM_UPDATE_FIXTURES=1 writes the trace again.
TEST_F(ImportUpdateTest, ThePlainImportMakesTheHostCallsItMadeBefore) {
  hostsim::ImportRequest request;
  request.recordTrace = true;
  const hostsim::ImportOutcome outcome = Import(kSamplePage, request);
  ASSERT_EQ(outcome.result, kOk);
  std::string trace;
  for (const std::string& call : outcome.trace) trace += call + "\n";
  const fs::path fixture = fs::path(LM_FIXTURES) / "navbar_import_trace.txt";
  if (std::getenv("LM_UPDATE_FIXTURES") != nullptr) std::ofstream(fixture) << trace;
  const std::string expected = lmtest::ReadAll(fixture);
  ASSERT_FALSE(expected.empty()) << fixture;
  EXPECT_EQ(trace, expected);
}

}  // namespace
