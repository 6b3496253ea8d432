// Inside the stand-in: the open-file dialog's own part as the system the stand-in is compared with
// lays it out, measured there (the dialog report of lumora-import.exe under Wine, template 1000
// with its font, "MS Sans Serif" 8). The Wine comparison compares the stand-in's report with the
// system's, so a measure that no longer holds fails it.
#pragma once

#include "winapi/dialog_control.h"

// Pixels per 4 horizontal and per 8 vertical dialog units of the template's font.
inline constexpr int kDialogBaseX = 7;
inline constexpr int kDialogBaseY = 13;
// A drop-down list's closed box is this high, whatever height its template gives the list.
inline constexpr int kDropDownListHeight = 21;

// The area the standard controls take, which the placeholder of a template is made to fill.
inline constexpr int kStandardAreaWidth = 490;
inline constexpr int kStandardAreaHeight = 239;

struct WinapiStandardControl {
  int id;
  const char* className;
  WinapiRect rect;  // from the area's top-left
  bool visible;
};

// In the window's order. The hidden ones are those the module's flags do not ask for (the
// read-only box, Help) and the views the dialog keeps for other modes.
inline constexpr WinapiStandardControl kStandardControls[] = {
    {1091, "Static", {7, 10, 82, 23}, true},              // "Look in:"
    {1137, "ComboBox", {86, 5, 317, 27}, true},           // the folder list
    {1121, "SHELLDLL_DefView", {7, 33, 483, 171}, true},  // the files
    {1088, "Static", {317, 3, 496, 31}, false},
    {1120, "ListBox", {7, 33, 483, 171}, false},
    {1090, "Static", {9, 182, 107, 208}, true},   // "File name:"
    {1152, "Edit", {110, 179, 373, 199}, true},   // the file name
    {1089, "Static", {9, 211, 107, 237}, true},   // "Files of type:"
    {1136, "ComboBox", {110, 208, 373, 229}, true},
    {1040, "Button", {110, 241, 373, 257}, false},  // "Open as read-only"
    {1, "Button", {389, 179, 484, 202}, true},      // Open
    {2, "Button", {389, 208, 484, 231}, true},      // Cancel
    {1038, "Button", {389, 236, 484, 259}, false},  // Help
    {1, "ToolbarWindow32", {317, 4, 496, 32}, true},
};
