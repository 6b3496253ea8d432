// Arithmetic held at the 32-bit limits. Page positions reach the largest 32-bit value when a style
// number is out of range, and a score selection may name numbers up to it, so sums are taken in
// 64 bits and held at the limits instead of wrapping when they go back to a 32-bit field.
#pragma once

#include <cstdint>
#include <limits>

constexpr int32_t ClampedToInt32(int64_t value) {
  if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (value < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}
