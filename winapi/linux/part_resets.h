// Inside the stand-in: each part's way back to its state at load. Only WinapiReset
// (winapi/reset.cpp) calls them, so no part reaches into another to reset it.
#pragma once

void WinapiResetGlobalMemory();
void WinapiResetWindows();
void WinapiResetOpenFileDialog();
