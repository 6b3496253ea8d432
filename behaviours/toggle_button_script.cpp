// "LM 3 State Button" and "LM Multi State Button": on/off buttons that change their image with the
// mouse and work as a radio-button group. Both are one script kept as five pieces; only pieces 1
// and 5 exist twice, and those two copies differ only in which member the ON state shows while the
// mouse is over the button or presses it: n+2 for a button exported with three images, n+3 for one
// with a fourth image for ON.
#include <cstring>

#include "behaviours/behaviour_scripts.h"
#include "behaviours/behaviours.h"
#include "behaviours/state_members.h"

namespace {

// The default test accepts void as well as 0: an attachment without values may leave the
// properties unset. States are compared with TRUE so that a button never toggled (myState still
// void) shows its OFF images.
#define LM_TOGGLE_PIECE_1(onOffset)                                                              \
  "on getBehaviorDescription me\r"                                                               \
  "  return \"MULTISTATE TOGGLE BUTTON\"\r"                                                      \
  "end\r"                                                                                        \
  "\r"                                                                                           \
  "on getBehaviorTooltip me\r"                                                                   \
  "  return \"Create an ON/OFF button which reacts to rollovers and clicks. \" & \"Use several " \
  "such buttons together as a radio button group.\"\r"                                           \
  "end\r"                                                                                        \
  "\r"                                                                                           \
  "property spriteNum, mySprite\r"                                                               \
  "property myOffMember, myOffOverMember, myOffDownMember, myOffCommand\r"                       \
  "property myOnMember, myOnOverMember, myOnDownMember, myOnCommand\r"                           \
  "property theMouseWasUp, myRollover, myState\r"                                                \
  "property ourID, ourGroupList, ourMouseDown\r"                                                 \
  "\r"                                                                                           \
  "on beginSprite me\r"                                                                          \
  "  if voidP(myOffOverMember) or myOffOverMember = 0 then\r"                                    \
  "    n = sprite(the currentSpriteNum).member.number\r"                                         \
  "    myOffMember = n\r"                                                                        \
  "    myOffOverMember = n + " LM_OFFSET_TEXT(LM_OVER_STATE_OFFSET) "\r"                           \
  "    myOffDownMember = n + " LM_OFFSET_TEXT(LM_DOWN_STATE_OFFSET) "\r"                           \
  "    myOnMember = n + " LM_OFFSET_TEXT(LM_DOWN_STATE_OFFSET) "\r"                                \
  "    myOnOverMember = n + " onOffset "\r"                                                      \
  "    myOnDownMember = n + " onOffset "\r"                                                      \
  "    ourID = \"\"\r"                                                                           \
  "    myOnCommand = \"sendAllSprites #Toggle_On, the currentSpriteNum\"\r"                      \
  "    myOffCommand = \"sendAllSprites #Toggle_Off, the currentSpriteNum\"\r"                    \
  "  end if\r"                                                                                   \
  "  Initialize(me)\r"                                                                           \
  "end\r"                                                                                        \
  "\r"                                                                                           \
  "on prepareFrame me\r"                                                                         \
  "  CheckForRollover(me)\r"                                                                     \
  "end\r"                                                                                        \
  "\r"                                                                                           \
  "on mouseDown me\r"                                                                            \
  "  ClickOn(me)\r"                                                                              \
  "end\r"                                                                                        \
  "\r"                                                                                           \
  "on mouseUp me\r"                                                                              \
  "  if getAt(ourMouseDown, 1) = TRUE then\r"                                                    \
  "    Toggle(me)\r"                                                                             \
  "  end if\r"                                                                                   \
  "end\r"                                                                                        \
  "\r"                                                                                           \
  "on mouseUpOutside me\r"                                                                       \
  "  CheckGroupForClick(me)\r"                                                                   \
  "end\r"                                                                                        \
  "\r"

// Member numbers or names given as parameter values become members here. The roll call reaches
// every sprite, this one included, so afterwards all begun buttons of the group share one list;
// they are then all handed one shared click flag.
constexpr char kPiece2[] =
    "on Initialize me\r"
    "  mySprite = sprite(spriteNum)\r"
    "  ourGroupList = []\r"
    "  myOffMember = member(myOffMember)\r"
    "  myOffOverMember = member(myOffOverMember)\r"
    "  myOffDownMember = member(myOffDownMember)\r"
    "  myOnMember = member(myOnMember)\r"
    "  myOnOverMember = member(myOnOverMember)\r"
    "  myOnDownMember = member(myOnDownMember)\r"
    "  sendAllSprites(#ToggleButton_GroupRollCall, ourID, ourGroupList)\r"
    "  call(#ToggleButton_MouseDownList, ourGroupList, [FALSE])\r"
    "end\r"
    "\r";

// Work is done only when the mouse enters or leaves the sprite or the mouse button changes; a press
// that began elsewhere and is dragged onto the button gets no reaction.
constexpr char kPiece3[] =
    "on CheckForRollover me\r"
    "  mouseOverMe = (the rollover = spriteNum)\r"
    "  if myRollover = mouseOverMe then\r"
    "    if theMouseWasUp <> the mouseUp then\r"
    "      theMouseWasUp = the mouseUp\r"
    "      if mouseOverMe and the mouseUp then\r"
    "        if myState = TRUE then\r"
    "          mySprite.member = myOnOverMember\r"
    "        else\r"
    "          mySprite.member = myOffOverMember\r"
    "        end if\r"
    "      end if\r"
    "    end if\r"
    "  else\r"
    "    myRollover = mouseOverMe\r"
    "    if getAt(ourMouseDown, 1) = TRUE then\r"
    "      if mouseOverMe then\r"
    "        if myState = TRUE then\r"
    "          mySprite.member = myOnDownMember\r"
    "        else\r"
    "          mySprite.member = myOffDownMember\r"
    "        end if\r"
    "      else\r"
    "        if myState = TRUE then\r"
    "          mySprite.member = myOnMember\r"
    "        else\r"
    "          mySprite.member = myOffMember\r"
    "        end if\r"
    "      end if\r"
    "    else\r"
    "      if mouseOverMe and not the mouseDown then\r"
    "        if myState = TRUE then\r"
    "          mySprite.member = myOnOverMember\r"
    "        else\r"
    "          mySprite.member = myOffOverMember\r"
    "        end if\r"
    "      else\r"
    "        if myState = TRUE then\r"
    "          mySprite.member = myOnMember\r"
    "        else\r"
    "          mySprite.member = myOffMember\r"
    "        end if\r"
    "      end if\r"
    "    end if\r"
    "  end if\r"
    "end\r"
    "\r"
    "on ClickOn me\r"
    "  setAt(ourMouseDown, 1, TRUE)\r"
    "  if myState = TRUE then\r"
    "    mySprite.member = myOnDownMember\r"
    "  else\r"
    "    mySprite.member = myOffDownMember\r"
    "  end if\r"
    "end\r"
    "\r";

// Switching a button ON switches every other button of the group OFF, each running its OFF
// command even when it was OFF already. The rollover check hands every button one list to fill,
// so the answer does not depend on what call gives back.
constexpr char kPiece4[] =
    "on Toggle me, whichState\r"
    "  if voidP(whichState) then\r"
    "    myState = not (myState = TRUE)\r"
    "  else\r"
    "    myState = whichState\r"
    "  end if\r"
    "  setAt(ourMouseDown, 1, FALSE)\r"
    "  theMouseWasUp = TRUE\r"
    "  if myState = TRUE then\r"
    "    mySprite.member = myOnMember\r"
    "    updateStage\r"
    "    do myOnCommand\r"
    "  else\r"
    "    mySprite.member = myOffMember\r"
    "    updateStage\r"
    "    do myOffCommand\r"
    "  end if\r"
    "  if count(ourGroupList) > 0 and myState = TRUE then\r"
    "    call(#ToggleButton_Off, ourGroupList, me)\r"
    "  end if\r"
    "end\r"
    "\r"
    "on CheckGroupForClick me\r"
    "  overList = []\r"
    "  call(#ToggleButton_Rollover, ourGroupList, overList)\r"
    "  if count(overList) = 0 then\r"
    "    setAt(ourMouseDown, 1, FALSE)\r"
    "  end if\r"
    "end\r"
    "\r"
    "on ToggleButton_GroupRollCall me, groupID, groupList\r"
    "  if groupID = ourID then\r"
    "    ourGroupList = groupList\r"
    "    append(ourGroupList, me)\r"
    "  end if\r"
    "  return groupList\r"
    "end\r"
    "\r"
    "on ToggleButton_MouseDownList me, mouseDownList\r"
    "  ourMouseDown = mouseDownList\r"
    "end\r"
    "\r"
    "on ToggleButton_Rollover me, theList\r"
    "  if the rollover = spriteNum then\r"
    "    append(theList, spriteNum)\r"
    "  end if\r"
    "  return theList\r"
    "end\r"
    "\r"
    "on ToggleButton_Off me, callingBehavior\r"
    "  if callingBehavior <> me then\r"
    "    Toggle(me, FALSE)\r"
    "  end if\r"
    "end\r"
    "\r"
    "on ToggleButton_State me, groupID, statesList\r"
    "  if voidP(groupID) or groupID = ourID then\r"
    "    theKind = ilk(statesList)\r"
    "    if theKind = #void then\r"
    "      return myState\r"
    "    end if\r"
    "    if theKind = #list then\r"
    "      append(statesList, myState)\r"
    "    end if\r"
    "    if theKind = #propList then\r"
    "      addProp(statesList, spriteNum, myState)\r"
    "    end if\r"
    "    return statesList\r"
    "  end if\r"
    "end\r"
    "\r";

// `onOffset` must be a string literal, as it is joined to the literals around it. With a sprite on
// member 20, the dialog defaults are 20, 21 and 22 for OFF, 22 for ON, and 22 or 23 for ON over
// and ON down, depending on the variant. ToggleButton_ActiveButton adds its sprite and behaviour
// only while the list is empty, so the first ON button to answer is the one kept. Given something
// that is not a list, it fills a new one, which the sender gets only through the return value.
#define LM_TOGGLE_PIECE_5(onOffset)                                                              \
  "on ToggleButton_ActiveButton me, groupID, theList\r"                                          \
  "  if voidP(groupID) or groupID = ourID then\r"                                                \
  "    if not listP(theList) then\r"                                                             \
  "      theList = [:]\r"                                                                        \
  "    end if\r"                                                                                 \
  "    if count(theList) = 0 and myState = TRUE then\r"                                          \
  "      addProp(theList, #sprite, spriteNum)\r"                                                 \
  "      addProp(theList, #behavior, me)\r"                                                      \
  "    end if\r"                                                                                 \
  "    return theList\r"                                                                         \
  "  end if\r"                                                                                   \
  "end\r"                                                                                        \
  "\r"                                                                                           \
  "on isOKToAttach me, aSpriteType, aSpriteNum\r"                                                \
  "  if aSpriteType = #graphic then\r"                                                           \
  "    return 1\r"                                                                               \
  "  else\r"                                                                                     \
  "    return 0\r"                                                                               \
  "  end if\r"                                                                                   \
  "end\r"                                                                                        \
  "\r"                                                                                           \
  "on getPropertyDescriptionList me\r"                                                           \
  "  theMember = sprite(the currentSpriteNum).member\r"                                          \
  "  theMemberNum = theMember.number\r"                                                          \
  "  description = [:]\r"                                                                        \
  "  addProp(description, #myOffMember, [#comment: \"-OFF STATE- Standard member:\", #format: "  \
  "#graphic, #default: theMember])\r"                                                            \
  "  addProp(description, #myOffOverMember, [#comment: \"Rollover member\", #format: #graphic, " \
  "#default: member (theMemberNum + " LM_OFFSET_TEXT(LM_OVER_STATE_OFFSET) ")])\r"                 \
  "  addProp(description, #myOffDownMember, [#comment: \"MouseDown member\", #format: #graphic, " \
  "#default: member (theMemberNum + " LM_OFFSET_TEXT(LM_DOWN_STATE_OFFSET) ")])\r"                 \
  "  addProp(description, #myOnMember, [#comment: \"-ON STATE- Standard member\", #format: "     \
  "#graphic, #default: member (theMemberNum + 2)])\r"                                            \
  "  addProp(description, #myOnOverMember, [#comment: \"Rollover member\", #format: #graphic, "  \
  "#default: member (theMemberNum + " onOffset ")])\r"                                           \
  "  addProp(description, #myOnDownMember, [#comment: \"MouseDown member\", #format: #graphic, " \
  "#default: member (theMemberNum + " onOffset ")])\r"                                           \
  "  addProp(description, #myOnCommand, [#comment: \"-COMMAND SENT- when switched ON\", "        \
  "#format: #string, #default: \"sendAllSprites #Toggle_On, the currentSpriteNum\"])\r"          \
  "  addProp(description, #myOffCommand, [#comment: \"when switched OFF\", #format: #string, "   \
  "#default: \"sendAllSprites #Toggle_Off, the currentSpriteNum\"])\r"                           \
  "  addProp(description, #ourID, [#comment: \"ID string for the group\", #format: #string, "    \
  "#default: \"\"])\r"                                                                           \
  "  return description\r"                                                                       \
  "end\r"

// The variants are generated from one text so that the ON offsets cannot drift apart from the
// rest; the tests compare the joined scripts to prove it.
constexpr char kPiece1ThreeState[] =
    LM_TOGGLE_PIECE_1(LM_OFFSET_TEXT(LM_THREE_STATE_ON_OVER_OFFSET));
// The two-step LM_OFFSET_TEXT expands the constant before turning it into text, so the script
// reads "n + 3" and not the constant's name. These numbers are used when the behaviour is attached
// without values: a sprite on member 20 then shows member 23 while ON and either rolled over or
// pressed.
constexpr char kPiece1MultiState[] =
    LM_TOGGLE_PIECE_1(LM_OFFSET_TEXT(LM_MULTI_STATE_ON_OVER_OFFSET));
// Pieces 1 and 5 of a variant must be given the same offset. Piece 1 supplies the members when no
// values came with the attachment, piece 5 the defaults in the author's dialog. With different
// offsets, one button would show different images depending on how it was attached.
constexpr char kPiece5ThreeState[] =
    LM_TOGGLE_PIECE_5(LM_OFFSET_TEXT(LM_THREE_STATE_ON_OVER_OFFSET));
// For a sprite on member 20 the dialog offers 23 for ON over and ON down, matching what piece 1 of
// this variant sets by itself.
constexpr char kPiece5MultiState[] =
    LM_TOGGLE_PIECE_5(LM_OFFSET_TEXT(LM_MULTI_STATE_ON_OVER_OFFSET));

#undef LM_TOGGLE_PIECE_1
#undef LM_TOGGLE_PIECE_5

// Each sizeof counts its piece's own terminating NUL, so the sum is the text length plus 5, while
// the joined text needs only one NUL. The check is therefore 4 bytes stricter than the join: it
// passes texts of up to 12283 characters, where JoinToggleButtonScript would take 12287. A longer
// script stops the build here instead of silently producing no button at run time.
static_assert(sizeof kPiece1ThreeState + sizeof kPiece2 + sizeof kPiece3 + sizeof kPiece4 +
                      sizeof kPiece5ThreeState <=
                  kToggleButtonScriptCapacity,
              "the joined three-state script must fit its buffer");
// Checked apart from the other variant because pieces 1 and 5 are arrays of their own. With
// offsets of one digit both variants have the same size; an offset of two digits would make its
// variant 4 characters longer, as the offset is spelled twice in each of those two pieces.
static_assert(sizeof kPiece1MultiState + sizeof kPiece2 + sizeof kPiece3 + sizeof kPiece4 +
                      sizeof kPiece5MultiState <=
                  kToggleButtonScriptCapacity,
              "the joined multi-state script must fit its buffer");

// The common path of both button creators. The name is not derived from the variant, so the caller
// must pass a pair that belongs together; a mismatch would put a working script in the cast under
// the other button's name. Nothing is returned, so a caller cannot tell whether a member was made.
void AddToggleButton(ValueUtilities* values, CastLibrary* castLib, int32_t memberNumber,
                     const ToggleButtonPieces& variant, const char* name) {
  // This takes 12288 bytes of stack for the length of the call. It has to stay an array: sizeof on
  // the next line would give the size of a pointer if `text` became one, and the join would then
  // fail.
  char text[kToggleButtonScriptCapacity];
  // The join is all or nothing, so a script cut in the middle of a handler never reaches the cast.
  // The two asserts above rule this exit out for the variants defined here; it matters for a piece
  // set they do not cover.
  if (JoinToggleButtonScript(variant, text, sizeof text) == 0) return;
  // `values` and `castLib` are passed on unchecked because AddScriptMember returns early when
  // either is null.
  AddScriptMember(values, castLib, text, name, memberNumber);
}

}  // namespace

// The order of the pieces is the order of the script text. Each piece ends after a complete
// handler, so they join without a separator, and a new split must keep to that. The arrays have
// static storage, so these pointers stay valid for the whole run even though the arrays' names are
// local to this source.
extern const ToggleButtonPieces kThreeStateButtonPieces = {
    {kPiece1ThreeState, kPiece2, kPiece3, kPiece4, kPiece5ThreeState}};
// Pieces 2 to 4 are the same arrays as in the three-state set, so an edit to any of them changes
// both buttons at once.
extern const ToggleButtonPieces kMultiStateButtonPieces = {
    {kPiece1MultiState, kPiece2, kPiece3, kPiece4, kPiece5MultiState}};

// Every entry of `variant` must point to NUL-terminated text, as strlen is called on it without a
// null test, and `buffer` must not overlap the pieces. With a null buffer or a capacity of 0 there
// is nowhere to put even the NUL, so nothing is written before 0 is returned.
size_t JoinToggleButtonScript(const ToggleButtonPieces& variant, char* buffer, size_t capacity) {
  if (buffer == nullptr || capacity == 0) return 0;
  size_t length = 0;
  for (const char* piece : variant.pieces) {
    size_t pieceLength = std::strlen(piece);
    // `length` stays below `capacity` on every pass, so the subtraction cannot wrap, and no sum is
    // formed that could overflow. Equality is refused too, which keeps one byte for the NUL. With
    // a capacity of 10, pieces of 4 and 5 characters pass (4 against 10, then 5 against 6) and
    // leave length 9; one more character would be refused, 1 against 1.
    if (pieceLength >= capacity - length) {
      // Earlier pieces may already be in the buffer. Clearing the first byte is enough to make it
      // read as an empty string; the bytes after it keep what was copied.
      buffer[0] = '\0';
      return 0;
    }
    // The piece's NUL is left out of the copy, so the next piece follows directly and the text
    // does not end early.
    std::memcpy(buffer + length, piece, pieceLength);
    length += pieceLength;
  }
  // `length` is at most capacity - 1 here, so the NUL lands inside the buffer.
  buffer[length] = '\0';
  return length;
}

// `memberNumber` is only where the script goes. The images are counted from the member of the
// sprite the script is attached to, read when that sprite begins. On member 20 it uses 20, 21 and
// 22, with 22 serving for OFF down and for every ON image.
void AddThreeStateButtonBehaviour(ValueUtilities* values, CastLibrary* castLib,
                                  int32_t memberNumber) {
  AddToggleButton(values, castLib, memberNumber, kThreeStateButtonPieces,
                  kThreeStateButtonBehaviourName);
}

// This variant also reads the member three after the sprite's own, so it suits only a button whose
// fourth image stands there. On member 20 it uses 20 to 23; for a button with three images, the ON
// states under the mouse would show whatever member 23 happens to be.
void AddMultiStateButtonBehaviour(ValueUtilities* values, CastLibrary* castLib,
                                  int32_t memberNumber) {
  AddToggleButton(values, castLib, memberNumber, kMultiStateButtonPieces,
                  kMultiStateButtonBehaviourName);
}
