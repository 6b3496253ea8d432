// The tag reader on which the layer finder runs: one tag at a time from `cursor`, names cut to
// four characters and folded to lower case, comments and declarations each read as one tag named
// "!--".
// The searches for "<", ">" and the comment's end are memchr passes, so a page of plain text
// costs little more than finding its "<" characters.
#include <cstring>

#include "scanner/html_document.h"

void HtmlDocument::SkipToTagEnd() { cursor = TagEndFrom(cursor); }

// Most tags end within a few dozen bytes, where a plain loop beats the call to memchr.
int32_t HtmlDocument::TagEndFrom(int32_t at) const {
  const char* const t = text;
  const int32_t length = textLength;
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

// Only starting offsets below textLength - 3 are examined; without a match there the cursor
// rests at textLength - 3, or where it was if that is further on.
void HtmlDocument::SkipToCommentEnd() {
  const int32_t lastStart = textLength - 3;  // first offset not examined
  int32_t at = cursor;
  while (at < lastStart) {
    const void* dash = std::memchr(text + at, '-', static_cast<size_t>(lastStart - at));
    if (dash == nullptr) {
      break;
    }
    at = static_cast<int32_t>(static_cast<const char*>(dash) - text);
    if (text[at + 1] == '-' && text[at + 2] == '>') {
      cursor = at;
      return;
    }
    ++at;
  }
  if (cursor < lastStart) {
    cursor = lastStart;
  }
}

// Works on locals and stores `cursor` once on the way out, so the search stays in registers
// across the memchr calls.
int32_t HtmlDocument::NextTag(char* name, bool* closing) {
  name[0] = '\0';
  *closing = false;
  if (text == nullptr) {
    return 0;
  }
  const char* const t = text;
  const int32_t length = textLength;
  int32_t at = cursor;
  for (;;) {
    // Look for the tag's "<".
    if (at >= length) {
      cursor = at;
      return 0;
    }
    const void* found = std::memchr(t + at, '<', static_cast<size_t>(length - at));
    if (found == nullptr) {
      cursor = length;
      return 0;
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
      std::memcpy(name, "!--", 4);
      cursor = at + 1;
      // A "!" lies before the NUL that ends the text, so these reads stop at that NUL at the latest.
      if (t[at + 1] == '-' && t[at + 2] == '-') {
        SkipToCommentEnd();
      }
      SkipToTagEnd();
      return tagStart;
    }

    bool isClosing = false;
    if (t[at] == '/') {
      isClosing = true;
      ++at;
    }
    int32_t copied = 0;
    while (copied < 4 && at < length) {
      const char c = t[at];
      if (IsBlank(c) || c == '>' || c == '<') {
        break;
      }
      name[copied++] = c;
      ++at;
    }
    // A "<" inside the name breaks the tag off; the scan starts again at that "<". The character
    // after a fourth one is never looked at, so only a shorter name can stop on a "<".
    if (copied < 4 && at < length && t[at] == '<') {
      name[0] = '\0';
      continue;
    }
    if (copied == 0) {
      name[0] = '\0';
      cursor = at;
      return 0;
    }
    name[copied] = '\0';

    // Attributes are passed over unread: the first ">" ends the tag, even inside quotes.
    cursor = TagEndFrom(at);
    for (int32_t i = 0; i < copied; ++i) {
      if (name[i] >= 'A' && name[i] <= 'Z') {
        name[i] = static_cast<char>(name[i] - 'A' + 'a');
      }
    }
    *closing = isClosing;
    return tagStart;
  }
}
