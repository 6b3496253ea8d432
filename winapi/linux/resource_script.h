// Inside the stand-in: the resource compiler's part, for the dialog templates of a module's
// resource script, in the part of the resource language the module's own script is written in:
// line comments, #include of <windows.h> and of the repository's headers, #define of a name as a
// number, #pragma once, and DIALOG templates with STYLE, FONT and CONTROL lines whose values are
// numbers and names joined by |. Values mean what the Windows resource compiler makes of them:
// FONT adds DS_SETFONT, and a CONTROL starts from WS_CHILD | WS_VISIBLE. Anything else is refused
// with the line it is on, never misread.
#pragma once

#include <string>
#include <vector>

#include "winapi/dialog_control.h"
#include "winapi/win32.h"

struct ResourceDialog {
  int id = 0;
  int x = 0, y = 0, width = 0, height = 0;
  DWORD style = 0;
  DWORD exStyle = 0;
  int fontSize = 0;
  std::string fontFace;
  std::vector<WinapiDialogControl> controls;  // as the template gives them
};

// Finds the dialog template `templateName` (an id made with MAKEINTRESOURCEA; the module's
// templates have no text names) in `script`. Answers 0 with *dialog filled; CDERR_FINDRESFAILURE
// when the script holds no such dialog; CDERR_LOADRESFAILURE when the script cannot be read.
// Either way the reason is in *problem.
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
