// The desktop around the module: the active window and the message boxes it was shown.
#include <vector>

#include "winapi/control.h"
#include "winapi/linux/desktop_state.h"
#include "winapi/linux/part_resets.h"
#include "winapi/win32.h"

namespace {

struct Windows {
  HWND activeWindow = WinapiDefaultActiveWindow();
  std::vector<WinapiMessageBoxRecord> messageBoxes;
};

Windows& Desktop() {
  static Windows windows;
  return windows;
}

}  // namespace

HWND WinapiDefaultActiveWindow() {
  // The host's main window; any fixed value that no other stand-in window uses.
  return reinterpret_cast<HWND>(static_cast<uintptr_t>(0x00010020));
}

void WinapiSetActiveWindow(HWND window) { Desktop().activeWindow = window; }

extern "C" HWND WINAPI GetActiveWindow(void) { return Desktop().activeWindow; }

extern "C" int WINAPI MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  WinapiMessageBoxRecord record;
  record.owner = owner;
  record.hasText = text != nullptr;
  record.text = text != nullptr ? text : "";
  record.hasCaption = caption != nullptr;
  record.caption = caption != nullptr ? caption : "";
  record.style = type;
  Desktop().messageBoxes.push_back(record);
  return IDOK;
}

const std::vector<WinapiMessageBoxRecord>& WinapiMessageBoxes() { return Desktop().messageBoxes; }

void WinapiShowSystemMessageBox(const WinapiMessageBoxRecord& box) {
  Desktop().messageBoxes.push_back(box);
}

void WinapiResetWindows() {
  Desktop().activeWindow = WinapiDefaultActiveWindow();
  Desktop().messageBoxes.clear();
}
