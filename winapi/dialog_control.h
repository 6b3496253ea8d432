// One control of a dialog, as everyone who looks at it sees it: what the template says of it,
// what it holds, and where the system put it. The Linux stand-in builds it from the resource
// script and keeps it up to date while the dialog runs; the simulated desktop reports it on both
// systems, on Windows read from the system's own window. The standard library only, so that the
// Windows build of the desktop includes it without the stand-in.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A rectangle in pixels: left and top inside it, right and bottom just past it.
struct WinapiRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const WinapiRect&) const = default;
};

struct WinapiDialogControl {
  int id = 0;  // the template's 16-bit id, signed: -1 for the unnamed statics
  std::string className;  // as the system spells it: "Static", "ComboBox", "Button"
  std::string text;
  int x = 0, y = 0, width = 0, height = 0;  // dialog units, as the template gives them
  uint32_t style = 0;
  uint32_t exStyle = 0;
  std::vector<std::string> items;  // combo boxes
  int selection = -1;              // combo boxes: CB_ERR for none
  uintptr_t check = 0;             // buttons: BST_*
  // Where the system placed it once the dialog was up, in client pixels of the top-level
  // open-file window (a drop-down list's closed box, without its list), and whether it shows.
  WinapiRect rect;
  bool visible = false;
};
