// Reading one tag of a page's text by offset, inline, on values only: the layer finder runs this
// for every tag of the page, and keeping the text, its length and the offset in registers across
// the searches is most of what it costs beside finding the "<" characters. HtmlDocument::NextTag
// is this read with its results stored in the document and the caller's buffers.
//
// The rules: names are cut to four characters and folded to lower case; comments and
// declarations are each one tag named "!--"; the searches for "<", ">" and the comment's end are
// memchr passes. Every read stops at `length`, where the text holds a NUL.
#pragma once

#include <cstdint>
#include <cstring>

namespace tag_scan {

// Bit c is set for each character c the test stands for. Every such character is at most ">",
// so one comparison settles the common case of a letter.
constexpr uint64_t CharacterBits(const char* characters) {
  uint64_t bits = 0;
  for (; *characters != '\0'; ++characters) {
    bits |= uint64_t{1} << static_cast<unsigned char>(*characters);
  }
  return bits;
}
constexpr uint64_t kBlankBits = CharacterBits(" \t\n\r");
constexpr uint64_t kNameEndBits = CharacterBits(" \t\n\r<>");

inline bool InBits(char c, uint64_t bits) {
  const unsigned char u = static_cast<unsigned char>(c);
  return u < 64 && ((bits >> u) & 1) != 0;
}

// Space, tab, line feed and carriage return, and nothing else.
inline bool IsBlank(char c) { return InBits(c, kBlankBits); }

// A blank, "<" or ">": what ends a tag's name.
inline bool EndsName(char c) { return InBits(c, kNameEndBits); }

inline char FoldedToLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// A name's bytes packed first byte lowest, zero after the name, so a name is compared to a
// three-letter one in one step.
constexpr uint32_t PackedName(const char (&name)[4]) {
  return static_cast<uint32_t>(static_cast<unsigned char>(name[0])) |
         static_cast<uint32_t>(static_cast<unsigned char>(name[1])) << 8 |
         static_cast<uint32_t>(static_cast<unsigned char>(name[2])) << 16;
}

struct Tag {
  int32_t start = 0;    // the offset of the tag's "<"; 0 when the text ends first or it has no name
  int32_t next = 0;     // where the reading stopped: the tag's ">", or `length`
  uint32_t name = 0;    // the name's bytes, packed as PackedName packs them
  int32_t nameLength = 0;
  bool closing = false;
};

// The offset of the next ">" at or after `at`, or `length`. Most tags end within a few dozen
// bytes, where a plain loop beats the call to memchr. Where more than 32 bytes remain, the loop
// over them needs no bound test, and it stays one branch per byte: on a page whose tags repeat,
// the branches are foreseen and the next search can start before the bytes are compared, which
// a word-at-a-time test (one result computed from all eight bytes) would make it wait for.
inline int32_t TagEndFrom(const char* t, int32_t length, int32_t at) {
  // Most names end on the ">" itself. At `length` the byte is the text's NUL.
  if (t[at] == '>') {
    return at;
  }
  constexpr int32_t kNear = 32;
  if (length - at > kNear) {
    for (int32_t i = 0; i < kNear; i += 4) {
      if (t[at + i] == '>') {
        return at + i;
      }
      if (t[at + i + 1] == '>') {
        return at + i + 1;
      }
      if (t[at + i + 2] == '>') {
        return at + i + 2;
      }
      if (t[at + i + 3] == '>') {
        return at + i + 3;
      }
    }
    at += kNear;
  } else {
    for (; at < length; ++at) {
      if (t[at] == '>') {
        return at;
      }
    }
  }
  if (at >= length) {
    return length;
  }
  const void* found = std::memchr(t + at, '>', static_cast<size_t>(length - at));
  return found != nullptr ? static_cast<int32_t>(static_cast<const char*>(found) - t) : length;
}

// The first "-" of the next "-->" that starts at or after `at` and below length - 3. Without a
// match there the answer is length - 3, or `at` if that is further on.
inline int32_t CommentEndFrom(const char* t, int32_t length, int32_t from) {
  const int32_t lastStart = length - 3;  // first offset not examined
  int32_t at = from;
  while (at < lastStart) {
    const void* dash = std::memchr(t + at, '-', static_cast<size_t>(lastStart - at));
    if (dash == nullptr) {
      break;
    }
    at = static_cast<int32_t>(static_cast<const char*>(dash) - t);
    if (t[at + 1] == '-' && t[at + 2] == '>') {
      return at;
    }
    ++at;
  }
  return from < lastStart ? lastStart : from;
}

// The end of the name that begins at `at`: at most four bytes, each folded to lower case and
// packed into *name as PackedName packs them, ending before a blank, "<", ">" or `length`.
// Where four bytes remain, the loop has a fixed count and the compiler lays its steps out flat.
inline int32_t NameEndFrom(const char* t, int32_t length, int32_t at, uint32_t* name) {
  uint32_t packed = 0;
  const int32_t count = length - at >= 4 ? 4 : length - at;
  if (count == 4) {
    for (int32_t i = 0; i < 4; ++i) {
      const char c = t[at + i];
      if (EndsName(c)) {
        *name = packed;
        return at + i;
      }
      packed |= static_cast<uint32_t>(static_cast<unsigned char>(FoldedToLower(c))) << (8 * i);
    }
    *name = packed;
    return at + 4;
  }
  int32_t i = 0;
  for (; i < count && !EndsName(t[at + i]); ++i) {
    packed |= static_cast<uint32_t>(static_cast<unsigned char>(FoldedToLower(t[at + i]))) << (8 * i);
  }
  *name = packed;
  return at + i;
}

// Reads the next tag at or after `at`.
inline Tag ReadTag(const char* t, int32_t length, int32_t at) {
  Tag tag;
  for (;;) {
    // Look for the tag's "<".
    if (at >= length) {
      tag.next = at;
      return tag;
    }
    const void* found = std::memchr(t + at, '<', static_cast<size_t>(length - at));
    if (found == nullptr) {
      tag.next = length;
      return tag;
    }
    const int32_t tagStart = static_cast<int32_t>(static_cast<const char*>(found) - t);
    at = tagStart + 1;
    // Blanks, "!" and "/" all come before "0" in the character set, so a name that follows the
    // "<" at once, as most do, is told by one test. The byte at `length` is the text's NUL.
    bool closing = false;
    if (static_cast<unsigned char>(t[at]) <= '/') {
      while (at < length && IsBlank(t[at])) {
        ++at;
      }

      // A tag that opens with "!" is one tag named "!--", so nothing inside it is seen. A
      // comment ("<!--") ends at "-->"; any other, a declaration such as the document type line,
      // ends at its first ">", or it would hide the page up to the next comment's end.
      if (t[at] == '!') {
        tag.start = tagStart;
        tag.name = PackedName("!--");
        tag.nameLength = 3;
        int32_t next = at + 1;
        // A "!" lies before the NUL that ends the text, so these reads stop at that NUL at the
        // latest.
        if (t[at + 1] == '-' && t[at + 2] == '-') {
          next = CommentEndFrom(t, length, next);
        }
        tag.next = TagEndFrom(t, length, next);
        return tag;
      }

      if (t[at] == '/') {
        closing = true;
        ++at;
      }
    }
    uint32_t name = 0;
    const int32_t nameEnd = NameEndFrom(t, length, at, &name);
    const int32_t copied = nameEnd - at;
    at = nameEnd;
    // A "<" inside the name breaks the tag off; the scan starts again at that "<". The character
    // after a fourth one is never looked at, so only a shorter name can stop on a "<"; below
    // `length` the byte is the text's NUL.
    if (copied < 4 && t[at] == '<') {
      continue;
    }
    if (copied == 0) {
      tag.next = at;
      return tag;
    }
    tag.start = tagStart;
    tag.name = name;
    tag.nameLength = copied;
    tag.closing = closing;
    // Attributes are passed over unread: the first ">" ends the tag, even inside quotes.
    tag.next = TagEndFrom(t, length, at);
    return tag;
  }
}

}  // namespace tag_scan
