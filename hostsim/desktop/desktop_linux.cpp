// The author on the Linux stand-in for the Windows calls: the dialog answers are queued as the
// stand-in's scripted user, and what the author saw is read back from its records.
#include "hostsim/desktop/desktop.h"

#include "resources/resource_ids.h"
#include "winapi/control.h"

namespace hostsim::desktop {
namespace {

size_t boxesBefore = 0;
uint64_t dialogsBefore = 0;
// The importer's controls as the author found them when the dialog opened.
std::vector<WinapiDialogControl> controlsShown;

// The title bar the system shows for a box given no caption.
constexpr const char* kDefaultMessageBoxCaption = "Error";

// The style's icon and button fields, as the system reads them.
constexpr UINT kIconBits = 0xF0;
constexpr UINT kButtonBits = 0x0F;

std::string IconOf(UINT style) {
  switch (style & kIconBits) {
    case MB_ICONWARNING: return "warning";
    case MB_ICONERROR: return "error";
    case MB_ICONINFORMATION: return "information";
    default: return "";
  }
}

std::vector<std::string> ButtonsOf(UINT style) {
  switch (style & kButtonBits) {
    case MB_OK: return {"OK"};
    case MB_OKCANCEL: return {"OK", "Cancel"};
    default: return {"style " + std::to_string(style & kButtonBits)};
  }
}

}  // namespace

void Reset() {
  WinapiReset();
  boxesBefore = 0;
  dialogsBefore = 0;
  controlsShown.clear();
}

// The stand-in counts every block itself.
void WatchModule(const std::string&) {}

void BeginImport(const DialogAnswers& answers) {
  boxesBefore = WinapiMessageBoxes().size();
  dialogsBefore = WinapiOpenFileCalls();
  controlsShown.clear();
  WinapiOnDialogShown([] { controlsShown = WinapiLastOpenFile().controls; });
  if (answers.cancel) {
    WinapiUserCancel();
    return;
  }
  if (answers.registrationItem) {
    WinapiUserSelectComboItem(IDC_REGISTRATION_LIST, *answers.registrationItem);
  }
  if (answers.colorItem) WinapiUserSelectComboItem(IDC_COLOR_LIST, *answers.colorItem);
  if (answers.toScore) {
    WinapiUserSetCheck(IDC_IMPORT_TO_SCORE, *answers.toScore ? BST_CHECKED : BST_UNCHECKED);
  }
  if (answers.rolloverBehaviours) {
    WinapiUserSetCheck(IDC_ROLLOVER_BEHAVIOURS,
                       *answers.rolloverBehaviours ? BST_CHECKED : BST_UNCHECKED);
  }
  if (answers.updateMembers) {
    WinapiUserSetCheck(IDC_UPDATE_MEMBERS, *answers.updateMembers ? BST_CHECKED : BST_UNCHECKED);
  }
  if (answers.linkedPages) {
    WinapiUserSetCheck(IDC_LINKED_PAGES, *answers.linkedPages ? BST_CHECKED : BST_UNCHECKED);
  }
  WinapiUserChoosePath(answers.path);
}

Report EndImport() {
  Report report;
  if (WinapiOpenFileCalls() > dialogsBefore) {
    const WinapiOpenFileRecord& dialog = WinapiLastOpenFile();
    report.dialogShown = dialog.dialogCreated;
    report.dialogTitle = dialog.title;
    report.controls = controlsShown;
    report.systemControls = dialog.systemControls;
    report.templateRect = dialog.templateRect;
    report.clientRect = dialog.clientRect;
    report.problems = dialog.problems;
    report.refusedPaths = dialog.rejectedPaths;
  }
  const auto& boxes = WinapiMessageBoxes();
  for (size_t i = boxesBefore; i < boxes.size(); ++i) {
    // The dialog's own warnings are the dialog's words, not the import's.
    if (boxes[i].owner == WinapiOpenFileWindow()) {
      report.dialogSaid.push_back(boxes[i].text);
      continue;
    }
    MessageBoxSeen seen;
    seen.text = boxes[i].text;
    seen.caption = boxes[i].hasCaption ? boxes[i].caption : kDefaultMessageBoxCaption;
    seen.buttons = ButtonsOf(boxes[i].style);
    seen.icon = IconOf(boxes[i].style);
    seen.hasOwner = boxes[i].owner != nullptr;
    report.messageBoxes.push_back(seen);
  }
  boxesBefore = boxes.size();
  WinapiOnDialogShown(nullptr);
  return report;
}

int64_t LiveGlobalBlocks() { return static_cast<int64_t>(WinapiLiveGlobalBlockCount()); }

int64_t LiveGlobalLocks() {
  int64_t locks = 0;
  for (const WinapiGlobalBlock& block : WinapiLiveGlobalBlocks()) locks += block.lockCount;
  return locks;
}

}  // namespace hostsim::desktop
