// The update mode: a re-exported page's images put into the members of an earlier import, in
// place, leaving every member number, the score and the behaviour members as they were; and a page
// whose layers differ refused with nothing changed. The plain import stays as it was: its host
// calls are compared with a trace recorded before the mode existed.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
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

// The flag is kept under its own key, one byte, apart from the option record: written when it is
// on or when the store already holds it, so a store that never saw it on stays as it was; read
// after the record, anything but a one-byte 1 as off.
TEST(ImportUpdateFlagTest, TheFlagIsStoredUnderItsOwnKeyOnlyOnceItWasOn) {
  using Bytes = std::vector<uint8_t>;
  static const struct {
    const char* name;
    std::optional<Bytes> stored;  // "updateMembers" before the import
    std::optional<bool> answer;   // what the author sets in the dialog
    WPARAM shown;                 // the check box as the dialog opened
    std::optional<Bytes> after;
  } kCases[] = {
      {"never stored, left off", std::nullopt, std::nullopt, BST_UNCHECKED, std::nullopt},
      {"never stored, unchecked", std::nullopt, false, BST_UNCHECKED, std::nullopt},
      {"never stored, checked", std::nullopt, true, BST_UNCHECKED, Bytes{1}},
      {"stored on, left", Bytes{1}, std::nullopt, BST_CHECKED, Bytes{1}},
      {"stored on, unchecked", Bytes{1}, false, BST_CHECKED, Bytes{0}},
      {"stored off, left", Bytes{0}, std::nullopt, BST_UNCHECKED, Bytes{0}},
      {"stored 2 reads as off", Bytes{2}, std::nullopt, BST_UNCHECKED, Bytes{0}},
      {"two bytes are not read", Bytes{1, 1}, std::nullopt, BST_UNCHECKED, Bytes{1, 1}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    WinapiReset();
    // A host of its own each time, into an empty movie, with the module loaded afresh.
    hostsim::StandardHost standard;
    hostsim::PreferenceStoreObject* store = standard.preferences();
    ASSERT_NE(store, nullptr);
    if (c.stored) {
      ASSERT_EQ(store->Put("updateMembers", kValueTypeBytes, *c.stored), kOk);
    }
    hostsim::ImportRequest request{.modulePath = LM_MODULE_PATH, .page = kSamplePage};
    request.updateMembers = c.answer;
    const hostsim::ImportOutcome outcome = hostsim::RunImportSession(standard, request);
    ASSERT_TRUE(outcome.result.has_value()) << outcome.error;
    EXPECT_TRUE(outcome.ledger.Clean()) << ::testing::PrintToString(outcome.holders);
    const WinapiDialogControl* box = nullptr;
    for (const WinapiDialogControl& control : outcome.desktop.controls) {
      if (control.id == 1009) box = &control;
    }
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->check, c.shown);
    const hostsim::PreferenceRecord* record = store->Find("updateMembers");
    if (c.after) {
      ASSERT_NE(record, nullptr);
      EXPECT_EQ(record->type, kValueTypeBytes);
      EXPECT_EQ(record->bytes, *c.after);
    } else {
      EXPECT_EQ(record, nullptr);
    }
    ASSERT_NE(store->Find("myData"), nullptr);
    EXPECT_EQ(store->Find("myData")->bytes.size(), 8u);
    EXPECT_EQ(standard.loader().Unload(), kOk);
  }
}

}  // namespace
