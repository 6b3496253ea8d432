// Inside the stand-in: where its open-file dialog puts the template's controls and its own.
#pragma once

#include "winapi/control.h"

// Fills the rectangles and visibility of `dialog`'s template controls, its standard controls, the
// child dialog's rectangle and the window's client area, from the template as read.
void LayOutOpenFileDialog(WinapiOpenFileRecord* dialog);
