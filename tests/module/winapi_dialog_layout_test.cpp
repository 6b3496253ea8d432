// Where the stand-in's open-file dialog puts the template's controls and its own: by the rule the
// system follows around the placeholder of its standard controls, with the standard area measured
// under Wine. The options dialog of resources/options_dialog.rc must show every option.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "support/desktop_fixture.h"
#include "tests/module/winapi_dialog_layout.h"

namespace {

const HINSTANCE kModule = reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(0x530000));

class DialogLayoutTest : public DesktopTest {
 protected:
  // The dialog of template `id` in `script`, opened and cancelled.
  const WinapiOpenFileRecord& Show(const std::string& script, int id) {
    WinapiAttachModule(kModule, script.c_str());
    OPENFILENAMEA record{};
    record.lStructSize = OPENFILENAME_SIZE_VERSION_400A;
    record.hInstance = kModule;
    record.lpstrFile = file_;
    record.nMaxFile = sizeof file_;
    record.Flags = OFN_EXPLORER | OFN_ENABLEHOOK | OFN_ENABLETEMPLATE;
    record.lpfnHook = [](HWND, UINT, WPARAM, LPARAM) -> UINT_PTR { return 0; };
    record.lpTemplateName = MAKEINTRESOURCEA(id);
    WinapiUserCancel();
    GetOpenFileNameA(&record);
    return WinapiLastOpenFile();
  }

  char file_[260] = "";
};

lmtest::DialogLayout LayoutOf(const WinapiOpenFileRecord& dialog) {
  lmtest::DialogLayout layout;
  for (const WinapiDialogControl& c : dialog.controls) {
    layout.options.push_back({c.id, c.text, c.rect, c.visible});
  }
  for (const WinapiDialogControl& c : dialog.systemControls) {
    layout.system.push_back({c.id, c.text, c.rect, c.visible});
  }
  layout.templateRect = dialog.templateRect;
  layout.clientRect = dialog.clientRect;
  return layout;
}

TEST_F(DialogLayoutTest, TheOptionsDialogShowsEveryOptionBelowTheSystemsControls) {
  const WinapiOpenFileRecord& dialog = Show(OptionsDialogScript(), 1000);
  ASSERT_TRUE(dialog.dialogCreated) << dialog.failure;
  EXPECT_THAT(lmtest::LayoutFaults(LayoutOf(dialog)), ::testing::IsEmpty());
  ASSERT_FALSE(dialog.systemControls.empty());
}

// The check above is worth something only if it sees the fault it is there for: with the
// placeholder enclosing the option rows, as the template once had it, the system moves the
// rollover box up over the Color list.
TEST_F(DialogLayoutTest, APlaceholderEnclosingTheOptionRowsHidesOne) {
  std::string script = OptionsDialogScript();
  const std::string placeholder = "SS_LEFT, 8, 8, 230, 144";
  const size_t at = script.find(placeholder);
  ASSERT_NE(at, std::string::npos);
  script.replace(at, placeholder.size(), "SS_LEFT, 8, 8, 230, 190");
  const WinapiOpenFileRecord& dialog = Show(script, 1000);
  ASSERT_TRUE(dialog.dialogCreated) << dialog.failure;
  const std::vector<std::string> faults = lmtest::LayoutFaults(LayoutOf(dialog));
  EXPECT_THAT(faults,
              ::testing::Contains(::testing::StartsWith("1007 [93,234,213,254] overlaps 1008")));
  EXPECT_THAT(faults, ::testing::Contains(::testing::HasSubstr("is not below")));
}

// The rule, control by control: dialog units of the template's font (6 and 12 pixels per 4 and 8
// units), the placeholder made the standard area's size (420 by 220), and the others moved by the
// difference when they lie below it or to its right.
TEST_F(DialogLayoutTest, ControlsBelowAndRightOfThePlaceholderMoveByTheDifference) {
  const char kScript[] = R"rc(
1 DIALOG 0, 0, 100, 70
STYLE WS_CHILD | DS_CONTROL
BEGIN
  CONTROL "", stc32, "Static", 0, 8, 8, 40, 16
  CONTROL "in", 10, "Static", 0, 10, 10, 4, 4
  CONTROL "below", 11, "Static", 0, 8, 40, 20, 8
  CONTROL "right", 12, "Static", 0, 60, 8, 20, 8
  CONTROL "both", 13, "Button", 0, 60, 40, 20, 8
  CONTROL "", 14, "ComboBox", CBS_DROPDOWNLIST, 8, 50, 40, 60
END
)rc";
  const WinapiOpenFileRecord& dialog = Show(kScript, 1);
  ASSERT_TRUE(dialog.dialogCreated) << dialog.failure;
  // The placeholder is 60 by 24 pixels at 12,12: the others move by 360 and by 196.
  static const struct {
    int id;
    WinapiRect rect;
  } kWant[] = {
      {stc32, {12, 12, 432, 232}}, {10, {15, 15, 21, 21}},      {11, {12, 256, 42, 268}},
      {12, {450, 12, 480, 24}},    {13, {450, 256, 480, 268}},  {14, {12, 271, 72, 291}},
  };
  ASSERT_EQ(dialog.controls.size(), std::size(kWant));
  for (size_t i = 0; i < std::size(kWant); ++i) {
    SCOPED_TRACE(kWant[i].id);
    EXPECT_EQ(dialog.controls[i].id, kWant[i].id);
    EXPECT_EQ(dialog.controls[i].rect, kWant[i].rect);
    EXPECT_TRUE(dialog.controls[i].visible);
  }
  // The child grows by what the standard area needs beyond the placeholder.
  EXPECT_EQ(dialog.templateRect, (WinapiRect{0, 0, 150 + 360, 105 + 196}));
  EXPECT_EQ(dialog.clientRect, dialog.templateRect);
  // The standard controls sit in the placeholder's place: Open at 333,165 of the area.
  const auto open = std::find_if(
      dialog.systemControls.begin(), dialog.systemControls.end(),
      [](const WinapiDialogControl& c) { return c.className == "Button" && c.id == IDOK; });
  ASSERT_NE(open, dialog.systemControls.end());
  EXPECT_EQ(open->rect, (WinapiRect{345, 177, 426, 198}));
  EXPECT_TRUE(open->visible);
}

// A placeholder taller than the standard area moves the controls below it up, and the child
// keeps its own size; a template without one has all its controls put below the area.
TEST_F(DialogLayoutTest, ATallPlaceholderMovesControlsUpAndNoPlaceholderPutsThemBelow) {
  const char kScript[] = R"rc(
1 DIALOG 0, 0, 300, 240
STYLE WS_CHILD | DS_CONTROL
BEGIN
  CONTROL "", stc32, "Static", 0, 0, 0, 300, 200
  CONTROL "below", 11, "Static", 0, 0, 200, 20, 8
END
2 DIALOG 0, 0, 20, 20
STYLE WS_CHILD | DS_CONTROL
BEGIN
  CONTROL "", 11, "Static", 0, 0, 0, 20, 8
END
)rc";
  const WinapiOpenFileRecord& tall = Show(kScript, 1);
  ASSERT_TRUE(tall.dialogCreated) << tall.failure;
  ASSERT_EQ(tall.controls.size(), 2u);
  // 200 units are 300 pixels, the area 220: the box below moves up by 80.
  EXPECT_EQ(tall.controls[1].rect, (WinapiRect{0, 300 - 80, 30, 312 - 80}));
  EXPECT_EQ(tall.templateRect, (WinapiRect{0, 0, 450, 360}));

  const WinapiOpenFileRecord& none = Show(kScript, 2);
  ASSERT_TRUE(none.dialogCreated) << none.failure;
  EXPECT_EQ(none.controls[0].rect, (WinapiRect{0, 220, 30, 232}));
  EXPECT_EQ(none.templateRect, (WinapiRect{0, 0, 420, 30 + 220}));
  EXPECT_EQ(none.systemControls.front().rect, (WinapiRect{6, 9, 71, 21}));
}

}  // namespace
