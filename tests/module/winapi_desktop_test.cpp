// The desktop of the Windows stand-in: message boxes are recorded and answered at once, and the
// active window is the one the simulated desktop says.
#include <gtest/gtest.h>

#include "support/desktop_fixture.h"

namespace {

using DesktopWindowsTest = DesktopTest;

// Checks that a message box returns IDOK at once and leaves a record of what it was given, and
// that the active window follows the test's setting. In both tests WinapiReset comes last and has
// to bring back the starting state.
TEST_F(DesktopWindowsTest, MessageBoxesAreRecordedAndAnsweredAtOnce) {
  EXPECT_EQ(MessageBoxA(nullptr, "No images were found in the HTML.", nullptr,
                        MB_OK | MB_ICONWARNING | MB_TASKMODAL),
            IDOK);
  HWND owner = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x99));
  EXPECT_EQ(MessageBoxA(owner, "second", "Title", MB_OK), IDOK);

  const auto& boxes = WinapiMessageBoxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].owner, nullptr);
  EXPECT_TRUE(boxes[0].hasText);
  EXPECT_EQ(boxes[0].text, "No images were found in the HTML.");
  // A null caption is recorded as absent, which an empty text could not show.
  EXPECT_FALSE(boxes[0].hasCaption);
  // MB_ICONWARNING is 0x30 and MB_TASKMODAL 0x2000; MB_OK adds nothing.
  EXPECT_EQ(boxes[0].style, 0x2030u);
  EXPECT_EQ(boxes[1].owner, owner);
  EXPECT_EQ(boxes[1].text, "second");
  EXPECT_TRUE(boxes[1].hasCaption);
  EXPECT_EQ(boxes[1].caption, "Title");
  EXPECT_EQ(boxes[1].style, 0u);

  WinapiReset();
  EXPECT_TRUE(WinapiMessageBoxes().empty());
}

TEST_F(DesktopWindowsTest, ActiveWindowIsTheDesktopsChoice) {
  EXPECT_NE(GetActiveWindow(), nullptr);
  EXPECT_EQ(GetActiveWindow(), WinapiDefaultActiveWindow());
  // Just a number to compare; no window stands behind it.
  HWND other = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x4242));
  WinapiSetActiveWindow(other);
  EXPECT_EQ(GetActiveWindow(), other);
  WinapiReset();
  EXPECT_EQ(GetActiveWindow(), WinapiDefaultActiveWindow());
}

}  // namespace
