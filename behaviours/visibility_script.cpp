// "LM Rollover Changes next Sprite Visibility": while the mouse is over the sprite, the sprite a
// fixed number of channels further on is shown; otherwise it is hidden. The score writer puts the
// layer that follows a swap layer into the next channel, so it passes the offset 1.
#include <cstdio>

#include "behaviours/behaviour_scripts.h"
#include "behaviours/behaviours.h"

extern const char kVisibilityScriptFormat[] =
    "on beginsprite me\r"
    "  sprite(the currentspritenum+%d).visibility = false\r"
    "end\r"
    "\r"
    "on mouseenter me\r"
    "  sprite(the currentspritenum+%d).visibility = true\r"
    "end\r"
    "\r"
    "on mouseleave me\r"
    "  sprite(the currentspritenum+%d).visibility = false\r"
    "end\r";

namespace {
// Room for the format with each of its three fields widened to the longest 32-bit decimal.
constexpr size_t kVisibilityScriptCapacity = sizeof(kVisibilityScriptFormat) + 3 * 11;
}  // namespace

void AddVisibilityBehaviour(ValueUtilities* values, int32_t offset, CastLibrary* castLib,
                            int32_t memberNumber) {
  char text[kVisibilityScriptCapacity];
  int written = std::snprintf(text, sizeof text, kVisibilityScriptFormat, static_cast<int>(offset),
                              static_cast<int>(offset), static_cast<int>(offset));
  if (written < 0 || static_cast<size_t>(written) >= sizeof text) return;
  AddScriptMember(values, castLib, text, kVisibilityBehaviourName, memberNumber);
}
