// "LM Hold on Current Frame": a frame script that keeps the playhead on its frame, so the page's
// buttons and rollovers wait for the user instead of the movie running past them.
#include "behaviours/behaviour_scripts.h"
#include "behaviours/behaviours.h"

extern const char kHoldScript[] =
    "on exitFrame me\r"
    "  go the frame\r"
    "end\r"
    "\r"
    "on isOKToAttach me, aSpriteType, aSpriteNum\r"
    "  if aSpriteType = #script then\r"
    "    return 1\r"
    "  else\r"
    "    return 0\r"
    "  end if\r"
    "end\r";

void AddHoldBehaviour(ValueUtilities* values, CastLibrary* castLib, int32_t memberNumber) {
  AddScriptMember(values, castLib, kHoldScript, kHoldBehaviourName, memberNumber);
}
