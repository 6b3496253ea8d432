// Inside the stand-in: the resource compiler's part, for the dialog templates of a module's
// resource script, as much of it as the module's own script uses. Reads the classic DIALOG
// statement (STYLE, CAPTION, FONT, MENU, CLASS and CONTROL lines) with the preprocessor lines a
// script needs (#include, #define, #ifdef, #pragma), and gives values the meaning the Windows
// resource compiler gives them: a DIALOG without STYLE is WS_POPUP | WS_BORDER | WS_SYSMENU,
// CAPTION adds WS_CAPTION, FONT adds DS_SETFONT, and a CONTROL starts from WS_CHILD | WS_VISIBLE,
// which NOT can clear. Anything else is refused with the line it is on, never misread.
#pragma once

#include <string>
#include <vector>

#include "winapi/dialog_control.h"
#include "winapi/win32.h"

struct ResourceDialog {
  bool named = false;  // a template named by text rather than by number
  int id = 0;
  std::string name;
  int x = 0, y = 0, width = 0, height = 0;
  DWORD style = 0;
  DWORD exStyle = 0;
  bool hasCaption = false;
  std::string caption;
  bool hasMenu = false;
  bool hasClass = false;
  int fontSize = 0;
  std::string fontFace;
  std::vector<WinapiDialogControl> controls;  // as the template gives them
};

// Finds the dialog template `templateName` (an id made with MAKEINTRESOURCEA, or a name) in
// `script`. Answers 0 with *dialog filled; CDERR_FINDRESFAILURE when the script holds no such
// dialog; CDERR_LOADRESFAILURE when the script cannot be read, with the reason in *problem.
DWORD FindDialogTemplate(const std::string& script, LPCSTR templateName, ResourceDialog* dialog,
                         std::string* problem);

// Header files the script may include with quotes, by the path it writes (embedded at build time
// from the repository, the include directory the Windows build gives its resource compiler).
struct ResourceHeader {
  const char* path;
  const char* text;
};
extern const ResourceHeader kResourceHeaders[];
extern const size_t kResourceHeaderCount;
