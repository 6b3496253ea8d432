// Inside the stand-in: each part's way back to its state at load, called by WinapiReset.
#pragma once

void WinapiResetGlobalMemory();
void WinapiResetWindows();
void WinapiResetOpenFileDialog();
