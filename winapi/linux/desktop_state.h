// Inside the stand-in: what the desktop offers the other parts.
#pragma once

struct WinapiMessageBoxRecord;
// A message box the stand-in's own windows show (the open-file dialog's warnings), recorded with
// those the module shows.
void WinapiShowSystemMessageBox(const WinapiMessageBoxRecord& box);
