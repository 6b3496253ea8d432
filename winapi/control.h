// The control side of the Linux stand-in for the Windows calls: what the simulated desktop
// (hostsim, tools and tests) uses to play the user and to look at what the module did. Linux
// only; the module itself never includes this header.
//
// The user of the open-file dialog follows a script queued before GetOpenFileNameA is called (or
// from inside the hook while the dialog is up). After the hook has seen WM_INITDIALOG the dialog
// takes the queued actions in order; "choose a path", "cancel" and "fail" end it. A dialog that
// runs out of actions is cancelled, as by a user who closes it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "winapi/dialog_control.h"
#include "winapi/win32.h"

// Puts the whole desktop back as it was at load: no queued actions, no records, no live blocks
// counted (blocks still alive are freed), counters and fault injection off, the default active
// window. Attached modules stay attached.
void WinapiReset();

// ---- Windows and message boxes

// The window GetActiveWindow gives; nonzero by default.
HWND WinapiDefaultActiveWindow();
void WinapiSetActiveWindow(HWND window);

struct WinapiMessageBoxRecord {
  HWND owner = nullptr;
  bool hasText = false;
  std::string text;
  bool hasCaption = false;  // false for a box with the system's default title
  std::string caption;
  UINT style = 0;
};
// Every MessageBoxA call since the last reset, in order.
const std::vector<WinapiMessageBoxRecord>& WinapiMessageBoxes();

// ---- Global memory

struct WinapiGlobalBlock {
  HGLOBAL handle = nullptr;
  UINT flags = 0;
  SIZE_T size = 0;
  uint32_t lockCount = 0;
};
// Blocks allocated and not yet freed, in order of allocation.
std::vector<WinapiGlobalBlock> WinapiLiveGlobalBlocks();
size_t WinapiLiveGlobalBlockCount();
// The most blocks that were alive at one time since the last reset.
size_t WinapiPeakLiveGlobalBlockCount();
// GlobalAlloc calls since the last reset, failed ones included.
uint64_t WinapiGlobalAllocCalls();
// Makes the `nth` GlobalAlloc call from now (1 = the next one) fail with no handle; 0 disarms.
void WinapiFailGlobalAlloc(uint64_t nth);
// With the fill switched on (tests that look for unwritten bytes switch it on; it is off by
// default, so an import does not pay for it), a block allocated without GMEM_ZEROINIT is filled
// with this byte, so reading it unwritten shows. Blocks asked for zero-filled are always zero.
constexpr uint8_t kWinapiUninitialisedByte = 0xCD;
void WinapiSetUninitialisedFill(bool on);

// ---- The open-file dialog: the simulated user

void WinapiUserChoosePath(const std::string& path);               // type a path and press Open
void WinapiUserSelectComboItem(int controlId, int item);           // pick an item of a list
void WinapiUserSetCheck(int controlId, WPARAM check);             // set a check box (BST_*)
void WinapiUserCancel();                                           // press Cancel
void WinapiUserFailDialog(DWORD extendedError);                    // the dialog itself fails
size_t WinapiQueuedUserActions();

// Called once per dialog after WM_INITDIALOG, before the queued actions are taken; the place to
// look at the controls and queue actions that depend on them. Empty function to clear.
void WinapiOnDialogShown(std::function<void()> callback);

// True from just before WM_INITDIALOG reaches the hook until just after WM_DESTROY has.
bool WinapiDialogIsUp();
// The child dialog window the hook receives (valid while the dialog is up), and the system's
// open-file dialog, its parent.
HWND WinapiDialogWindow();
HWND WinapiOpenFileWindow();

// ---- The open-file dialog: what the module asked for and what the dialog held

struct WinapiHookCall {
  UINT message = 0;
  UINT notifyCode = 0;  // for WM_NOTIFY
  UINT_PTR answer = 0;
};

struct WinapiOpenFileRecord {
  // The caller's record as the dialog found it, texts copied.
  DWORD structSize = 0;
  HWND owner = nullptr;
  HINSTANCE instance = nullptr;
  bool hasFilter = false;
  std::vector<std::pair<std::string, std::string>> filters;  // (description, patterns)
  bool filterTerminated = false;  // the list ended with an empty string
  bool hasCustomFilter = false;
  DWORD maxCustomFilter = 0;
  DWORD filterIndex = 0;
  bool hasFileBuffer = false;
  DWORD maxFile = 0;
  std::string initialFile;  // the file buffer's text when the dialog opened
  bool hasFileTitle = false;
  DWORD maxFileTitle = 0;
  bool hasInitialDir = false;
  std::string initialDir;
  bool hasTitle = false;
  std::string title;
  DWORD flags = 0;
  bool hasDefExt = false;
  std::string defExt;
  LPARAM custData = 0;
  LPOFNHOOKPROC hook = nullptr;
  bool templateIsId = false;
  int templateId = 0;
  std::string templateName;

  // The child dialog, from the template, as it stood when the dialog closed. The fields are also
  // filled for a template that was read but refused (then dialogCreated is false).
  bool dialogCreated = false;
  int dialogX = 0, dialogY = 0, dialogWidth = 0, dialogHeight = 0;
  DWORD dialogStyle = 0;
  DWORD dialogExStyle = 0;
  // The stand-in reads classic DIALOG templates without caption, menu or class, so these four
  // stay false; they are kept for the checks that a template holds none of them.
  bool extendedTemplate = false;
  bool hasCaption = false;
  std::string caption;
  bool hasMenu = false;
  bool hasClass = false;
  int fontSize = 0;
  std::string fontFace;
  std::vector<WinapiDialogControl> controls;
  // Where the dialog put things once it was up, in client pixels of the top-level open-file
  // window: the system's own controls, the child dialog, and the window's client area.
  std::vector<WinapiDialogControl> systemControls;
  WinapiRect templateRect;
  WinapiRect clientRect;

  std::vector<WinapiHookCall> hookCalls;
  std::vector<std::string> problems;  // script actions that could not be taken, stray messages
  std::vector<std::string> rejectedPaths;  // chosen paths the dialog refused (folder missing)
  BOOL answer = FALSE;
  DWORD extendedError = 0;
  std::string failure;  // why the dialog failed, when it did not come from the script
};

// The last GetOpenFileNameA call; `calls` counts all since the last reset.
const WinapiOpenFileRecord& WinapiLastOpenFile();
uint64_t WinapiOpenFileCalls();
// A control of the last dialog by id, or none.
const WinapiDialogControl* WinapiFindDialogControl(int id);
