// Which member each state of a button or rollover shows, counted from the member n of its own
// sprite: an import makes a button's images in page order, its hidden state layers right after
// it. The behaviours' scripts spell these offsets (LM_OFFSET_TEXT) and the page's account reads
// the same table to tell which layer each state shows, so the two cannot drift apart.
#pragma once

#include <cstdint>

#define LM_OVER_STATE_OFFSET 1           // over, for every kind
#define LM_DOWN_STATE_OFFSET 2           // down, and ON (a toggle button's ON is its down image)
#define LM_THREE_STATE_ON_OVER_OFFSET 2  // ON over and ON down, with no fourth image
#define LM_MULTI_STATE_ON_OVER_OFFSET 3  // ON over and ON down, from the fourth image
#define LM_OFFSET_DIGITS(n) #n
#define LM_OFFSET_TEXT(n) LM_OFFSET_DIGITS(n)

namespace state_members {

struct StateRead {
  int32_t offset;     // member n + offset
  const char* state;  // the states it shows, as the account names them
};

inline constexpr StateRead kRollover[] = {{LM_OVER_STATE_OFFSET, "over"}};
inline constexpr StateRead kThreeStateButton[] = {{LM_OVER_STATE_OFFSET, "over"},
                                                  {LM_DOWN_STATE_OFFSET, "down and ON"}};
inline constexpr StateRead kMultiStateButton[] = {
    {LM_OVER_STATE_OFFSET, "over"},
    {LM_DOWN_STATE_OFFSET, "down and ON"},
    {LM_MULTI_STATE_ON_OVER_OFFSET, "ON over and ON down"}};
// The three-state button's ON over is its down image, so it is no read of its own.
static_assert(LM_THREE_STATE_ON_OVER_OFFSET == LM_DOWN_STATE_OFFSET);

}  // namespace state_members
