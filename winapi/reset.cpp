// The one reset that puts every part of the stand-in back as it was at load. It sits apart from
// the parts it resets: the open-file dialog shows its warnings on the desktop, and a reset kept in
// the desktop would call back into the dialog, a circle between the two.
#include "winapi/control.h"
#include "winapi/linux/part_resets.h"

void WinapiReset() {
  WinapiResetWindows();
  WinapiResetGlobalMemory();
  WinapiResetOpenFileDialog();
}
