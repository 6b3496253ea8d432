// Inside the stand-in: each part's way back to its state at load, called by WinapiReset.
#pragma once

void WinapiResetGlobalMemory();
void WinapiResetWindows();
void WinapiResetOpenFileDialog();

struct WinapiMessageBoxRecord;
// A message box the stand-in's own windows show (the open-file dialog's warnings), recorded with
// those the module shows.
void WinapiShowSystemMessageBox(const WinapiMessageBoxRecord& box);
