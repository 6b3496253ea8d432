// The layer finder and the readers of the current layer's attributes. The import run calls
// FindNextLayer until it answers -1 and, for each layer, ReadImageSource; the layout reads
// ReadPosition, IsLayerVisible and ReadRolloverInfo. Each operation locks the text for its own
// duration only, and searches only its layer's short ranges.
#include <climits>
#include <cstring>

#include "scanner/html_document.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The two names the layer finder looks for, packed as the tag reader packs names.
constexpr uint32_t kDiv = tag_scan::PackedName("div");
constexpr uint32_t kImg = tag_scan::PackedName("img");

// Lengths of the keys and tag openings the readers step over, taken from their texts.
template <size_t N>
constexpr int32_t KeyLength(const char (&)[N]) {
  return static_cast<int32_t>(N - 1);
}
constexpr char kSourceKey[] = "src=";
constexpr char kLeftKey[] = "left:";
constexpr char kTopKey[] = "top:";
constexpr char kVisibilityKey[] = "visibility:";
// A layer's attributes are searched from after "<div", an image's from after "<img".
constexpr int32_t kTagOpenLength = KeyLength("<div");
static_assert(KeyLength("<img") == kTagOpenLength);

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
  layerTagEnd = kEndUnknown;
  imageTagEnd = kEndUnknown;
  layerKeysIndexed = false;
  layerEnd = textLength;

  // The tags are read on locals and `cursor` is stored once on the way out, where the tag
  // reader would have left it.
  const char* const t = text;
  const int32_t length = textLength;
  int32_t at = cursor;
  for (;;) {
    const tag_scan::Tag tag = tag_scan::ReadTag(t, length, at);
    at = tag.next;
    if (!tag.closing && tag.name == kDiv) {
      layerStart = tag.start;
      layerTagEnd = at;
      break;
    }
    if (at >= length) {
      cursor = at;
      return result;
    }
  }

  do {
    const tag_scan::Tag tag = tag_scan::ReadTag(t, length, at);
    at = tag.next;
    if (tag.name == kImg) {
      if (imageStart < 0) {
        imageStart = tag.start;
        imageTagEnd = at;
      }
    } else if (tag.name == kDiv) {
      if (imageStart >= 0) {
        if (tag.closing) {
          layerEnd = tag.start;
          break;
        }
      } else {
        // Nested or closed divs before the img: the layer begins at the last one.
        layerStart = tag.start;
        layerTagEnd = at;
      }
    }
  } while (at < length);
  cursor = at;

  if (imageStart >= 0) {
    result = layerStart;
  }
  return result;
}

// The readers' common search inside one tag: blanks are skipped, a ">" ends the tag, and the key
// is looked for at every other offset. That is the same as finding the tag's ">" first and then
// the key's first byte before it, one candidate after another: a blank is neither ">" nor the
// first byte of a key that can be found after skipping blanks.
// NextTag leaves the cursor on the ">" found from the end of the tag's name, and no ">" lies
// between the fourth byte of a div or img tag and the end of its three-letter name, so the end
// the finder met is the one a search from `at` would find.
int32_t HtmlDocument::TagEnd(int32_t at, int32_t knownEnd) const {
  return knownEnd != kEndUnknown ? knownEnd : tag_scan::TagEndFrom(text, textLength, at);
}

int32_t HtmlDocument::FindKeyInTag(int32_t at, int32_t knownEnd, const char* key) const {
  const char first = key[0];
  if (first == '\0' || IsBlank(first) || at >= textLength) {
    return -1;
  }
  const int32_t tagEnd = TagEnd(at, knownEnd);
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

// Each of the three keys ends in its only ":", so every place a key begins is a ":" of the tag
// preceded by the rest of the key; going from one ":" to the next finds each key's first place
// in the order FindKeyInTag would meet it, in one pass however many candidates a key's first
// letter has. A key found before the tag's ">" also ends before it: neither ">" nor the NUL at
// textLength is part of a key.
void HtmlDocument::IndexLayerKeys() {
  layerKeysIndexed = true;
  layerKeys = LayerKeys{};
  const int32_t from = layerStart + kTagOpenLength;
  if (from >= textLength) {
    return;
  }
  const char* const t = text;
  const int32_t tagEnd = TagEnd(from, layerTagEnd);
  // A key's text before its ":" is at `colon - length`, which must not come before `from`.
  const auto keyEndsAt = [t, from](int32_t colon, const char* key, int32_t length) {
    return colon - length >= from && std::memcmp(t + colon - length, key, static_cast<size_t>(length)) == 0;
  };
  constexpr int32_t kLeft = KeyLength(kLeftKey) - 1;
  constexpr int32_t kTop = KeyLength(kTopKey) - 1;
  constexpr int32_t kVisibility = KeyLength(kVisibilityKey) - 1;
  int32_t missing = 3;
  for (int32_t at = from; missing > 0 && at < tagEnd;) {
    const void* found = std::memchr(t + at, ':', static_cast<size_t>(tagEnd - at));
    if (found == nullptr) {
      break;
    }
    const int32_t colon = static_cast<int32_t>(static_cast<const char*>(found) - t);
    if (layerKeys.left < 0 && keyEndsAt(colon, kLeftKey, kLeft)) {
      layerKeys.left = colon - kLeft;
      --missing;
    } else if (layerKeys.top < 0 && keyEndsAt(colon, kTopKey, kTop)) {
      layerKeys.top = colon - kTop;
      --missing;
    } else if (layerKeys.visibility < 0 && keyEndsAt(colon, kVisibilityKey, kVisibility)) {
      layerKeys.visibility = colon - kVisibility;
      --missing;
    }
    at = colon + 1;
  }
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
  const int32_t found = FindKeyInTag(imageStart + kTagOpenLength, imageTagEnd, kSourceKey);
  if (found < 0) {
    return;
  }
  cursor = found + KeyLength(kSourceKey);
  SkipBlanks();
  if (text[cursor] != '"') {
    return;
  }
  ++cursor;
  // The path ends at its closing quote, not at ">", and is cut to the capacity; the quote is
  // found first, so the copy is a plain loop. It runs on locals: a store into `buffer` could
  // otherwise change the document's own fields.
  const char* const t = text + cursor;
  const int32_t room = capacity - 1 < textLength - cursor ? capacity - 1 : textLength - cursor;
  const void* quote = std::memchr(t, '"', static_cast<size_t>(room));
  const int32_t copied = quote != nullptr ? static_cast<int32_t>(static_cast<const char*>(quote) - t) : room;
  for (int32_t i = 0; i < copied; ++i) {
    buffer[i] = t[i] == '/' ? '\\' : t[i];
  }
  cursor += copied;
  buffer[copied] = '\0';
}

int32_t HtmlDocument::ReadStyleNumber(const char* key) {
  TextLock lock(*this);
  if (!lock) {
    return 0;
  }
  return NumberAfterKey(FindKeyInTag(layerStart + kTagOpenLength, layerTagEnd, key),
                        static_cast<int32_t>(std::strlen(key)));
}

int32_t HtmlDocument::ReadIndexedNumber(int32_t LayerKeys::*key, int32_t keyLength) {
  TextLock lock(*this);
  if (!lock) {
    return 0;
  }
  if (!layerKeysIndexed) {
    IndexLayerKeys();
  }
  return NumberAfterKey(layerKeys.*key, keyLength);
}

int32_t HtmlDocument::NumberAfterKey(int32_t found, int32_t keyLength) {
  if (found < 0) {
    return 0;
  }
  cursor = found + keyLength;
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
  point->h = ReadIndexedNumber(&LayerKeys::left, KeyLength(kLeftKey));
  point->v = ReadIndexedNumber(&LayerKeys::top, KeyLength(kTopKey));
}

bool HtmlDocument::IsLayerVisible() {
  TextLock lock(*this);
  if (!lock) {
    return true;
  }
  if (!layerKeysIndexed) {
    IndexLayerKeys();
  }
  const int32_t found = layerKeys.visibility;
  if (found < 0) {
    return true;
  }
  // No blanks are skipped between the colon and the value.
  cursor = found + KeyLength(kVisibilityKey);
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
