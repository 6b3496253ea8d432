// The options dialog against the Windows stand-in: the open-file record the import fills, the
// child dialog the stand-in builds from resources/options_dialog.rc, and the rules that move the
// 8 option bytes into the controls and back.
#include "import/options_dialog.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "support/module_handle.h"
#include "support/desktop_fixture.h"

namespace {

const HINSTANCE kModule = reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(0x4A0000));

// Option records written as 8 digits, byte 0 first:
// toScore, regDefault, regCenter, regTopLeft, color32Alpha, color24, color16, rolloverBehaviours.
ImportOptions Options(const char* digits) {
  uint8_t bytes[8];
  for (int i = 0; i < 8; ++i) {
    bytes[i] = static_cast<uint8_t>(digits[i] - '0');
  }
  ImportOptions options;
  std::memcpy(&options, bytes, sizeof options);
  return options;
}

std::string Digits(const ImportOptions& options) {
  uint8_t bytes[8];
  std::memcpy(bytes, &options, sizeof bytes);
  std::string digits;
  for (uint8_t byte : bytes) {
    digits += static_cast<char>('0' + byte);
  }
  return digits;
}

int Selection(int id) {
  const WinapiDialogControl* control = WinapiFindDialogControl(id);
  return control == nullptr ? -100 : control->selection;
}

WPARAM Check(int id) {
  const WinapiDialogControl* control = WinapiFindDialogControl(id);
  return control == nullptr ? 100 : control->check;
}

class OptionsDialogTest : public DesktopTest {
 protected:
  void SetUp() override {
    DesktopTest::SetUp();
    script_ = OptionsDialogScript();
    ASSERT_NE(script_.find("DIALOG"), std::string::npos) << "resources/options_dialog.rc unread";
    WinapiAttachModule(kModule, script_.c_str());
    savedHandle_ = moduleHandle;
    moduleHandle = kModule;
    std::memset(path_, 'x', sizeof path_);  // the dialog must start from an emptied buffer
    path_[sizeof path_ - 1] = '\0';
  }
  void TearDown() override {
    moduleHandle = savedHandle_;
    DesktopTest::TearDown();
  }

  // A path in a folder that exists, so the dialog's folder check lets it through.
  static std::string PagePath(const std::string& name) { return std::string(LM_FIXTURES) + "/" + name; }

  std::string script_;
  HINSTANCE savedHandle_ = nullptr;
  char path_[1024];
  uint8_t update_ = 0;  // "Update Members of an Earlier Import"
};

TEST_F(OptionsDialogTest, FillsTheOpenFileRecord) {
  HWND host = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x777));
  WinapiSetActiveWindow(host);
  WinapiUserCancel();
  ImportOptions options = Options("01001000");
  EXPECT_EQ(ChooseHtmlFile(path_, sizeof path_, &options, &update_), 0);

  const WinapiOpenFileRecord& record = WinapiLastOpenFile();
  ASSERT_EQ(WinapiOpenFileCalls(), 1u);
  EXPECT_EQ(record.structSize, OPENFILENAME_SIZE_VERSION_400A);
  if constexpr (sizeof(void*) == 4) {
    EXPECT_EQ(record.structSize, 76u);
  }
  EXPECT_EQ(record.owner, host);
  EXPECT_EQ(record.instance, kModule);
  using Pair = std::pair<std::string, std::string>;
  EXPECT_EQ(record.filters, (std::vector<Pair>{{"HTML (*.htm)", "*.htm;*.html"}}));
  EXPECT_TRUE(record.filterTerminated);
  EXPECT_FALSE(record.hasCustomFilter);
  EXPECT_EQ(record.maxCustomFilter, 0u);
  EXPECT_EQ(record.filterIndex, 0u);
  EXPECT_TRUE(record.hasFileBuffer);
  EXPECT_EQ(record.maxFile, sizeof path_);
  EXPECT_EQ(record.initialFile, "");
  EXPECT_FALSE(record.hasFileTitle);
  EXPECT_EQ(record.maxFileTitle, 0u);
  EXPECT_FALSE(record.hasInitialDir);
  EXPECT_TRUE(record.hasTitle);
  EXPECT_EQ(record.title, "Open Lumora HTML");
  EXPECT_EQ(record.flags, 0xA0864u);
  EXPECT_FALSE(record.hasDefExt);
  EXPECT_EQ(record.custData, 0);
  EXPECT_EQ(record.hook, &OptionsHook);
  EXPECT_TRUE(record.templateIsId);
  EXPECT_EQ(record.templateId, 1000);
  EXPECT_EQ(path_[0], '\0');
}

TEST_F(OptionsDialogTest, ChildDialogIsTemplate1000OfTheResourceScript) {
  WinapiUserCancel();
  ImportOptions options = Options("01001000");
  ChooseHtmlFile(path_, sizeof path_, &options, &update_);

  const WinapiOpenFileRecord& record = WinapiLastOpenFile();
  ASSERT_TRUE(record.dialogCreated) << record.failure;
  EXPECT_FALSE(record.extendedTemplate);
  EXPECT_EQ(record.dialogStyle, WS_CHILD | WS_CLIPSIBLINGS | WS_CAPTION | WS_SYSMENU | DS_CONTROL |
                                    DS_SETFONT | DS_3DLOOK);
  EXPECT_EQ(record.dialogExStyle, 0u);
  EXPECT_EQ(record.dialogX, 0);
  EXPECT_EQ(record.dialogY, 0);
  EXPECT_EQ(record.dialogWidth, 250);
  EXPECT_EQ(record.dialogHeight, 238);
  EXPECT_FALSE(record.hasCaption);
  EXPECT_FALSE(record.hasMenu);
  EXPECT_FALSE(record.hasClass);
  EXPECT_EQ(record.fontSize, 8);
  EXPECT_EQ(record.fontFace, "MS Sans Serif");

  const DWORD list = WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP | CBS_DROPDOWNLIST;
  const DWORD box = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX;
  static const struct {
    int id;
    const char* className;
    const char* text;
    int x, y, width, height;
    DWORD style;
  } kControls[] = {
      {1119, "Static", "", 8, 8, 230, 144, WS_CHILD | WS_VISIBLE | WS_GROUP | SS_LEFT},
      {-1, "Static", "Color:", 1, 158, 57, 9, WS_CHILD | WS_VISIBLE | WS_GROUP | SS_RIGHT},
      {1007, "ComboBox", "", 62, 156, 80, 65, list},
      {-1, "Static", "Registration:", 1, 174, 57, 9, WS_CHILD | WS_VISIBLE | WS_GROUP | SS_RIGHT},
      {1006, "ComboBox", "", 62, 172, 155, 65, list},
      {1005, "Button", "Import to Score", 62, 188, 155, 9, box},
      {1008, "Button", "Import Rollover Behaviors as Norvo", 62, 200, 155, 9, box},
      {1009, "Button", "Update Members of an Earlier Import", 62, 212, 155, 9, box},
      {1010, "Button", "Import Linked Pages", 62, 224, 155, 9, box},
  };
  ASSERT_EQ(record.controls.size(), std::size(kControls));
  for (size_t i = 0; i < std::size(kControls); ++i) {
    SCOPED_TRACE("control " + std::to_string(i + 1));
    const WinapiDialogControl& got = record.controls[i];
    EXPECT_EQ(got.id, kControls[i].id);
    EXPECT_EQ(got.className, kControls[i].className);
    EXPECT_EQ(got.text, kControls[i].text);
    EXPECT_EQ(got.x, kControls[i].x);
    EXPECT_EQ(got.y, kControls[i].y);
    EXPECT_EQ(got.width, kControls[i].width);
    EXPECT_EQ(got.height, kControls[i].height);
    EXPECT_EQ(got.style, kControls[i].style);
    EXPECT_EQ(got.exStyle, 0u);
  }
  // The template holds no items; the hook adds them, in this order.
  EXPECT_EQ(WinapiFindDialogControl(1007)->items,
            (std::vector<std::string>{"32-Bit with Alpha", "24-Bit", "16-Bit"}));
  EXPECT_EQ(WinapiFindDialogControl(1006)->items,
            (std::vector<std::string>{"Default", "Common Center Point", "Common Top-Left Point"}));
  EXPECT_TRUE(record.problems.empty()) << record.problems.front();
}

// The stand-in builds the dialog from the text it was given: a template whose colour list has the
// wrong id leaves the hook talking to a control that is not there.
TEST_F(OptionsDialogTest, WrongControlIdInTheScriptShows) {
  std::string broken = script_;
  size_t at = broken.find("IDC_COLOR_LIST,");
  ASSERT_NE(at, std::string::npos);
  broken.replace(at, std::strlen("IDC_COLOR_LIST"), "1070");
  const HINSTANCE brokenModule = reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(0x4B0000));
  WinapiAttachModule(brokenModule, broken.c_str());
  moduleHandle = brokenModule;
  WinapiUserCancel();
  ImportOptions options = Options("01001000");
  ChooseHtmlFile(path_, sizeof path_, &options, &update_);

  const WinapiOpenFileRecord& record = WinapiLastOpenFile();
  ASSERT_TRUE(record.dialogCreated) << record.failure;
  EXPECT_EQ(WinapiFindDialogControl(1007), nullptr);
  ASSERT_NE(WinapiFindDialogControl(1070), nullptr);
  EXPECT_TRUE(WinapiFindDialogControl(1070)->items.empty());
  ASSERT_FALSE(record.problems.empty());
  EXPECT_NE(record.problems.front().find("control 1007"), std::string::npos) << record.problems.front();
}

// What the controls show for a record read into the dialog (seen after an untouched cancel).
TEST_F(OptionsDialogTest, ReadingRules) {
  static const struct {
    const char* record;
    int colour;
    int registration;
    WPARAM toScore;
    WPARAM rollover;
  } kCases[] = {
      {"00000000", 0, 0, 0, 0},  // none of either choice: "Default", "32-Bit with Alpha"
      {"01000000", 0, 0, 0, 0},  {"00100000", 0, 1, 0, 0},  {"00010000", 0, 2, 0, 0},
      {"00110000", 0, 2, 0, 0},  // both regCenter and regTopLeft: top-left wins
      {"01110000", 0, 2, 0, 0},  {"01100000", 0, 1, 0, 0},
      {"00001000", 0, 0, 0, 0},  {"00000100", 1, 0, 0, 0},  {"00000010", 2, 0, 0, 0},
      {"00000110", 2, 0, 0, 0},  // both color24 and color16: 16-bit wins
      {"00001100", 1, 0, 0, 0},  // color32Alpha is not read
      {"00001110", 2, 0, 0, 0},
      {"10000000", 0, 0, 1, 0},  {"00000001", 0, 0, 0, 1},  {"11111111", 2, 2, 1, 1},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.record);
    WinapiReset();
    WinapiAttachModule(kModule, script_.c_str());
    WinapiUserCancel();
    ImportOptions options = Options(c.record);
    EXPECT_EQ(ChooseHtmlFile(path_, sizeof path_, &options, &update_), 0);
    ASSERT_TRUE(WinapiLastOpenFile().dialogCreated) << WinapiLastOpenFile().failure;
    EXPECT_EQ(Selection(1007), c.colour);
    EXPECT_EQ(Selection(1006), c.registration);
    EXPECT_EQ(Check(1005), c.toScore);
    EXPECT_EQ(Check(1008), c.rollover);
    EXPECT_EQ(Digits(options), c.record);
  }
}

// What comes back on OK: untouched controls, then controls the author changed.
TEST_F(OptionsDialogTest, WritingRules) {
  struct Change {
    int control;
    int value;  // item for a list, check state for a box
  };
  static const struct {
    const char* before;
    std::vector<Change> changes;
    const char* after;
  } kCases[] = {
      {"00000000", {}, "01001000"},
      {"00110000", {}, "00011000"},  // both registration bytes set: only regTopLeft comes back
      {"01110110", {}, "00010010"},  // both colour bytes set: only color16 comes back
      {"11111111", {}, "10010011"},
      {"10100101", {}, "10100101"},
      {"01001000", {{1007, 2}, {1006, 1}, {1005, 1}, {1008, 1}}, "10100011"},
      {"10010011", {{1007, 1}, {1006, 0}, {1005, 0}, {1008, 0}}, "01000100"},
      {"00010010", {{1007, 0}, {1006, 2}}, "00011000"},
  };
  const std::string page = PagePath("page.html");
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.before) + " with " + std::to_string(c.changes.size()) + " changes");
    WinapiReset();
    WinapiAttachModule(kModule, script_.c_str());
    for (const Change& change : c.changes) {
      if (change.control == 1007 || change.control == 1006) {
        WinapiUserSelectComboItem(change.control, change.value);
      } else {
        WinapiUserSetCheck(change.control, static_cast<WPARAM>(change.value));
      }
    }
    WinapiUserChoosePath(page);
    ImportOptions options = Options(c.before);
    EXPECT_EQ(ChooseHtmlFile(path_, sizeof path_, &options, &update_), 1) << WinapiLastOpenFile().failure;
    EXPECT_EQ(Digits(options), c.after);
    EXPECT_EQ(std::string(path_), page);
    EXPECT_TRUE(WinapiLastOpenFile().problems.empty());
  }
}

TEST_F(OptionsDialogTest, CancelAfterChangingEveryControlLeavesTheRecord) {
  WinapiUserSelectComboItem(1007, 0);
  WinapiUserSelectComboItem(1006, 0);
  WinapiUserSetCheck(1005, BST_CHECKED);
  WinapiUserSetCheck(1008, BST_CHECKED);
  WinapiUserCancel();
  ImportOptions options = Options("01110110");
  EXPECT_EQ(ChooseHtmlFile(path_, sizeof path_, &options, &update_), 0);
  EXPECT_EQ(Digits(options), "01110110");
  EXPECT_EQ(path_[0], '\0');
  // The changes did reach the controls; only the record was spared.
  EXPECT_EQ(Selection(1007), 0);
  EXPECT_EQ(Selection(1006), 0);
  EXPECT_EQ(Check(1005), BST_CHECKED);
  EXPECT_EQ(Check(1008), BST_CHECKED);
}

// A path that fits with its NUL is returned; one byte more fails the dialog after the author
// confirmed it, and the record keeps its bytes although the hook had read the changed controls.
TEST_F(OptionsDialogTest, PathMustFitTheBuffer) {
  const std::string folder = std::string(LM_FIXTURES) + "/";
  const uint32_t size = static_cast<uint32_t>(folder.size()) + 16;
  for (size_t nameLength : {size_t{15}, size_t{16}, size_t{40}}) {
    SCOPED_TRACE("name of " + std::to_string(nameLength));
    WinapiReset();
    WinapiAttachModule(kModule, script_.c_str());
    std::string chosen = folder + std::string(nameLength, 'p');
    bool fits = chosen.size() + 1 <= size;
    WinapiUserSelectComboItem(1007, 2);
    WinapiUserChoosePath(chosen);
    ImportOptions options = Options("01001000");
    EXPECT_EQ(ChooseHtmlFile(path_, size, &options, &update_), fits ? 1 : 0);
    EXPECT_EQ(Digits(options), fits ? "01000010" : "01001000");
    if (fits) {
      EXPECT_EQ(std::string(path_), chosen);
    } else {
      EXPECT_EQ(CommDlgExtendedError(), FNERR_BUFFERTOOSMALL);
      ASSERT_FALSE(WinapiLastOpenFile().hookCalls.empty());
      bool sawFileOk = false;
      for (const WinapiHookCall& call : WinapiLastOpenFile().hookCalls) {
        sawFileOk = sawFileOk || (call.message == WM_NOTIFY && call.notifyCode == CDN_FILEOK);
      }
      EXPECT_TRUE(sawFileOk);
    }
  }
}

TEST_F(OptionsDialogTest, FailedDialogLeavesTheRecord) {
  WinapiUserSetCheck(1005, BST_CHECKED);
  WinapiUserFailDialog(CDERR_MEMALLOCFAILURE);
  ImportOptions options = Options("00100100");
  EXPECT_EQ(ChooseHtmlFile(path_, sizeof path_, &options, &update_), 0);
  EXPECT_EQ(Digits(options), "00100100");
  EXPECT_EQ(path_[0], '\0');
}

// The working state comes from the caller's record at every call, not from the last dialog.
TEST_F(OptionsDialogTest, EachCallStartsFromItsOwnRecord) {
  WinapiUserSelectComboItem(1007, 1);
  WinapiUserSetCheck(1008, BST_UNCHECKED);
  WinapiUserChoosePath(PagePath("first.html"));
  ImportOptions first = Options("10010011");
  ASSERT_EQ(ChooseHtmlFile(path_, sizeof path_, &first, &update_), 1);
  EXPECT_EQ(Digits(first), "10010100");

  WinapiUserSetCheck(1005, BST_CHECKED);
  WinapiUserCancel();
  ImportOptions second = Options("01001000");
  EXPECT_EQ(ChooseHtmlFile(path_, sizeof path_, &second, &update_), 0);

  WinapiUserChoosePath(PagePath("third.html"));
  ImportOptions third = Options("00100001");
  ASSERT_EQ(ChooseHtmlFile(path_, sizeof path_, &third, &update_), 1);
  EXPECT_EQ(Selection(1007), 0);
  EXPECT_EQ(Selection(1006), 1);
  EXPECT_EQ(Check(1005), BST_UNCHECKED);
  EXPECT_EQ(Check(1008), BST_CHECKED);
  EXPECT_EQ(Digits(third), "00101001");
}

// The update flag beside the record: an action for one import, so the box opens unchecked
// whatever the flag held (a run that was an update leaves it 1); read back as 0 or 1 on OK, left
// as it was on cancel and on a failed dialog.
TEST_F(OptionsDialogTest, UpdateFlagRules) {
  enum class End { kOk, kCancel, kFail };
  static const struct {
    uint8_t before;
    int change;  // -1 none, else the check state the author sets
    End end;
    WPARAM shown;
    uint8_t after;
  } kCases[] = {
      {0, -1, End::kOk, BST_UNCHECKED, 0},        {1, -1, End::kOk, BST_UNCHECKED, 0},
      {7, -1, End::kOk, BST_UNCHECKED, 0},        {0, BST_CHECKED, End::kOk, BST_CHECKED, 1},
      {1, BST_CHECKED, End::kOk, BST_CHECKED, 1}, {1, BST_UNCHECKED, End::kOk, BST_UNCHECKED, 0},
      {0, BST_CHECKED, End::kCancel, BST_CHECKED, 0},
      {1, BST_UNCHECKED, End::kCancel, BST_UNCHECKED, 1},
      {0, BST_CHECKED, End::kFail, 100, 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::to_string(c.before) + " change " + std::to_string(c.change) + " end " +
                 std::to_string(static_cast<int>(c.end)));
    WinapiReset();
    WinapiAttachModule(kModule, script_.c_str());
    if (c.change >= 0) WinapiUserSetCheck(1009, static_cast<WPARAM>(c.change));
    if (c.end == End::kOk) WinapiUserChoosePath(PagePath("page.html"));
    if (c.end == End::kCancel) WinapiUserCancel();
    if (c.end == End::kFail) WinapiUserFailDialog(CDERR_MEMALLOCFAILURE);
    ImportOptions options = Options("10100101");
    update_ = c.before;
    EXPECT_EQ(ChooseHtmlFile(path_, sizeof path_, &options, &update_), c.end == End::kOk ? 1 : 0);
    EXPECT_EQ(update_, c.after);
    EXPECT_EQ(Digits(options), "10100101") << "the flag is no byte of the record";
    if (c.end != End::kFail) {
      EXPECT_EQ(Check(1009), c.shown);
    }
  }
}

// The folder must exist but the file need not: opening it is the import run's business.
TEST_F(OptionsDialogTest, FileThatDoesNotExistIsStillChosen) {
  const std::string missing = PagePath("no-such-page.html");
  WinapiUserChoosePath(missing);
  ImportOptions options = Options("01001000");
  EXPECT_EQ(ChooseHtmlFile(path_, sizeof path_, &options, &update_), 1);
  EXPECT_EQ(std::string(path_), missing);
}

TEST_F(OptionsDialogTest, HookAnswersZeroToEveryMessage) {
  WinapiUserSelectComboItem(1006, 2);
  WinapiUserChoosePath(PagePath("page.html"));
  ImportOptions options = Options("01001000");
  ASSERT_EQ(ChooseHtmlFile(path_, sizeof path_, &options, &update_), 1);
  const auto& calls = WinapiLastOpenFile().hookCalls;
  ASSERT_GE(calls.size(), 4u);
  EXPECT_EQ(calls.front().message, WM_INITDIALOG);
  for (const WinapiHookCall& call : calls) {
    EXPECT_EQ(call.answer, 0u) << "message " << call.message << " code " << call.notifyCode;
  }
  // The hook also answers a message straight from outside a dialog without touching anything.
  EXPECT_EQ(OptionsHook(nullptr, WM_COMMAND, 0, 0), 0u);
}

TEST_F(OptionsDialogTest, NoBufferOrNoRecordShowsNoDialog) {
  ImportOptions options = Options("01001000");
  EXPECT_EQ(ChooseHtmlFile(nullptr, 1024, &options, &update_), 0);
  EXPECT_EQ(ChooseHtmlFile(path_, 0, &options, &update_), 0);
  EXPECT_EQ(ChooseHtmlFile(path_, sizeof path_, nullptr, &update_), 0);
  EXPECT_EQ(ChooseHtmlFile(path_, sizeof path_, &options, nullptr), 0);
  EXPECT_EQ(WinapiOpenFileCalls(), 0u);
  EXPECT_EQ(Digits(options), "01001000");
}

}  // namespace
