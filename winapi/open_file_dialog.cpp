// The Explorer-style open-file dialog of the stand-in: checks the caller's record the way the
// system does, builds the child dialog from the module's resource script and lays it out beside
// the system's own controls (open_file_layout.cpp), talks to the hook with the messages the system
// sends, and lets the simulated user of winapi/control.h answer it.
#include <cstdio>
#include <cstring>
#include <deque>
#include <string>
#include <strings.h>
#include <sys/stat.h>

#include "winapi/control.h"
#include "winapi/linux/desktop_state.h"
#include "winapi/linux/part_resets.h"
#include "winapi/linux/module_registry.h"
#include "winapi/linux/open_file_layout.h"
#include "winapi/linux/resource_script.h"
#include "winapi/win32.h"

namespace {

// A filter list longer than this is taken as one that was never ended.
constexpr size_t kMaxFilterBytes = 32768;

struct UserAction {
  enum class Kind { ChoosePath, SelectItem, SetCheck, Cancel, Fail } kind = Kind::Cancel;
  std::string path;
  int controlId = 0;
  int item = 0;
  WPARAM check = BST_UNCHECKED;
  DWORD error = 0;
};

struct DialogState {
  std::deque<UserAction> queue;
  std::function<void()> onShown;
  WinapiOpenFileRecord last;
  uint64_t calls = 0;
  DWORD lastError = 0;
  bool up = false;
};

DialogState& Dialog() {
  static DialogState state;
  return state;
}

HWND ChildWindow() { return reinterpret_cast<HWND>(static_cast<uintptr_t>(0x00020040)); }
HWND OpenFileWindow() { return reinterpret_cast<HWND>(static_cast<uintptr_t>(0x00020030)); }

std::string Hex(uint64_t value) {
  char text[24];
  std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(value));
  return text;
}

WinapiDialogControl* FindControl(int id) {
  for (WinapiDialogControl& control : Dialog().last.controls) {
    if (control.id == static_cast<int16_t>(static_cast<uint16_t>(id))) {
      return &control;
    }
  }
  return nullptr;
}

// Copies the caller's record, reading only the fields its size covers and the texts it points to.
void CopyRecord(const OPENFILENAMEA& record, WinapiOpenFileRecord* last) {
  last->owner = record.hwndOwner;
  last->instance = record.hInstance;
  last->hasFilter = record.lpstrFilter != nullptr;
  if (record.lpstrFilter != nullptr) {
    const char* at = record.lpstrFilter;
    const char* end = at + kMaxFilterBytes;
    while (at < end) {
      size_t length = strnlen(at, static_cast<size_t>(end - at));
      if (length == 0) {
        last->filterTerminated = true;
        break;
      }
      std::string description(at, length);
      at += length + 1;
      if (at >= end) {
        break;
      }
      size_t patternLength = strnlen(at, static_cast<size_t>(end - at));
      last->filters.emplace_back(description, std::string(at, patternLength));
      at += patternLength + 1;
    }
  }
  last->hasCustomFilter = record.lpstrCustomFilter != nullptr;
  last->maxCustomFilter = record.nMaxCustFilter;
  last->filterIndex = record.nFilterIndex;
  last->hasFileBuffer = record.lpstrFile != nullptr;
  last->maxFile = record.nMaxFile;
  if (record.lpstrFile != nullptr) {
    last->initialFile.assign(record.lpstrFile, strnlen(record.lpstrFile, record.nMaxFile));
  }
  last->hasFileTitle = record.lpstrFileTitle != nullptr;
  last->maxFileTitle = record.nMaxFileTitle;
  last->hasInitialDir = record.lpstrInitialDir != nullptr;
  last->initialDir = record.lpstrInitialDir != nullptr ? record.lpstrInitialDir : "";
  last->hasTitle = record.lpstrTitle != nullptr;
  last->title = record.lpstrTitle != nullptr ? record.lpstrTitle : "";
  last->flags = record.Flags;
  last->hasDefExt = record.lpstrDefExt != nullptr;
  last->defExt = record.lpstrDefExt != nullptr ? record.lpstrDefExt : "";
  last->custData = record.lCustData;
  last->hook = record.lpfnHook;
  last->templateIsId = IS_INTRESOURCE(record.lpTemplateName);
  if (last->templateIsId) {
    last->templateId = static_cast<int>(reinterpret_cast<ULONG_PTR>(record.lpTemplateName));
  } else {
    last->templateName = record.lpTemplateName;
  }
}

bool Exists(const std::string& path, bool folder) {
  struct stat info;
  if (stat(path.c_str(), &info) != 0) {
    return false;
  }
  return folder ? S_ISDIR(info.st_mode) : true;
}

// What the system's dialog says over itself when a typed path names a folder that is not there
// (the words of the system the stand-in was compared with).
constexpr const char* kPathMissingWarning = "Path does not exist";

// Whether the folder a typed path names exists; a bare name lies in the current folder.
bool FolderExists(const std::string& path) {
  size_t separator = path.find_last_of("/\\");
  if (separator == std::string::npos) {
    return true;
  }
  std::string folder = path.substr(0, separator == 0 ? 1 : separator);
  for (char& c : folder) {
    if (c == '\\') {
      c = '/';
    }
  }
  return Exists(folder, true);
}

// The checks the system makes before it lets a typed path close the dialog.
bool PathAcceptable(const std::string& path, DWORD flags) {
  if (path.empty()) {
    return false;
  }
  if ((flags & OFN_PATHMUSTEXIST) != 0 && !FolderExists(path)) {
    return false;
  }
  if ((flags & OFN_FILEMUSTEXIST) != 0 && !Exists(path, false)) {
    return false;
  }
  return true;
}

UINT_PTR CallHook(LPOFNHOOKPROC hook, UINT message, WPARAM wParam, LPARAM lParam) {
  UINT notifyCode = 0;
  if (message == WM_NOTIFY && lParam != 0) {
    notifyCode = reinterpret_cast<const NMHDR*>(lParam)->code;
  }
  UINT_PTR answer = hook(ChildWindow(), message, wParam, lParam);
  Dialog().last.hookCalls.push_back(WinapiHookCall{message, notifyCode, answer});
  return answer;
}

UINT_PTR Notify(LPOPENFILENAMEA record, UINT code, LPSTR file) {
  OFNOTIFYA notify{};
  notify.hdr.hwndFrom = OpenFileWindow();
  notify.hdr.idFrom = 0;
  notify.hdr.code = code;
  notify.lpOFN = record;
  notify.pszFile = file;
  return CallHook(record->lpfnHook, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&notify));
}

BOOL Fail(DWORD error, const std::string& why) {
  DialogState& state = Dialog();
  state.last.answer = FALSE;
  state.last.extendedError = error;
  state.last.failure = why;
  state.lastError = error;
  return FALSE;
}

// How the simulated user ended the dialog.
struct Outcome {
  enum class Kind { Chosen, Cancelled, Failed } kind = Outcome::Kind::Cancelled;
  std::string path;
  DWORD error = 0;
};

// Takes the queued actions until one ends the dialog; a chosen path the system refuses, or one
// the hook turns down, leaves the dialog up for the next action.
Outcome RunUser(LPOPENFILENAMEA record) {
  DialogState& state = Dialog();
  while (!state.queue.empty()) {
    UserAction action = state.queue.front();
    state.queue.pop_front();
    switch (action.kind) {
      case UserAction::Kind::SelectItem: {
        WinapiDialogControl* control = FindControl(action.controlId);
        if (control == nullptr || control->className != "ComboBox" || action.item < 0 ||
            action.item >= static_cast<int>(control->items.size())) {
          state.last.problems.push_back("user cannot select item " + std::to_string(action.item) +
                                        " of control " + std::to_string(action.controlId));
        } else {
          control->selection = action.item;
        }
        break;
      }
      case UserAction::Kind::SetCheck: {
        WinapiDialogControl* control = FindControl(action.controlId);
        if (control == nullptr || control->className != "Button") {
          state.last.problems.push_back("user cannot check control " +
                                        std::to_string(action.controlId));
        } else {
          control->check = static_cast<uintptr_t>(action.check);
        }
        break;
      }
      case UserAction::Kind::Cancel:
        return Outcome{Outcome::Kind::Cancelled, "", 0};
      case UserAction::Kind::Fail:
        return Outcome{Outcome::Kind::Failed, "", action.error};
      case UserAction::Kind::ChoosePath: {
        if (!PathAcceptable(action.path, record->Flags)) {
          state.last.rejectedPaths.push_back(action.path);
          // With OFN_PATHMUSTEXIST the system's dialog says so in a warning box over itself, and
          // stays open once the user has pressed its OK.
          if ((record->Flags & OFN_PATHMUSTEXIST) != 0 && !FolderExists(action.path)) {
            WinapiMessageBoxRecord warning;
            warning.owner = OpenFileWindow();
            warning.hasText = true;
            warning.text = kPathMissingWarning;
            warning.style = MB_OK | MB_ICONWARNING;
            WinapiShowSystemMessageBox(warning);
          }
          break;
        }
        std::string chosen = action.path;
        std::vector<char> file(chosen.begin(), chosen.end());
        file.push_back('\0');
        if (Notify(record, CDN_FILEOK, file.data()) != 0) {
          state.last.rejectedPaths.push_back(action.path);  // the hook kept the dialog open
          break;
        }
        return Outcome{Outcome::Kind::Chosen, chosen, 0};
      }
    }
  }
  return Outcome{Outcome::Kind::Cancelled, "", 0};
}


// The system's checks of the caller's record before it shows anything: 0 when the dialog can be
// built, else the extended error with the reason in *why.
DWORD CheckRecord(const OPENFILENAMEA& record, std::string* why) {
  if (record.lStructSize != OPENFILENAME_SIZE_VERSION_400A &&
      record.lStructSize != sizeof(OPENFILENAMEA)) {
    *why = "lStructSize " + std::to_string(record.lStructSize) +
           " is neither the old nor the full record's size";
    return CDERR_STRUCTSIZE;
  }
  // What the stand-in simulates: the Explorer-style dialog with a hook and a child template.
  const DWORD needed = OFN_EXPLORER | OFN_ENABLEHOOK | OFN_ENABLETEMPLATE;
  const struct {
    bool wrong;
    DWORD error;
    std::string why;
  } checks[] = {
      {(record.Flags & needed) != needed, CDERR_DIALOGFAILURE,
       "flags " + Hex(record.Flags) + " lack OFN_EXPLORER, OFN_ENABLEHOOK or OFN_ENABLETEMPLATE"},
      {(record.Flags & (OFN_ENABLETEMPLATEHANDLE | OFN_ALLOWMULTISELECT)) != 0,
       CDERR_DIALOGFAILURE, "OFN_ENABLETEMPLATEHANDLE and OFN_ALLOWMULTISELECT are not simulated"},
      {record.lpfnHook == nullptr, CDERR_NOHOOK, "OFN_ENABLEHOOK without lpfnHook"},
      {record.lpTemplateName == nullptr, CDERR_NOTEMPLATE,
       "OFN_ENABLETEMPLATE without lpTemplateName"},
      {record.hInstance == nullptr, CDERR_NOHINSTANCE, "OFN_ENABLETEMPLATE without hInstance"},
      {record.lpstrFile == nullptr || record.nMaxFile == 0, CDERR_INITIALIZATION,
       "no file buffer"},
  };
  for (const auto& check : checks) {
    if (check.wrong) {
      *why = check.why;
      return check.error;
    }
  }
  return 0;
}

// Builds the child dialog from the module's template into *last: 0 when it can be shown, else
// the extended error with the reason in *why. A template that was read but is no child template
// is still recorded.
DWORD BuildDialog(const OPENFILENAMEA& record, WinapiOpenFileRecord* last, std::string* why) {
  const std::string* script = WinapiModuleResources(record.hInstance);
  if (script == nullptr) {
    *why = "hInstance is no attached module";
    return CDERR_FINDRESFAILURE;
  }
  ResourceDialog dialog;
  if (DWORD found = FindDialogTemplate(*script, record.lpTemplateName, &dialog, why); found != 0) {
    return found;
  }
  last->dialogX = dialog.x;
  last->dialogY = dialog.y;
  last->dialogWidth = dialog.width;
  last->dialogHeight = dialog.height;
  last->dialogStyle = dialog.style;
  last->dialogExStyle = dialog.exStyle;
  last->fontSize = dialog.fontSize;
  last->fontFace = dialog.fontFace;
  last->controls = dialog.controls;
  if ((dialog.style & (WS_CHILD | DS_CONTROL)) != (WS_CHILD | DS_CONTROL)) {
    *why = "a child template wants WS_CHILD and DS_CONTROL";
    return CDERR_DIALOGFAILURE;
  }
  LayOutOpenFileDialog(last);
  last->dialogCreated = true;
  return 0;
}

// Shows the dialog to the hook and to the simulated user, and takes it down again.
Outcome RunDialog(LPOPENFILENAMEA record) {
  DialogState& state = Dialog();
  state.up = true;
  CallHook(record->lpfnHook, WM_INITDIALOG, 0, reinterpret_cast<LPARAM>(record));
  Notify(record, CDN_INITDONE, nullptr);
  if (state.onShown) {
    state.onShown();
  }
  Outcome outcome = RunUser(record);
  CallHook(record->lpfnHook, WM_DESTROY, 0, 0);
  state.up = false;
  return outcome;
}

// Gives the caller the chosen path, as the system writes it into the record.
BOOL AnswerChosen(LPOPENFILENAMEA record, const std::string& path) {
  size_t needBytes = path.size() + 1;
  if (needBytes > record->nMaxFile) {
    // Like the system: the first two bytes of the buffer say how many it would take.
    if (record->nMaxFile >= sizeof(WORD)) {
      WORD need = static_cast<WORD>(needBytes > 0xFFFF ? 0xFFFF : needBytes);
      std::memcpy(record->lpstrFile, &need, sizeof need);
    }
    return Fail(FNERR_BUFFERTOOSMALL, "the chosen path does not fit nMaxFile");
  }
  std::memcpy(record->lpstrFile, path.c_str(), needBytes);
  size_t separator = path.find_last_of("/\\");
  size_t nameStart = separator == std::string::npos ? 0 : separator + 1;
  size_t dot = path.find_last_of('.');
  record->nFileOffset = static_cast<WORD>(nameStart);
  record->nFileExtension =
      static_cast<WORD>(dot == std::string::npos || dot < nameStart ? path.size() : dot + 1);
  Dialog().lastError = 0;
  Dialog().last.answer = TRUE;
  return TRUE;
}

}  // namespace

extern "C" BOOL WINAPI GetOpenFileNameA(LPOPENFILENAMEA record) {
  DialogState& state = Dialog();
  if (state.up) {
    // One modal dialog at a time; the last record belongs to the dialog that is up.
    state.lastError = CDERR_DIALOGFAILURE;
    return FALSE;
  }
  ++state.calls;
  state.last = WinapiOpenFileRecord{};
  if (record == nullptr) {
    return Fail(CDERR_INITIALIZATION, "no record");
  }
  state.last.structSize = record->lStructSize;
  std::string why;
  const DWORD refused = CheckRecord(*record, &why);
  if (refused != CDERR_STRUCTSIZE) {
    CopyRecord(*record, &state.last);  // the fields its size covers
  }
  if (refused != 0) {
    return Fail(refused, why);
  }
  if (DWORD error = BuildDialog(*record, &state.last, &why); error != 0) {
    return Fail(error, why);
  }
  const Outcome outcome = RunDialog(record);
  switch (outcome.kind) {
    case Outcome::Kind::Cancelled:
      state.lastError = 0;
      state.last.answer = FALSE;
      return FALSE;
    case Outcome::Kind::Failed:
      return Fail(outcome.error, "the simulated user's script failed the dialog");
    case Outcome::Kind::Chosen:
      break;
  }
  return AnswerChosen(record, outcome.path);
}

extern "C" DWORD WINAPI CommDlgExtendedError(void) { return Dialog().lastError; }

extern "C" LRESULT WINAPI SendDlgItemMessageA(HWND dialog, int itemId, UINT message,
                                              WPARAM wParam, LPARAM lParam) {
  DialogState& state = Dialog();
  std::string what = "message " + Hex(message) + " to control " + std::to_string(itemId);
  if (!state.up || dialog != ChildWindow()) {
    state.last.problems.push_back(what + " of a window that is not the dialog");
    return 0;
  }
  WinapiDialogControl* control = FindControl(itemId);
  if (control == nullptr) {
    state.last.problems.push_back(what + ", which the dialog does not have");
    return 0;
  }
  if (control->className == "ComboBox") {
    int count = static_cast<int>(control->items.size());
    switch (message) {
      case CB_ADDSTRING: {
        if (lParam == 0) {
          return CB_ERR;
        }
        std::string item = reinterpret_cast<LPCSTR>(lParam);
        size_t at = control->items.size();
        if ((control->style & CBS_SORT) != 0) {
          at = 0;
          while (at < control->items.size() && strcasecmp(control->items[at].c_str(), item.c_str()) <= 0) {
            ++at;
          }
        }
        control->items.insert(control->items.begin() + static_cast<std::ptrdiff_t>(at), item);
        return static_cast<LRESULT>(at);
      }
      case CB_GETCOUNT:
        return count;
      case CB_GETCURSEL:
        return control->selection;
      case CB_SETCURSEL: {
        int index = static_cast<int>(static_cast<intptr_t>(wParam));
        if (index < 0 || index >= count) {
          control->selection = CB_ERR;
          return CB_ERR;
        }
        control->selection = index;
        return index;
      }
      case CB_RESETCONTENT:
        control->items.clear();
        control->selection = CB_ERR;
        return CB_OKAY;
      default:
        break;
    }
  } else if (control->className == "Button") {
    switch (message) {
      case BM_GETCHECK:
        return static_cast<LRESULT>(control->check);
      case BM_SETCHECK:
        control->check = static_cast<uintptr_t>(wParam);
        return 0;
      default:
        break;
    }
  }
  state.last.problems.push_back(what + ", a " + control->className + " that does not handle it");
  return 0;
}

void WinapiUserChoosePath(const std::string& path) {
  UserAction action;
  action.kind = UserAction::Kind::ChoosePath;
  action.path = path;
  Dialog().queue.push_back(action);
}

void WinapiUserSelectComboItem(int controlId, int item) {
  UserAction action;
  action.kind = UserAction::Kind::SelectItem;
  action.controlId = controlId;
  action.item = item;
  Dialog().queue.push_back(action);
}

void WinapiUserSetCheck(int controlId, WPARAM check) {
  UserAction action;
  action.kind = UserAction::Kind::SetCheck;
  action.controlId = controlId;
  action.check = check;
  Dialog().queue.push_back(action);
}

void WinapiUserCancel() {
  UserAction action;
  action.kind = UserAction::Kind::Cancel;
  Dialog().queue.push_back(action);
}

void WinapiUserFailDialog(DWORD extendedError) {
  UserAction action;
  action.kind = UserAction::Kind::Fail;
  action.error = extendedError;
  Dialog().queue.push_back(action);
}

size_t WinapiQueuedUserActions() { return Dialog().queue.size(); }

void WinapiOnDialogShown(std::function<void()> callback) { Dialog().onShown = std::move(callback); }

bool WinapiDialogIsUp() { return Dialog().up; }
HWND WinapiDialogWindow() { return ChildWindow(); }
HWND WinapiOpenFileWindow() { return OpenFileWindow(); }

const WinapiOpenFileRecord& WinapiLastOpenFile() { return Dialog().last; }
uint64_t WinapiOpenFileCalls() { return Dialog().calls; }

const WinapiDialogControl* WinapiFindDialogControl(int id) { return FindControl(id); }

void WinapiResetOpenFileDialog() {
  DialogState& state = Dialog();
  state.queue.clear();
  state.onShown = nullptr;
  state.last = WinapiOpenFileRecord{};
  state.calls = 0;
  state.lastError = 0;
  state.up = false;
}
