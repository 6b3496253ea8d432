// The behaviour library: the script members an import adds to the cast so that imported images
// act like the page's rollovers and buttons. Score writing calls the creators at member numbers it
// has chosen; each creator makes one script member there and keeps nothing.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/movie.h"
#include "host/value_utilities.h"

// Member names, as the score writer and the author see them in the cast.
inline constexpr char kHoldBehaviourName[] = "LM Hold on Current Frame";
inline constexpr char kRolloverMemberBehaviourName[] = "LM Rollover Member Change";
inline constexpr char kVisibilityBehaviourName[] = "LM Rollover Changes next Sprite Visibility";
inline constexpr char kMultiStateButtonBehaviourName[] = "LM Multi State Button";
inline constexpr char kThreeStateButtonBehaviourName[] = "LM 3 State Button";
// Followed by the target page's file name: "LM Go to about.html".
inline constexpr char kGoToPageBehaviourPrefix[] = "LM Go to ";

// Creates a score script member at `memberNumber` in `castLib` holding `text` and named `name`.
// No host result is looked at: the caller has chosen the
// number and does not learn whether the member came into being. Every value made is dropped and
// the member is released; when the cast gives no member at that number nothing more is done.
void AddScriptMember(ValueUtilities* values, CastLibrary* castLib, const char* text,
                     const char* name, int32_t memberNumber);

// Each puts its behaviour into `castLib` at `memberNumber` through AddScriptMember.
void AddHoldBehaviour(ValueUtilities* values, CastLibrary* castLib, int32_t memberNumber);
void AddRolloverMemberBehaviour(ValueUtilities* values, CastLibrary* castLib,
                                int32_t memberNumber);
void AddMultiStateButtonBehaviour(ValueUtilities* values, CastLibrary* castLib,
                                  int32_t memberNumber);
void AddThreeStateButtonBehaviour(ValueUtilities* values, CastLibrary* castLib,
                                  int32_t memberNumber);
// `offset` is how many channels above its own sprite the shown and hidden sprite lies.
void AddVisibilityBehaviour(ValueUtilities* values, int32_t offset, CastLibrary* castLib,
                            int32_t memberNumber);
// "LM Go to <fileName>": sends the playhead to `frame`, the first frame of the page named
// `fileName`, when the sprite is clicked. The name is cut to a member name's size.
void AddGoToPageBehaviour(ValueUtilities* values, const char* fileName, int32_t frame,
                          CastLibrary* castLib, int32_t memberNumber);
