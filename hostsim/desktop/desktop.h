// The author's side of the desktop during one import: answering the open-file dialog as the
// author would, and seeing what the system showed (the dialog's controls, message boxes) and what
// the module still holds of it (global memory blocks). On Linux this drives the stand-in for the
// Windows calls through its control side (desktop_linux.cpp); on Windows a driver thread works
// the system's own dialog and message box with the window messages an author's mouse and
// keyboard would send (desktop_windows.cpp). Import sessions, the ledger and the tools use it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "winapi/dialog_control.h"

namespace hostsim::desktop {

// What the author does in the open-file dialog. Unset controls stay as the dialog shows them.
struct DialogAnswers {
  bool cancel = false;
  std::string path;                     // the page's full path, typed into the file-name box
  std::optional<int> registrationItem;  // 0 "Default", 1 "Common Center Point", 2 top-left
  std::optional<int> colorItem;         // 0 "32-Bit with Alpha", 1 "24-Bit", 2 "16-Bit"
  std::optional<bool> toScore;
  std::optional<bool> rolloverBehaviours;
  std::optional<bool> updateMembers;
  std::optional<bool> linkedPages;
  // Take a picture of the dialog as it opened, before anything is changed (Windows only: the
  // stand-in draws nothing).
  bool picture = false;
};

// One control of the dialog, as the author found it when it opened: its id, class, text, list
// items and selection, check state, rectangle and visibility. The template's fields (dialog
// units, styles) are left empty by the Windows driver, which reads the live window.
using DialogControl = WinapiDialogControl;

// A message box as the author saw it.
struct MessageBoxSeen {
  std::string text;
  std::string caption;               // the title bar's text
  std::vector<std::string> buttons;  // the buttons' texts, in order
  std::string icon;                  // "warning", "error", "information", "question" or ""
  bool hasOwner = false;
};

struct Report {
  bool dialogShown = false;
  std::string dialogTitle;
  std::vector<DialogControl> controls;  // in the child template's order
  // The system's own controls of the open-file window (its children other than the importer's
  // part), in the window's order: id, class, rect and visible are filled.
  std::vector<DialogControl> systemControls;
  // The importer's part, the child dialog from the template, and the open-file window's client
  // area (0, 0, width, height), in the same client pixels as the controls' rectangles.
  WinapiRect templateRect;
  WinapiRect clientRect;
  std::vector<MessageBoxSeen> messageBoxes;
  std::vector<std::string> problems;  // what the author could not do, or did not expect
  // Paths the dialog refused when the author pressed Open (a folder that does not exist); the
  // author then cancels, having nothing else to choose.
  std::vector<std::string> refusedPaths;
  // What the open-file dialog itself said in its own warning boxes.
  std::vector<std::string> dialogSaid;
  // The dialog's picture when one was asked for: rows top first, 8-bit RGB.
  int32_t pictureWidth = 0;
  int32_t pictureHeight = 0;
  std::vector<uint8_t> pictureRgb;
};

// Forgets every record and puts the desktop back as it was at start.
void Reset();
// Called once the module's library is loaded, before it runs, so that the global memory it takes
// is counted.
void WatchModule(const std::string& libraryPath);
// Gets the author ready for the dialog the next import shows.
void BeginImport(const DialogAnswers& answers);
// Ends the author's part after RunImport answered: what was seen since BeginImport.
Report EndImport();
// Global memory blocks the module allocated and has not freed, and the locks it holds on them.
int64_t LiveGlobalBlocks();
int64_t LiveGlobalLocks();

}  // namespace hostsim::desktop
