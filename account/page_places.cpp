// Readers that tell the author where things stand in the page. They keep the tag reader's rules
// (blanks, a tag's first ">", a comment's "-->") so that what they point at is what the import
// reads.
#include "page_places.h"

#include <cstring>

#include "scanner/tag_scan.h"

namespace page_places {

namespace {

// Brings an offset into 0 to `length`, both included, so that the scans below can use it as an end
// bound. An offset equal to `length` stands for the place just after the last byte.
int32_t Clamped(int32_t offset, int32_t length) {
  if (offset < 0) {
    return 0;
  }
  return offset > length ? length : offset;
}

// The length is compared as what is left after `at`, so memcmp never reads beyond `length`: a key
// that the text's end cuts short is no match.
bool BeginsWith(const char* text, int32_t length, int32_t at, const char* key) {
  const int32_t keyLength = static_cast<int32_t>(std::strlen(key));
  return at >= 0 && keyLength <= length - at && std::memcmp(text + at, key, keyLength) == 0;
}

// Answers the offset of the first ">" even when it stands inside a quoted value, and `length` for
// a tag that never closes.
int32_t TagEnd(const char* text, int32_t length, int32_t from) {
  const void* found = from < length ? std::memchr(text + from, '>', length - from) : nullptr;
  return found != nullptr ? static_cast<int32_t>(static_cast<const char*>(found) - text) : length;
}

// Whether the attribute name `name` stands at `at`, ended by a blank, "=" or the tag's end.
bool NameAt(const char* text, int32_t end, int32_t at, const char* name) {
  int32_t i = 0;
  for (; name[i] != '\0'; ++i) {
    if (at + i >= end || tag_scan::FoldedToLower(text[at + i]) != tag_scan::FoldedToLower(name[i])) {
      return false;
    }
  }
  const int32_t after = at + i;
  // Without this test "width" would match the start of "widthmax"; a name that runs right up to
  // the tag's end still counts.
  return after >= end || text[after] == '=' || tag_scan::IsBlank(text[after]) || text[after] == '/';
}

}  // namespace

TextPlace PlaceOfOffset(const char* text, int32_t length, int32_t offset) {
  const int32_t end = Clamped(offset, length);
  TextPlace place{1, 1};
  int32_t lineStart = 0;
  for (int32_t at = 0; at < end;) {
    const void* feed = std::memchr(text + at, '\n', end - at);
    if (feed == nullptr) {
      break;
    }
    at = static_cast<int32_t>(static_cast<const char*>(feed) - text) + 1;
    lineStart = at;
    ++place.line;
  }
  place.column = end - lineStart + 1;
  return place;
}

TextPlace PlaceCursor::Place(int32_t offset) {
  const int32_t end = Clamped(offset, length_);
  if (end < at_) {
    at_ = 0;
    line_ = 1;
    lineStart_ = 0;
  }
  while (at_ < end) {
    const void* feed = std::memchr(text_ + at_, '\n', end - at_);
    if (feed == nullptr) {
      break;
    }
    at_ = static_cast<int32_t>(static_cast<const char*>(feed) - text_) + 1;
    lineStart_ = at_;
    ++line_;
  }
  // Moves up even when no feed was found, so the next call searches just the bytes after this one,
  // while lineStart_ still gives the column.
  at_ = end;
  return TextPlace{line_, end - lineStart_ + 1};
}

int32_t ReadTagAttribute(const char* text, int32_t length, int32_t tagStart, const char* name,
                         char* buffer, int32_t capacity) {
  // Emptied before the checks, so a caller that gets -1 finds an empty string in its buffer.
  if (buffer != nullptr && capacity >= 1) {
    buffer[0] = '\0';
  }
  if (name == nullptr || name[0] == '\0' || tagStart < 0 || tagStart >= length) {
    return -1;
  }
  const int32_t end = TagEnd(text, length, tagStart);
  // The tag's own name is no attribute: names begin after the first blank.
  int32_t at = tagStart + 1;
  while (at < end && !tag_scan::IsBlank(text[at])) {
    ++at;
  }
  char quote = '\0';
  for (; at < end; ++at) {
    const char c = text[at];
    // Text inside another attribute's quotes is passed over, so alt="a width=5" yields no width.
    if (quote != '\0') {
      if (c == quote) {
        quote = '\0';
      }
      continue;
    }
    if (c == '"' || c == '\'') {
      quote = c;
      continue;
    }
    if (!tag_scan::IsBlank(text[at - 1]) || !NameAt(text, end, at, name)) {
      continue;
    }
    int32_t cursor = at + static_cast<int32_t>(std::strlen(name));
    while (cursor < end && tag_scan::IsBlank(text[cursor])) {
      ++cursor;
    }
    // A name without "=" keeps this empty range and answers 0, which a caller can tell from the -1
    // of a missing attribute.
    int32_t valueStart = cursor;
    int32_t valueEnd = cursor;
    if (cursor < end && text[cursor] == '=') {
      ++cursor;
      while (cursor < end && tag_scan::IsBlank(text[cursor])) {
        ++cursor;
      }
      if (cursor < end && (text[cursor] == '"' || text[cursor] == '\'')) {
        const char open = text[cursor];
        valueStart = cursor + 1;
        valueEnd = valueStart;
        while (valueEnd < end && text[valueEnd] != open) {
          ++valueEnd;
        }
      } else {
        valueStart = cursor;
        valueEnd = cursor;
        while (valueEnd < end && !tag_scan::IsBlank(text[valueEnd])) {
          ++valueEnd;
        }
      }
    }
    const int32_t valueLength = valueEnd - valueStart;
    if (buffer != nullptr && capacity >= 1) {
      // One byte is kept for the NUL: with a capacity of 16, a value of 20 bytes is copied as 15
      // and the answer is still 20.
      const int32_t copied = valueLength < capacity - 1 ? valueLength : capacity - 1;
      std::memcpy(buffer, text + valueStart, static_cast<size_t>(copied));
      buffer[copied] = '\0';
    }
    return valueLength;
  }
  return -1;
}

bool FindAnnotation(const char* text, int32_t length, int32_t from, int32_t to, int32_t* bodyStart,
                    int32_t* bodyEnd) {
  const int32_t end = Clamped(to, length);
  int32_t at = Clamped(from, length);
  while (at < end) {
    const void* found = std::memchr(text + at, '<', end - at);
    if (found == nullptr) {
      return false;
    }
    at = static_cast<int32_t>(static_cast<const char*>(found) - text);
    if (!BeginsWith(text, length, at, "<!--")) {
      ++at;
      continue;
    }
    int32_t cursor = at + 4;
    while (cursor < end && tag_scan::IsBlank(text[cursor])) {
      ++cursor;
    }
    if (!BeginsWith(text, length, cursor, "norvo:")) {
      // The search goes on inside the comment just refused rather than after its "-->", so an
      // opening "<!--" nested in its text is tried too.
      at = cursor;
      continue;
    }
    *bodyStart = cursor + 6;
    int32_t close = *bodyStart;
    while (close < end && !BeginsWith(text, length, close, "-->")) {
      ++close;
    }
    *bodyEnd = close;
    return true;
  }
  return false;
}

}  // namespace page_places
