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

// Space, tab, line feed and carriage return, and nothing else.
inline bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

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
// bytes, where a plain loop beats the call to memchr.
inline int32_t TagEndFrom(const char* t, int32_t length, int32_t at) {
  const int32_t nearEnd = length - at > 32 ? at + 32 : length;
  for (; at < nearEnd; ++at) {
    if (t[at] == '>') {
      return at;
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
    while (at < length && IsBlank(t[at])) {
      ++at;
    }

    // A tag that opens with "!" is one tag named "!--", so nothing inside it is seen. A comment
    // ("<!--") ends at "-->"; any other, a declaration such as the document type line, ends at
    // its first ">", or it would hide the page up to the next comment's end.
    if (t[at] == '!') {
      tag.start = tagStart;
      tag.name = PackedName("!--");
      tag.nameLength = 3;
      int32_t next = at + 1;
      // A "!" lies before the NUL that ends the text, so these reads stop at that NUL at the latest.
      if (t[at + 1] == '-' && t[at + 2] == '-') {
        next = CommentEndFrom(t, length, next);
      }
      tag.next = TagEndFrom(t, length, next);
      return tag;
    }

    bool closing = false;
    if (t[at] == '/') {
      closing = true;
      ++at;
    }
    const int32_t nameLimit = length - at > 4 ? at + 4 : length;
    uint32_t name = 0;
    int32_t copied = 0;
    for (; at < nameLimit; ++at) {
      const char c = t[at];
      if (IsBlank(c) || c == '>' || c == '<') {
        break;
      }
      name |= static_cast<uint32_t>(static_cast<unsigned char>(FoldedToLower(c))) << (8 * copied);
      ++copied;
    }
    // A "<" inside the name breaks the tag off; the scan starts again at that "<". The character
    // after a fourth one is never looked at, so only a shorter name can stop on a "<".
    if (at < nameLimit && t[at] == '<') {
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
