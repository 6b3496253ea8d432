// The 8-byte option record the dialog edits and the preference store keeps under "myData".
#pragma once

#include <cstdint>

struct ImportOptions {
  uint8_t toScore;             // "Import to Score"
  uint8_t regDefault;          // registration "Default"
  uint8_t regCenter;           // registration "Common Center Point"
  uint8_t regTopLeft;          // registration "Common Top-Left Point"
  uint8_t color32Alpha;        // colour "32-Bit with Alpha"
  uint8_t color24;             // colour "24-Bit"
  uint8_t color16;             // colour "16-Bit"
  uint8_t rolloverBehaviours;  // "Import Rollover Behaviors as Norvo"
};
static_assert(sizeof(ImportOptions) == 8);
