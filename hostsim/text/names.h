// Names as the host and its language compare them: without regard to case, each byte folded to
// lower case as the C library folds it. The value store's symbols, a member's type and every name
// in a Norvo script are matched this one way.
#pragma once

#include <string>
#include <string_view>

namespace hostsim {

std::string Lower(std::string text);
// Lower(a) == Lower(b), without copies: comparing two long texts costs no memory.
bool SameName(std::string_view a, std::string_view b);

}  // namespace hostsim
