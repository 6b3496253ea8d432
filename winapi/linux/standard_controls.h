// Inside the stand-in: the open-file dialog's own part as the system the stand-in is compared with
// lays it out, measured there (the dialog report of lumora-import.exe under Wine, template 1000
// with its font, "MS Sans Serif" 8, which Wine draws with the Liberation fonts that the set-up of
// `make wine` installs). The Wine comparison compares the stand-in's report with the
// system's, so a measure that no longer holds fails it.
#pragma once

#include "winapi/dialog_control.h"

// Pixels per 4 horizontal and per 8 vertical dialog units of the template's font.
inline constexpr int kDialogBaseX = 6;
inline constexpr int kDialogBaseY = 12;
// A drop-down list's closed box is this high, whatever height its template gives the list.
inline constexpr int kDropDownListHeight = 20;

// The area the standard controls take, which the placeholder of a template is made to fill.
inline constexpr int kStandardAreaWidth = 420;
inline constexpr int kStandardAreaHeight = 220;

struct WinapiStandardControl {
  int id;
  const char* className;
  WinapiRect rect;  // from the area's top-left
  bool visible;
};

// In the window's order. The hidden ones are those the module's flags do not ask for (the
// read-only box, Help) and the views the dialog keeps for other modes.
inline constexpr WinapiStandardControl kStandardControls[] = {
    {1091, "Static", {6, 9, 71, 21}, true},              // "Look in:"
    {1137, "ComboBox", {74, 5, 272, 27}, true},           // the folder list
    {1121, "SHELLDLL_DefView", {6, 30, 414, 158}, true},  // the files
    {1088, "Static", {272, 3, 425, 29}, false},
    {1120, "ListBox", {6, 30, 414, 158}, false},
    {1090, "Static", {8, 168, 92, 192}, true},   // "File name:"
    {1152, "Edit", {95, 165, 320, 183}, true},   // the file name
    {1089, "Static", {8, 195, 92, 219}, true},   // "Files of type:"
    {1136, "ComboBox", {95, 192, 320, 212}, true},
    {1040, "Button", {95, 222, 320, 237}, false},  // "Open as read-only"
    {1, "Button", {333, 165, 414, 186}, true},     // Open
    {2, "Button", {333, 192, 414, 213}, true},     // Cancel
    {1038, "Button", {333, 218, 414, 239}, false},  // Help
    {1, "ToolbarWindow32", {272, 4, 425, 30}, true},
};
