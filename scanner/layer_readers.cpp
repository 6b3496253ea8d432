// The layer finder and the readers of the current layer's attributes. The import run
// (import/run_import.cpp) calls FindNextLayer until it answers -1 and, for each layer, reads
// ReadPosition, IsLayerVisible, ReadRolloverInfo and ReadImageSource, and hands what they answer
// to the layout. Each operation locks the text for its own duration only, and searches only its
// layer's short ranges.
#include <climits>
#include <cstring>

#include "scanner/html_document.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Tag names are compared whole: "div" matches "div" and not "divx".
bool NameIs(const char* name, const char* want) { return std::strcmp(name, want) == 0; }

// A layer's attributes are searched from after "<div", an image's from after "<img".
constexpr int32_t kTagOpenLength = 4;

}  // namespace

// A layer is the last div tag before an img, that img, and the first closing div after it. Each
// call starts at the previous layer's closing div, so layers come in page order and none twice.
int32_t HtmlDocument::FindNextLayer() {
  TextLock lock(*this);
  int32_t result = -1;
  cursor = layerEnd;
  if (!lock || cursor >= textLength) {
    return result;
  }
  layerStart = -1;
  imageStart = -1;
  layerEnd = textLength;

  char name[kTagNameSize];
  bool closing = false;
  for (;;) {
    const int32_t tag = NextTag(name, &closing);
    if (!closing && NameIs(name, "div")) {
      layerStart = tag;
      break;
    }
    if (cursor >= textLength) {
      return result;
    }
  }

  do {
    const int32_t tag = NextTag(name, &closing);
    if (NameIs(name, "img")) {
      if (imageStart < 0) {
        imageStart = tag;
      }
    } else if (NameIs(name, "div")) {
      if (imageStart >= 0) {
        if (closing) {
          layerEnd = tag;
          break;
        }
      } else {
        // Nested or closed divs before the img: the layer begins at the last one.
        layerStart = tag;
      }
    }
  } while (cursor < textLength);

  if (imageStart >= 0) {
    result = layerStart;
  }
  return result;
}

// The readers' common search inside one tag: blanks are skipped, a ">" ends the tag, and the key
// is looked for at every other offset. That is the same as finding the tag's ">" first and then
// the key's first byte before it, one candidate after another: a blank is neither ">" nor the
// first byte of a key that can be found after skipping blanks.
int32_t HtmlDocument::FindKeyInTag(int32_t at, const char* key) const {
  const char first = key[0];
  if (first == '\0' || IsBlank(first) || at >= textLength) {
    return -1;
  }
  const int32_t tagEnd = TagEndFrom(at);
  while (at < tagEnd) {
    const void* found = std::memchr(text + at, first, static_cast<size_t>(tagEnd - at));
    if (found == nullptr) {
      return -1;
    }
    at = static_cast<int32_t>(static_cast<const char*>(found) - text);
    if (BeginsWith(at, key)) {
      return at;
    }
    ++at;
  }
  return -1;
}

void HtmlDocument::ReadImageSource(char* buffer, int32_t capacity) {
  TextLock lock(*this);
  if (buffer == nullptr || capacity < 1) {
    return;
  }
  buffer[0] = '\0';
  if (!lock) {
    return;
  }
  const int32_t found = FindKeyInTag(imageStart + kTagOpenLength, "src=");
  if (found < 0) {
    return;
  }
  cursor = found + 4;
  SkipBlanks();
  if (text[cursor] != '"') {
    return;
  }
  ++cursor;
  // The path ends at its closing quote, not at ">", and is cut to the capacity.
  int32_t copied = 0;
  while (copied < capacity - 1 && cursor < textLength && text[cursor] != '"') {
    const char c = text[cursor++];
    buffer[copied++] = c == '/' ? '\\' : c;
  }
  buffer[copied] = '\0';
}

int32_t HtmlDocument::ReadStyleNumber(const char* key) {
  TextLock lock(*this);
  if (!lock) {
    return 0;
  }
  const int32_t found = FindKeyInTag(layerStart + kTagOpenLength, key);
  if (found < 0) {
    return 0;
  }
  cursor = found + static_cast<int32_t>(std::strlen(key));
  SkipBlanks();
  // The digits are converted in place, as "%d" would convert them, except that a run beyond the
  // 32-bit range stops at its largest value instead of being undefined.
  int64_t value = 0;
  for (int32_t digits = 0; digits < kMaxDigits && cursor < textLength && IsDigit(text[cursor]);
       ++digits, ++cursor) {
    if (value <= INT32_MAX) {
      value = value * 10 + (text[cursor] - '0');
    }
  }
  return value > INT32_MAX ? INT32_MAX : static_cast<int32_t>(value);
}

void HtmlDocument::ReadPosition(HostPoint* point) {
  point->h = ReadStyleNumber("left:");
  point->v = ReadStyleNumber("top:");
}

bool HtmlDocument::IsLayerVisible() {
  TextLock lock(*this);
  if (!lock) {
    return true;
  }
  const int32_t found = FindKeyInTag(layerStart + kTagOpenLength, "visibility:");
  if (found < 0) {
    return true;
  }
  // No blanks are skipped between the colon and the value.
  cursor = found + 11;
  return !BeginsWith(cursor, "invisible");
}

bool HtmlDocument::ReadRolloverInfo(bool* rollover, bool* navbutton, int32_t* swap) {
  TextLock lock(*this);
  *rollover = false;
  *navbutton = false;
  *swap = 0;
  if (!lock) {
    return false;
  }
  bool inside = false;
  cursor = layerStart + kTagOpenLength;
  while (cursor < imageStart) {
    if (!inside) {
      // Outside a comment only a "<" can begin anything, so the search goes from one "<" to the
      // next below the img tag.
      const void* found =
          std::memchr(text + cursor, '<', static_cast<size_t>(imageStart - cursor));
      if (found == nullptr) {
        break;
      }
      cursor = static_cast<int32_t>(static_cast<const char*>(found) - text);
      if (!BeginsWith(cursor, "<!--")) {
        ++cursor;
        continue;
      }
      cursor += 4;
      SkipBlanks();
      if (BeginsWith(cursor, "norvo:")) {
        cursor += 6;
        inside = true;
      }
      continue;
    }
    SkipBlanks();
    if (BeginsWith(cursor, "-->")) {
      // An empty annotation: look on for another.
      cursor += 3;
      inside = false;
      continue;
    }
    // The flags are read wherever the annotation stands; the rest of the comment is not read.
    bool value = false;
    if (!ReadFlag("rollover=", &value)) {
      return false;
    }
    *rollover = value;
    if (!ReadFlag("navbutton=", &value)) {
      return false;
    }
    *navbutton = value;
    if (!ReadFlag("swap=", &value)) {
      return false;
    }
    *swap = value ? 1 : 0;
    break;
  }
  return *rollover || *navbutton || *swap > 0;
}

bool HtmlDocument::ReadFlag(const char* key, bool* value) {
  *value = false;
  if (text == nullptr) {
    return false;
  }
  SkipBlanks();
  if (!BeginsWith(cursor, key)) {
    return false;
  }
  cursor += static_cast<int32_t>(std::strlen(key));
  SkipBlanks();
  // The value is one character; at the end of the text that character is the NUL.
  *value = text[cursor] != '0';
  ++cursor;
  return true;
}
