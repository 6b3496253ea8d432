// A digest of a file's bytes, by which the host finds the file some bytes were read from and two
// movies tell whether a member's image changed. It is taken of the bytes themselves, never of
// their decoding, so it is the same on every system and with every decoder back end.
//
// The text names its algorithm ("xxh64:" and 16 lower-case hex digits): movies saved before it
// hold the 16 digits of a 64-bit FNV-1a with no prefix, and a digest is compared only with one of
// its own algorithm (DigestsComparable). It tells a redrawn image from the same one again; it is
// no defence against a file made to collide.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace hostsim {

// XXH64 with seed 0: about the speed of a memory copy, where a byte-at-a-time hash was a few
// percent of an import.
uint64_t ContentHash(const uint8_t* bytes, size_t count);
// "xxh64:" and the hash as 16 lower-case hex digits.
std::string DigestText(uint64_t hash);
inline std::string ContentDigest(const uint8_t* bytes, size_t count) {
  return DigestText(ContentHash(bytes, count));
}

// The algorithm a digest text names: what precedes its first ':', or "fnv1a" for the bare digits
// movies were saved with before; empty for an empty text.
std::string DigestAlgorithm(const std::string& digest);
// Whether two digests can say anything about each other: both known and of one algorithm. A
// digest of another algorithm is unknown beside this one, never a difference.
bool DigestsComparable(const std::string& a, const std::string& b);

}  // namespace hostsim
