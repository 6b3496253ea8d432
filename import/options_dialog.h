// The import's first step: the system's open-file dialog, extended at its bottom by the import
// options of dialog template 1000. The import run calls ChooseHtmlFile; the system calls
// OptionsHook while the dialog is up. Both share one module-wide working copy of the options.
#pragma once

#include <cstdint>

#include "support/import_options.h"
#include "winapi/win32.h"

// Shows the dialog, modal to the active window. Gives 1 when the author chose a file: `path`
// (capacity `pathSize` bytes) holds its full path with a NUL, and `options` holds what the
// controls showed, and `updateMembers` the state of "Update Members of an Earlier Import" (0 or 1).
// That box opens unchecked every time, whatever `updateMembers` held: an update is chosen for the
// one import it is asked for, never carried over to the next page. Gives 0 on cancel or any failure of the dialog: `options` is left as it was
// and `path` is empty (or, when the path did not fit, holds what the system wrote there), and so is
// the flag. With no buffer, no room in it, no options or no flag, the dialog is not shown and the
// answer is 0.
int ChooseHtmlFile(char* path, uint32_t pathSize, ImportOptions* options, uint8_t* updateMembers);
// The same, with `linkedPages` the state of "Import Linked Pages" (0 or 1), shown and read back
// as the update flag is.
int ChooseHtmlFile(char* path, uint32_t pathSize, ImportOptions* options, uint8_t* updateMembers,
                   uint8_t* linkedPages);

// The dialog's hook: fills the option controls of the child dialog `window` when it is created
// and reads them back when the author confirms a file. Gives 0 for every message.
UINT_PTR CALLBACK OptionsHook(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
