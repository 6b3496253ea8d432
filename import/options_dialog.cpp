// The options dialog: the open-file record as the import fills it, the reading and writing rules
// between the 8-byte option record and the working state, and the hook that moves the working
// state into the controls and back.
#include "import/options_dialog.h"

#include "support/module_handle.h"
#include "resources/resource_ids.h"

namespace {

// The open-file flags: Explorer style with our template and hook, no network button, no
// read-only box, the folder must exist but the file need not (opening it is the run's business).
constexpr DWORD kOpenFileFlags = OFN_EXPLORER | OFN_NONETWORKBUTTON | OFN_PATHMUSTEXIST |
                                 OFN_ENABLETEMPLATE | OFN_ENABLEHOOK | OFN_HIDEREADONLY;
static_assert(kOpenFileFlags == 0xA0864);

// One pair, "HTML (*.htm)" and its patterns, and the empty string that ends the list.
constexpr char kFilter[] = "HTML (*.htm)\0*.htm;*.html\0";
constexpr char kTitle[] = "Open Lumora HTML";

constexpr int kRegistrationDefault = 0;
constexpr int kRegistrationCenter = 1;
constexpr int kRegistrationTopLeft = 2;
constexpr int kChoiceCount = 3;

constexpr const char* kColourItems[kChoiceCount] = {"32-Bit with Alpha", "24-Bit", "16-Bit"};
constexpr const char* kRegistrationItems[kChoiceCount] = {"Default", "Common Center Point",
                                                          "Common Top-Left Point"};

// The options while the dialog is up. The hook gets no pointer to them (the dialog's custom data
// is 0), so they live here, one set for the whole module, without a lock: only one dialog is ever
// up, and the thread rule (host/module_exports.h) has only one call in the module at a time.
struct WorkingOptions {
  uint8_t toScore = 0;
  int registrationChoice = kRegistrationDefault;
  uint8_t color32Alpha = 0;
  uint8_t color24 = 0;
  uint8_t color16 = 0;
  uint8_t rolloverBehaviours = 0;
  uint8_t updateMembers = 0;
  uint8_t linkedPages = 0;
};
WorkingOptions working;

// A record read into the dialog may have any bytes set; the later registration mode wins, and of
// the colours 16-bit wins over 24-bit, which wins over 32-bit (see ShowOptions).
void LoadWorkingOptions(const ImportOptions& options, uint8_t linkedPages) {
  // An action for this import, not an option: the box never opens checked.
  working.updateMembers = 0;
  working.linkedPages = linkedPages != 0 ? 1 : 0;
  working.toScore = options.toScore;
  working.registrationChoice = kRegistrationDefault;
  if (options.regCenter != 0) {
    working.registrationChoice = kRegistrationCenter;
  }
  if (options.regTopLeft != 0) {
    working.registrationChoice = kRegistrationTopLeft;
  }
  working.color32Alpha = options.color32Alpha;
  working.color24 = options.color24;
  working.color16 = options.color16;
  working.rolloverBehaviours = options.rolloverBehaviours;
}

// A record written back has exactly one registration byte and exactly one colour byte set.
void StoreWorkingOptions(ImportOptions* options, uint8_t* updateMembers, uint8_t* linkedPages) {
  *updateMembers = working.updateMembers;
  *linkedPages = working.linkedPages;
  options->toScore = working.toScore;
  options->regDefault = working.registrationChoice == kRegistrationDefault ? 1 : 0;
  options->regCenter = working.registrationChoice == kRegistrationCenter ? 1 : 0;
  options->regTopLeft = working.registrationChoice == kRegistrationTopLeft ? 1 : 0;
  options->color32Alpha = working.color32Alpha;
  options->color24 = working.color24;
  options->color16 = working.color16;
  options->rolloverBehaviours = working.rolloverBehaviours;
}

LRESULT Send(HWND window, int control, UINT message, WPARAM wParam, LPARAM lParam) {
  return SendDlgItemMessageA(window, control, message, wParam, lParam);
}

void ShowOptions(HWND window) {
  for (const char* item : kColourItems) {
    Send(window, IDC_COLOR_LIST, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
  }
  int colour = working.color16 != 0 ? 2 : working.color24 != 0 ? 1 : 0;
  Send(window, IDC_COLOR_LIST, CB_SETCURSEL, static_cast<WPARAM>(colour), 0);
  for (const char* item : kRegistrationItems) {
    Send(window, IDC_REGISTRATION_LIST, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
  }
  Send(window, IDC_REGISTRATION_LIST, CB_SETCURSEL,
       static_cast<WPARAM>(working.registrationChoice), 0);
  Send(window, IDC_IMPORT_TO_SCORE, BM_SETCHECK, working.toScore != 0 ? BST_CHECKED : BST_UNCHECKED,
       0);
  Send(window, IDC_ROLLOVER_BEHAVIOURS, BM_SETCHECK,
       working.rolloverBehaviours != 0 ? BST_CHECKED : BST_UNCHECKED, 0);
  Send(window, IDC_UPDATE_MEMBERS, BM_SETCHECK,
       working.updateMembers != 0 ? BST_CHECKED : BST_UNCHECKED, 0);
  Send(window, IDC_LINKED_PAGES, BM_SETCHECK, working.linkedPages != 0 ? BST_CHECKED : BST_UNCHECKED,
       0);
}

// A list without a selection (which a drop-down list filled and selected at creation does not
// have) keeps its choice as it was, so the record written back still holds exactly one.
void ReadOptions(HWND window) {
  LRESULT colour = Send(window, IDC_COLOR_LIST, CB_GETCURSEL, 0, 0);
  if (colour >= 0 && colour < kChoiceCount) {
    working.color32Alpha = colour == 0 ? 1 : 0;
    working.color24 = colour == 1 ? 1 : 0;
    working.color16 = colour == 2 ? 1 : 0;
  }
  LRESULT registration = Send(window, IDC_REGISTRATION_LIST, CB_GETCURSEL, 0, 0);
  if (registration >= 0 && registration < kChoiceCount) {
    working.registrationChoice = static_cast<int>(registration);
  }
  working.toScore = Send(window, IDC_IMPORT_TO_SCORE, BM_GETCHECK, 0, 0) == BST_CHECKED ? 1 : 0;
  working.rolloverBehaviours =
      Send(window, IDC_ROLLOVER_BEHAVIOURS, BM_GETCHECK, 0, 0) == BST_CHECKED ? 1 : 0;
  working.updateMembers =
      Send(window, IDC_UPDATE_MEMBERS, BM_GETCHECK, 0, 0) == BST_CHECKED ? 1 : 0;
  working.linkedPages = Send(window, IDC_LINKED_PAGES, BM_GETCHECK, 0, 0) == BST_CHECKED ? 1 : 0;
}

}  // namespace

UINT_PTR CALLBACK OptionsHook(HWND window, UINT message, WPARAM /*wParam*/, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    ShowOptions(window);
  } else if (message == WM_NOTIFY && lParam != 0) {
    const NMHDR* header = reinterpret_cast<const NMHDR*>(lParam);
    if (header->code == CDN_FILEOK) {
      ReadOptions(window);
    }
  }
  return 0;
}

int ChooseHtmlFile(char* path, uint32_t pathSize, ImportOptions* options, uint8_t* updateMembers) {
  // Linked pages stay off for a caller that does not ask about them.
  uint8_t linkedPages = 0;
  return ChooseHtmlFile(path, pathSize, options, updateMembers, &linkedPages);
}

int ChooseHtmlFile(char* path, uint32_t pathSize, ImportOptions* options, uint8_t* updateMembers,
                   uint8_t* linkedPages) {
  if (path == nullptr || pathSize == 0 || options == nullptr || updateMembers == nullptr ||
      linkedPages == nullptr) {
    return 0;
  }
  path[0] = '\0';

  OPENFILENAMEA record{};
  record.lStructSize = OPENFILENAME_SIZE_VERSION_400A;
  record.hwndOwner = GetActiveWindow();
  record.hInstance = moduleHandle;
  record.lpstrFilter = kFilter;
  record.lpstrCustomFilter = nullptr;
  record.nMaxCustFilter = 0;
  record.nFilterIndex = 0;
  record.lpstrFile = path;
  record.nMaxFile = pathSize;
  record.lpstrFileTitle = nullptr;
  record.nMaxFileTitle = 0;
  record.lpstrInitialDir = nullptr;
  record.lpstrTitle = kTitle;
  record.Flags = kOpenFileFlags;
  record.lpstrDefExt = nullptr;
  record.lCustData = 0;
  record.lpfnHook = OptionsHook;
  record.lpTemplateName = MAKEINTRESOURCEA(IDD_IMPORT_OPTIONS);

  LoadWorkingOptions(*options, *linkedPages);
  if (GetOpenFileNameA(&record) != 0) {
    StoreWorkingOptions(options, updateMembers, linkedPages);
    return 1;
  }
  // Cancel and failure end the run alike, so the reason is fetched and dropped.
  (void)CommDlgExtendedError();
  return 0;
}
