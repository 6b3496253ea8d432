// "LM Rollover Member Change": the sprite shows another member while the mouse is over it. Attached
// without values, it takes the member right after the sprite's own, which is the page's invisible
// "over" layer imported just after the visible one.
#include "behaviours/behaviour_scripts.h"
#include "behaviours/behaviours.h"
#include "behaviours/state_members.h"

// An unset property may be void rather than 0, so the default test accepts both.
extern const char kRolloverMemberScript[] =
    "property spriteNum, mySprite, myStandardMember, myRolloverMember\r"
    "\r"
    "on getBehaviorDescription me\r"
    "  return \"ROLLOVER MEMBER CHANGE\" & RETURN & RETURN & \"Change the sprite's cast member "
    "when the mouse rolls over the sprite.\" & RETURN & RETURN & \"PARAMETERS:\" & RETURN & "
    "\"* Rollover cast member\"\r"
    "end\r"
    "\r"
    "on getBehaviorTooltip me\r"
    "  return \"Use with graphic members.\" & RETURN & RETURN & \"Swaps a sprite's cast member on "
    "rollover.\"\r"
    "end\r"
    "\r"
    "on beginSprite me\r"
    "  mySprite = sprite(spriteNum)\r"
    "  myStandardMember = mySprite.member\r"
    "  if voidP(myRolloverMember) or myRolloverMember = 0 then\r"
    "    myRolloverMember = member(myStandardMember.number + "
    LM_OFFSET_TEXT(LM_OVER_STATE_OFFSET) ")\r"
    "  end if\r"
    "end\r"
    "\r"
    "on mouseEnter me\r"
    "  mySprite.member = myRolloverMember\r"
    "end\r"
    "\r"
    "on mouseLeave me\r"
    "  mySprite.member = myStandardMember\r"
    "end\r"
    "\r"
    "on isOKToAttach me, aSpriteType, aSpriteNum\r"
    "  if aSpriteType = #graphic then\r"
    "    return TRUE\r"
    "  end if\r"
    "  if aSpriteType = #script then\r"
    "    return FALSE\r"
    "  end if\r"
    "end\r"
    "\r"
    "on getPropertyDescriptionList\r"
    "  if the currentSpriteNum <> 0 then\r"
    "    theMemberNumber = sprite(the currentSpriteNum).member.number\r"
    "    description = [:]\r"
    "    addProp(description, #myRolloverMember, [#comment: \"Display which member on "
    "rollover?\", #format: #graphic, #default: member (theMemberNumber + "
    LM_OFFSET_TEXT(LM_OVER_STATE_OFFSET) ")])\r"
    "    return description\r"
    "  end if\r"
    "end\r";

void AddRolloverMemberBehaviour(ValueUtilities* values, CastLibrary* castLib,
                                int32_t memberNumber) {
  AddScriptMember(values, castLib, kRolloverMemberScript, kRolloverMemberBehaviourName,
                  memberNumber);
}
