// The tag reader on which the layer finder runs: one tag at a time from `cursor`, names cut to
// four characters and folded to lower case, comments and declarations read as one tag named "!--".
// The searches for "<", ">" and the comment's end are memchr passes, so a page of plain text
// costs little more than finding its "<" characters.
#include <cstring>

#include "scanner/html_document.h"

void HtmlDocument::SkipToTagEnd() {
  if (cursor >= textLength) {
    return;
  }
  const void* found = std::memchr(text + cursor, '>', static_cast<size_t>(textLength - cursor));
  cursor = found != nullptr ? static_cast<int32_t>(static_cast<const char*>(found) - text) : textLength;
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

    // Anything that opens with "!" is a comment, declarations included, and ends at "-->".
    if (text[cursor] == '!') {
      std::memcpy(name, "!--", 4);
      ++cursor;
      SkipToCommentEnd();
      SkipToTagEnd();
      return tagStart;
    }

    bool isClosing = false;
    if (text[cursor] == '/') {
      isClosing = true;
      ++cursor;
    }
    int32_t length = 0;
    while (length < 4 && cursor < textLength) {
      const char c = text[cursor];
      if (IsBlank(c) || c == '>' || c == '<') {
        break;
      }
      name[length++] = c;
      ++cursor;
    }
    // A "<" inside the name breaks the tag off; the scan starts again at that "<". The character
    // after a fourth one is never looked at, so only a shorter name can stop on a "<".
    if (length < 4 && cursor < textLength && text[cursor] == '<') {
      name[0] = '\0';
      continue;
    }
    if (length == 0) {
      name[0] = '\0';
      return 0;
    }
    name[length] = '\0';

    // Attributes are passed over unread: the first ">" ends the tag, even inside quotes.
    SkipToTagEnd();
    for (int32_t i = 0; i < length; ++i) {
      if (name[i] >= 'A' && name[i] <= 'Z') {
        name[i] = static_cast<char>(name[i] - 'A' + 'a');
      }
    }
    *closing = isClosing;
    return tagStart;
  }
}
