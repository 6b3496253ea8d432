// The tag reader on which the layer finder runs: one tag at a time from `cursor`, names cut to
// four characters and folded to lower case; comments and declarations are each one tag named
// "!--". The searches for "<", ">" and a comment's end are memchr passes, so a page of plain text
// costs little more than finding its "<" characters.
#include <cstring>

#include "scanner/html_document.h"
#include "scanner/tag_scan.h"

int32_t HtmlDocument::TagEndFrom(int32_t at) const {
  if (at >= textLength) {
    return textLength;
  }
  const void* found = std::memchr(text + at, '>', static_cast<size_t>(textLength - at));
  return found != nullptr ? static_cast<int32_t>(static_cast<const char*>(found) - text) : textLength;
}

int32_t HtmlDocument::CommentEndFrom(int32_t from) const {
  const int32_t lastStart = textLength - 3;  // first offset not examined
  int32_t at = from;
  while (at < lastStart) {
    const void* dash = std::memchr(text + at, '-', static_cast<size_t>(lastStart - at));
    if (dash == nullptr) {
      break;
    }
    at = static_cast<int32_t>(static_cast<const char*>(dash) - text);
    if (text[at + 1] == '-' && text[at + 2] == '>') {
      return at;
    }
    ++at;
  }
  return from < lastStart ? lastStart : from;
}

int32_t HtmlDocument::NextTag(char* name, bool* closing) {
  name[0] = '\0';
  *closing = false;
  if (text == nullptr) {
    return 0;
  }
  for (;;) {
    // Look for the tag's "<".
    if (cursor >= textLength) {
      return 0;
    }
    const void* found = std::memchr(text + cursor, '<', static_cast<size_t>(textLength - cursor));
    if (found == nullptr) {
      cursor = textLength;
      return 0;
    }
    const int32_t tagStart = static_cast<int32_t>(static_cast<const char*>(found) - text);
    cursor = tagStart + 1;
    SkipBlanks();

    // A tag that opens with "!" is one tag named "!--", so nothing inside it is seen. A comment
    // ("<!--") ends at "-->"; any other, a declaration such as the document type line, ends at its
    // first ">", or it would hide the page up to the next comment's end. The "!" lies before the
    // NUL that ends the text, so the two reads after it stop at that NUL at the latest.
    if (text[cursor] == '!') {
      std::memcpy(name, "!--", 4);
      int32_t next = cursor + 1;
      if (text[cursor + 1] == '-' && text[cursor + 2] == '-') {
        next = CommentEndFrom(next);
      }
      cursor = TagEndFrom(next);
      return tagStart;
    }

    const bool isClosing = text[cursor] == '/';
    if (isClosing) {
      ++cursor;
    }
    int32_t copied = 0;
    while (copied < 4 && cursor < textLength) {
      const char c = text[cursor];
      if (IsBlank(c) || c == '>' || c == '<') {
        break;
      }
      name[copied++] = tag_scan::FoldedToLower(c);
      ++cursor;
    }
    name[copied] = '\0';
    // A "<" inside the name breaks the tag off; the scan starts again at that "<". The character
    // after a fourth one is never looked at, so only a shorter name can stop on a "<".
    if (copied < 4 && cursor < textLength && text[cursor] == '<') {
      name[0] = '\0';
      continue;
    }
    if (copied == 0) {
      return 0;
    }
    // Attributes are passed over unread: the first ">" ends the tag, even inside quotes.
    cursor = TagEndFrom(cursor);
    *closing = isClosing;
    return tagStart;
  }
}
