// The author on Windows: a driver thread works the system's own open-file dialog and message box
// while the host's thread is inside RunImport. It finds the dialog by its title among this
// process's windows, reads the importer's controls, sets the ones the answers name, types the
// page's path into the file-name box and presses Open (or Cancel); then it reads every message
// box the import shows and presses its OK button. It sends only what an author's mouse and
// keyboard produce: window messages to the controls.
//
// Global memory is counted by watching the module's own calls: its import table entries for
// GlobalAlloc, GlobalFree, GlobalLock and GlobalUnlock are pointed at counters that call the
// system's functions. The module makes these calls on the host's thread only.
#include "hostsim/desktop/desktop.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "resources/resource_ids.h"

namespace hostsim::desktop {
namespace {

constexpr const char* kDialogTitle = "Open Lumora HTML";
// The system dialog's file-name box (an edit, or a combo box holding one) and its buttons.
constexpr int kFileNameCombo = 0x47C;
constexpr int kFileNameEdit = 0x480;
// The message box's text and icon controls.
constexpr int kMessageBoxText = 0xFFFF;
constexpr int kMessageBoxIcon = 0x440;
// How long the author waits for what should appear before giving up and closing the dialog.
constexpr DWORD kPatienceMs = 20000;
constexpr DWORD kPollMs = 10;
constexpr UINT kSendTimeoutMs = 5000;

// ---- Global memory blocks of the module

// Each live block the module allocated, with the locks it holds on it.
std::map<HGLOBAL, int64_t>& LiveBlocks() {
  static std::map<HGLOBAL, int64_t> blocks;
  return blocks;
}

HGLOBAL WINAPI CountedGlobalAlloc(UINT flags, SIZE_T bytes) {
  HGLOBAL block = GlobalAlloc(flags, bytes);
  if (block != nullptr) LiveBlocks()[block] = 0;
  return block;
}

HGLOBAL WINAPI CountedGlobalFree(HGLOBAL block) {
  HGLOBAL failed = GlobalFree(block);
  if (block != nullptr && failed == nullptr) LiveBlocks().erase(block);
  return failed;
}

LPVOID WINAPI CountedGlobalLock(HGLOBAL block) {
  LPVOID memory = GlobalLock(block);
  auto live = LiveBlocks().find(block);
  if (memory != nullptr && live != LiveBlocks().end()) ++live->second;
  return memory;
}

BOOL WINAPI CountedGlobalUnlock(HGLOBAL block) {
  SetLastError(NO_ERROR);
  const BOOL stillLocked = GlobalUnlock(block);
  // FALSE with no error: the last lock was given back; FALSE with an error: it held none.
  const bool unlocked = stillLocked || GetLastError() == NO_ERROR;
  auto live = LiveBlocks().find(block);
  if (unlocked && live != LiveBlocks().end() && live->second > 0) --live->second;
  return stillLocked;
}

// Points the module's import of `name` from kernel32 at `replacement`.
void PatchImport(HMODULE module, const char* name, void* replacement) {
  auto* base = reinterpret_cast<uint8_t*>(module);
  auto* dos = reinterpret_cast<IMAGE_DOS_HEADER*>(base);
  auto* nt = reinterpret_cast<IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& directory =
      nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  if (directory.VirtualAddress == 0) return;
  for (auto* entry = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + directory.VirtualAddress);
       entry->Name != 0; ++entry) {
    if (_stricmp(reinterpret_cast<const char*>(base + entry->Name), "kernel32.dll") != 0) continue;
    auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + entry->OriginalFirstThunk);
    auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + entry->FirstThunk);
    for (; names->u1.AddressOfData != 0; ++names, ++slots) {
      if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
      auto* byName = reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
      if (std::strcmp(reinterpret_cast<const char*>(byName->Name), name) != 0) continue;
      DWORD old = 0;
      VirtualProtect(&slots->u1.Function, sizeof(slots->u1.Function), PAGE_READWRITE, &old);
      slots->u1.Function = reinterpret_cast<uintptr_t>(replacement);
      VirtualProtect(&slots->u1.Function, sizeof(slots->u1.Function), old, &old);
    }
  }
}

// ---- Reading windows

std::string TextOf(HWND window) {
  char text[1024] = {};
  DWORD_PTR length = 0;
  SendMessageTimeoutA(window, WM_GETTEXT, sizeof(text), reinterpret_cast<LPARAM>(text),
                      SMTO_ABORTIFHUNG, kSendTimeoutMs, &length);
  return std::string(text, strnlen(text, sizeof(text)));
}

std::string ClassOf(HWND window) {
  char name[256] = {};
  GetClassNameA(window, name, sizeof(name));
  return name;
}

LRESULT Send(HWND window, UINT message, WPARAM first, LPARAM second) {
  DWORD_PTR answer = 0;
  SendMessageTimeoutA(window, message, first, second, SMTO_ABORTIFHUNG, kSendTimeoutMs, &answer);
  return static_cast<LRESULT>(answer);
}

struct Search {
  int id;
  HWND found;
};

BOOL CALLBACK MatchId(HWND window, LPARAM context) {
  auto* search = reinterpret_cast<Search*>(context);
  if (GetDlgCtrlID(window) != search->id || !IsWindowVisible(window)) return TRUE;
  search->found = window;
  return FALSE;
}

// A visible control with `id` anywhere below `top`, or none.
HWND FindControl(HWND top, int id) {
  Search search{id, nullptr};
  EnumChildWindows(top, &MatchId, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

struct TopWindows {
  std::vector<HWND> dialogs;
};

BOOL CALLBACK CollectDialog(HWND window, LPARAM context) {
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  if (process == GetCurrentProcessId() && IsWindowVisible(window) && ClassOf(window) == "#32770") {
    reinterpret_cast<TopWindows*>(context)->dialogs.push_back(window);
  }
  return TRUE;
}

std::vector<HWND> ProcessDialogs() {
  TopWindows windows;
  EnumWindows(&CollectDialog, reinterpret_cast<LPARAM>(&windows));
  return windows.dialogs;
}

DialogControl ReadControl(HWND window) {
  DialogControl control;
  control.id = static_cast<int16_t>(GetDlgCtrlID(window));
  control.className = ClassOf(window);
  if (_stricmp(control.className.c_str(), "ComboBox") == 0) {
    const LRESULT count = Send(window, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
      char item[256] = {};
      if (Send(window, CB_GETLBTEXTLEN, i, 0) < static_cast<LRESULT>(sizeof(item))) {
        Send(window, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(item));
      }
      control.items.push_back(item);
    }
    control.selection = static_cast<int>(Send(window, CB_GETCURSEL, 0, 0));
  } else {
    control.text = TextOf(window);
    if (_stricmp(control.className.c_str(), "Button") == 0) {
      control.check = static_cast<uintptr_t>(Send(window, BM_GETCHECK, 0, 0));
    }
  }
  return control;
}

// Where `window` lies in client pixels of `top`.
WinapiRect RectIn(HWND top, HWND window) {
  RECT r{};
  GetWindowRect(window, &r);
  MapWindowPoints(HWND_DESKTOP, top, reinterpret_cast<POINT*>(&r), 2);
  return WinapiRect{r.left, r.top, r.right, r.bottom};
}

// The open-file window's own controls and the importer's part in it, as they were laid out.
void ReadLayout(HWND dialog, HWND child, Report& report) {
  for (HWND control = GetWindow(child, GW_CHILD); control != nullptr;
       control = GetWindow(control, GW_HWNDNEXT)) {
    DialogControl read = ReadControl(control);
    read.rect = RectIn(dialog, control);
    read.visible = IsWindowVisible(control) != FALSE;
    report.controls.push_back(read);
  }
  for (HWND control = GetWindow(dialog, GW_CHILD); control != nullptr;
       control = GetWindow(control, GW_HWNDNEXT)) {
    if (control == child) continue;
    DialogControl standard;
    standard.id = static_cast<int16_t>(GetDlgCtrlID(control));
    standard.className = ClassOf(control);
    standard.rect = RectIn(dialog, control);
    standard.visible = IsWindowVisible(control) != FALSE;
    report.systemControls.push_back(standard);
  }
  report.templateRect = RectIn(dialog, child);
  RECT client{};
  GetClientRect(dialog, &client);
  report.clientRect = WinapiRect{client.left, client.top, client.right, client.bottom};
}

std::string IconName(HWND box) {
  HWND icon = GetDlgItem(box, kMessageBoxIcon);
  if (icon == nullptr) return "";
  const auto shown = reinterpret_cast<HICON>(Send(icon, STM_GETICON, 0, 0));
  if (shown == nullptr) return "";
  const struct {
    LPCSTR id;
    const char* name;
  } kIcons[] = {{IDI_WARNING, "warning"},
                {IDI_ERROR, "error"},
                {IDI_INFORMATION, "information"},
                {IDI_QUESTION, "question"}};
  for (const auto& known : kIcons) {
    if (LoadIconA(nullptr, known.id) == shown) return known.name;
  }
  return "other";
}

// ---- The author

struct Session {
  DialogAnswers answers;
  std::atomic<bool> stop{false};
  Report report;
  HANDLE thread = nullptr;
  HWND dialog = nullptr;      // the open-file dialog once found
  DWORD confirmedAt = 0;      // when Open was pressed, 0 before
};

Session* current = nullptr;

bool WaitFor(Session& session, DWORD patience, HWND* found, const std::function<HWND()>& look) {
  const DWORD start = GetTickCount();
  while (!session.stop.load()) {
    if ((*found = look()) != nullptr) return true;
    if (GetTickCount() - start > patience) return false;
    Sleep(kPollMs);
  }
  return false;
}

// The dialog's window as the screen shows it.
void TakePicture(HWND dialog, Report& report) {
  // The dialog paints on its own thread; give it a moment after its controls appeared.
  Sleep(500);
  RECT frame{};
  if (!GetWindowRect(dialog, &frame)) return;
  const int width = frame.right - frame.left;
  const int height = frame.bottom - frame.top;
  if (width <= 0 || height <= 0 || width > 4096 || height > 4096) return;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
  HGDIOBJ previous = SelectObject(memory, bitmap);
  const bool copied = BitBlt(memory, 0, 0, width, height, screen, frame.left, frame.top, SRCCOPY);
  SelectObject(memory, previous);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // rows top first
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  std::vector<uint8_t> bgrx(static_cast<size_t>(width) * height * 4);
  const bool read = copied && GetDIBits(memory, bitmap, 0, height, bgrx.data(), &info,
                                        DIB_RGB_COLORS) == height;
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  if (!read) {
    report.problems.push_back("the dialog's picture could not be taken");
    return;
  }
  report.pictureWidth = width;
  report.pictureHeight = height;
  report.pictureRgb.resize(static_cast<size_t>(width) * height * 3);
  for (size_t i = 0, n = static_cast<size_t>(width) * height; i < n; ++i) {
    report.pictureRgb[i * 3] = bgrx[i * 4 + 2];
    report.pictureRgb[i * 3 + 1] = bgrx[i * 4 + 1];
    report.pictureRgb[i * 3 + 2] = bgrx[i * 4];
  }
}

// Clicks a button as the mouse does; posted, so the author does not wait on what the click opens.
void Click(HWND button) { PostMessageA(button, BM_CLICK, 0, 0); }

void WorkDialog(Session& session, HWND dialog) {
  Report& report = session.report;
  report.dialogShown = true;
  report.dialogTitle = TextOf(dialog);
  HWND colour = nullptr;
  if (!WaitFor(session, kPatienceMs, &colour, [&] { return FindControl(dialog, IDC_COLOR_LIST); })) {
    report.problems.push_back("the dialog shows no importer controls");
    if (HWND cancel = GetDlgItem(dialog, IDCANCEL)) Click(cancel);
    return;
  }
  // The hook fills the lists when the child dialog starts; give it until the lists hold items.
  HWND registration = FindControl(dialog, IDC_REGISTRATION_LIST);
  HWND ignored = nullptr;
  WaitFor(session, kPatienceMs, &ignored, [&]() -> HWND {
    return Send(colour, CB_GETCOUNT, 0, 0) > 0 && registration &&
                   Send(registration, CB_GETCOUNT, 0, 0) > 0
               ? colour
               : nullptr;
  });
  ReadLayout(dialog, GetParent(colour), report);
  if (session.answers.picture) TakePicture(dialog, report);

  const DialogAnswers& answers = session.answers;
  if (answers.cancel) {
    if (HWND cancel = GetDlgItem(dialog, IDCANCEL)) {
      Click(cancel);
    } else {
      report.problems.push_back("the dialog has no Cancel button");
    }
    return;
  }
  if (answers.colorItem) Send(colour, CB_SETCURSEL, *answers.colorItem, 0);
  if (answers.registrationItem && registration) {
    Send(registration, CB_SETCURSEL, *answers.registrationItem, 0);
  }
  const std::pair<int, std::optional<bool>> kChecks[] = {
      {IDC_IMPORT_TO_SCORE, answers.toScore},
      {IDC_ROLLOVER_BEHAVIOURS, answers.rolloverBehaviours},
      {IDC_UPDATE_MEMBERS, answers.updateMembers},
      {IDC_LINKED_PAGES, answers.linkedPages}};
  for (const auto& [id, wanted] : kChecks) {
    HWND box = FindControl(dialog, id);
    if (!wanted || box == nullptr) continue;
    const bool on = Send(box, BM_GETCHECK, 0, 0) == BST_CHECKED;
    // A click toggles an automatic check box; SendMessage so the state is set before Open.
    if (on != *wanted) Send(box, BM_CLICK, 0, 0);
  }
  HWND name = GetDlgItem(dialog, kFileNameCombo);
  if (name == nullptr) name = GetDlgItem(dialog, kFileNameEdit);
  if (name == nullptr) {
    report.problems.push_back("the dialog has no file-name box");
    if (HWND cancel = GetDlgItem(dialog, IDCANCEL)) Click(cancel);
    return;
  }
  Send(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(answers.path.c_str()));
  if (HWND open = GetDlgItem(dialog, IDOK)) {
    Click(open);
    session.confirmedAt = GetTickCount();
  } else {
    report.problems.push_back("the dialog has no Open button");
  }
}

void ReadMessageBox(Session& session, HWND box) {
  MessageBoxSeen seen;
  seen.caption = TextOf(box);
  if (HWND text = GetDlgItem(box, kMessageBoxText)) seen.text = TextOf(text);
  seen.icon = IconName(box);
  seen.hasOwner = GetWindow(box, GW_OWNER) != nullptr;
  HWND ok = nullptr;
  for (HWND control = GetWindow(box, GW_CHILD); control != nullptr;
       control = GetWindow(control, GW_HWNDNEXT)) {
    if (_stricmp(ClassOf(control).c_str(), "Button") != 0 || !IsWindowVisible(control)) continue;
    seen.buttons.push_back(TextOf(control));
    if (GetDlgCtrlID(control) == IDOK) ok = control;
  }
  session.report.messageBoxes.push_back(seen);
  if (ok != nullptr) {
    Click(ok);
  } else {
    session.report.problems.push_back("the message box has no OK button");
    PostMessageA(box, WM_CLOSE, 0, 0);
  }
}

DWORD WINAPI PlayAuthor(LPVOID context) {
  Session& session = *static_cast<Session*>(context);
  std::vector<HWND> handled;
  while (!session.stop.load()) {
    for (HWND window : ProcessDialogs()) {
      if (std::find(handled.begin(), handled.end(), window) != handled.end()) continue;
      handled.push_back(window);
      if (TextOf(window) == kDialogTitle && !session.report.dialogShown) {
        session.dialog = window;
        WorkDialog(session, window);
      } else if (session.dialog != nullptr && GetWindow(window, GW_OWNER) == session.dialog) {
        // The dialog's own box: it refuses the typed path. The author reads it, presses OK and,
        // with nothing else to choose, cancels the dialog.
        HWND text = GetDlgItem(window, kMessageBoxText);
        session.report.dialogSaid.push_back(text ? TextOf(text) : TextOf(window));
        session.report.refusedPaths.push_back(session.answers.path);
        if (HWND ok = GetDlgItem(window, IDOK)) Click(ok);
        Sleep(100);
        if (HWND cancel = GetDlgItem(session.dialog, IDCANCEL)) Click(cancel);
        session.confirmedAt = 0;
      } else if (GetDlgItem(window, kMessageBoxText) != nullptr) {
        ReadMessageBox(session, window);
      } else {
        session.report.problems.push_back("an unexpected window \"" + TextOf(window) + "\"");
        PostMessageA(window, WM_CLOSE, 0, 0);
      }
    }
    // A dialog still up long after Open would keep the import waiting for ever.
    if (session.confirmedAt != 0 && IsWindow(session.dialog) && IsWindowVisible(session.dialog) &&
        GetTickCount() - session.confirmedAt > kPatienceMs) {
      session.report.problems.push_back("the dialog stayed open after Open was pressed");
      if (HWND cancel = GetDlgItem(session.dialog, IDCANCEL)) Click(cancel);
      session.confirmedAt = 0;
    }
    Sleep(kPollMs);
  }
  return 0;
}

}  // namespace

void Reset() {
  if (current != nullptr) EndImport();
}

void WatchModule(const std::string& libraryPath) {
  HMODULE module = GetModuleHandleA(libraryPath.c_str());
  if (module == nullptr) return;
  PatchImport(module, "GlobalAlloc", reinterpret_cast<void*>(&CountedGlobalAlloc));
  PatchImport(module, "GlobalFree", reinterpret_cast<void*>(&CountedGlobalFree));
  PatchImport(module, "GlobalLock", reinterpret_cast<void*>(&CountedGlobalLock));
  PatchImport(module, "GlobalUnlock", reinterpret_cast<void*>(&CountedGlobalUnlock));
}

void BeginImport(const DialogAnswers& answers) {
  Reset();
  current = new Session;
  current->answers = answers;
  current->thread = CreateThread(nullptr, 0, &PlayAuthor, current, 0, nullptr);
  if (current->thread == nullptr) current->report.problems.push_back("no thread for the author");
}

Report EndImport() {
  if (current == nullptr) return Report{};
  Session* session = current;
  current = nullptr;
  session->stop.store(true);
  if (session->thread != nullptr) {
    WaitForSingleObject(session->thread, INFINITE);
    CloseHandle(session->thread);
  }
  Report report = std::move(session->report);
  delete session;
  return report;
}

int64_t LiveGlobalBlocks() { return static_cast<int64_t>(LiveBlocks().size()); }

int64_t LiveGlobalLocks() {
  int64_t locks = 0;
  for (const auto& [block, count] : LiveBlocks()) locks += count;
  return locks;
}

}  // namespace hostsim::desktop
