// The --events text of lumora-play: "move X,Y; down; up; frame", events separated by semicolons,
// blanks free, names without regard to case.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct PlayEvent {
  enum Kind { kMove, kDown, kUp, kFrame } kind;
  int32_t x = 0;
  int32_t y = 0;
};

// The events, or none with the reason in `error`.
std::optional<std::vector<PlayEvent>> ParseEvents(const std::string& text, std::string* error);
