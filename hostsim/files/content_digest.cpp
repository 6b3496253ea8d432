/*
 * Hashes bytes, writes the hash as prefixed text, and reads that prefix back to decide whether two
 * digests may be compared.
 */
#include "hostsim/files/content_digest.h"

// Header-only, so the Windows build compiles the same hash without a library to link.
#define XXH_INLINE_ALL
#include <xxhash.h>

namespace hostsim {

uint64_t ContentHash(const uint8_t* bytes, size_t count) {
  // Empty input hashes alike whatever pointer comes with it.
  return XXH64(count == 0 ? nullptr : bytes, count, 0);
}

std::string DigestText(uint64_t hash) {
  static const char kDigits[] = "0123456789abcdef";
  std::string text = "xxh64:0000000000000000";
  // Fills backwards from index 21 to 6, just past the prefix: 0x1f puts 'f' at 21 and '1' at 20.
  for (size_t i = text.size(); i-- > 6; hash >>= 4) text[i] = kDigits[hash & 0xF];
  return text;
}

std::string DigestAlgorithm(const std::string& digest) {
  if (digest.empty()) return "";
  const size_t colon = digest.find(':');
  return colon == std::string::npos ? "fnv1a" : digest.substr(0, colon);
}

bool DigestsComparable(const std::string& a, const std::string& b) {
  // Two empty texts would yield equal algorithms, so they are ruled out first.
  return !a.empty() && !b.empty() && DigestAlgorithm(a) == DigestAlgorithm(b);
}

}  // namespace hostsim
