// UTF-8 as JSON writers check it: no overlong forms, no surrogates, nothing past U+10FFFF.
#pragma once

#include <cstddef>
#include <string_view>

namespace hostsim {

// The length of the valid UTF-8 sequence that starts at `at` (1 for an ASCII byte), 0 when none
// does.
size_t Utf8SequenceLength(std::string_view bytes, size_t at);

}  // namespace hostsim
