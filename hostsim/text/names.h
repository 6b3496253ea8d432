// Names as the host and its language compare them: without regard to case, each byte folded to
// lower case as the C library folds it. The value store's symbols, a member's type and every name
// in a Norvo script are matched this one way.
#pragma once

#include <string>

namespace hostsim {

std::string Lower(std::string text);

}  // namespace hostsim
