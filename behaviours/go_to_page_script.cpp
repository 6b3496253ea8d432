// "LM Go to <page>": the navigation of a linked-pages import. The host's score behaviours take no
// property values here, so the target frame is written into the text, as the visibility behaviour
// writes its offset; one member per target page. It answers the released click only, after the
// layer's button behaviour has shown its states.
#include <cstdio>

#include "behaviours/behaviour_scripts.h"
#include "behaviours/behaviours.h"
#include "support/import_limits.h"

extern const char kGoToPageScriptFormat[] =
    "on mouseUp me\r"
    "  go to frame %d\r"
    "end\r"
    "\r"
    "on getBehaviorTooltip me\r"
    "  return \"Sends the playhead to frame %d, where the linked page begins.\"\r"
    "end\r"
    "\r"
    "on isOKToAttach me, aSpriteType, aSpriteNum\r"
    "  if aSpriteType = #graphic then\r"
    "    return 1\r"
    "  else\r"
    "    return 0\r"
    "  end if\r"
    "end\r";

namespace {
// Room for the format with each of its two fields widened to the longest 32-bit decimal.
constexpr size_t kGoToPageScriptCapacity = sizeof(kGoToPageScriptFormat) + 2 * 11;
constexpr size_t kNameCapacity = import_limits::kLeafNameSize;
}  // namespace

void AddGoToPageBehaviour(ValueUtilities* values, const char* fileName, int32_t frame,
                          CastLibrary* castLib, int32_t memberNumber) {
  if (fileName == nullptr) return;
  char text[kGoToPageScriptCapacity];
  const int written = std::snprintf(text, sizeof text, kGoToPageScriptFormat,
                                    static_cast<int>(frame), static_cast<int>(frame));
  if (written < 0 || static_cast<size_t>(written) >= sizeof text) return;
  char name[kNameCapacity];
  // A long file name is cut; the member is still made.
  if (std::snprintf(name, sizeof name, "%s%s", kGoToPageBehaviourPrefix, fileName) < 0) return;
  AddScriptMember(values, castLib, text, name, memberNumber);
}
