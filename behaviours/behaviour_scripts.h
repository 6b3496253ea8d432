// The Norvo source of the behaviours, kept as fixed ASCII texts. Lines end with a carriage return
// alone, as the host's script editor keeps them; no text holds a line feed. The creators in
// behaviours.h use these; tests read them to check the texts themselves.
#pragma once

#include <cstddef>

extern const char kHoldScript[];
extern const char kRolloverMemberScript[];
// Three "%d" fields, each filled with the same sprite offset.
extern const char kVisibilityScriptFormat[];
// Two "%d" fields, each filled with the target page's first frame.
extern const char kGoToPageScriptFormat[];

// The toggle button script is stored as five pieces joined in order. Pieces 2 to 4 are the same
// text in both variants; pieces 1 and 5 differ only in the member offset the ON state uses for
// its over and down images.
struct ToggleButtonPieces {
  const char* pieces[5];
};
extern const ToggleButtonPieces kThreeStateButtonPieces;
extern const ToggleButtonPieces kMultiStateButtonPieces;

// Large enough for either joined variant; checked where the pieces are defined.
constexpr size_t kToggleButtonScriptCapacity = 12288;

// Joins the pieces into `buffer` with a terminating NUL. Answers the length of the text, or 0
// (with an empty buffer) when it does not fit in `capacity`.
size_t JoinToggleButtonScript(const ToggleButtonPieces& variant, char* buffer, size_t capacity);
