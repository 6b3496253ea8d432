// The link of a layer: the `<a href>` that wraps the layer's image, as an exported navigation bar
// writes it. Only an element that opens before the img and closes after it, both inside the
// layer, counts: a link that merely stands beside the image in the layer is not the image's.
#include <cstring>

#include "scanner/html_document.h"
#include "scanner/tag_scan.h"

namespace {

bool NameIs(const char* name, const char* want) { return std::strcmp(name, want) == 0; }

}  // namespace

HtmlDocument::LinkRead HtmlDocument::ReadLinkTarget(char* buffer, int32_t capacity) {
  TextLock lock(*this);
  if (buffer == nullptr || capacity < 1) {
    return LinkRead::kNone;
  }
  buffer[0] = '\0';
  if (!lock || layerStart < 0 || imageStart < 0 || imageStart >= textLength) {
    return LinkRead::kNone;
  }
  char name[kTagNameSize];
  bool closing = false;
  // The last <a> still open when the img comes.
  int32_t open = -1;
  cursor = layerStart + 1;
  while (cursor < imageStart) {
    const int32_t tag = NextTag(name, &closing);
    if (tag >= imageStart || cursor >= textLength) break;
    if (NameIs(name, "a")) open = closing ? -1 : tag;
  }
  if (open < 0) {
    return LinkRead::kNone;
  }
  // Its end must come after the img and before the layer ends; another <a> first means the
  // element the img sat in was never closed around it.
  cursor = TagEndFrom(imageStart);
  bool closed = false;
  while (cursor < layerEnd) {
    const int32_t tag = NextTag(name, &closing);
    if (tag >= layerEnd || cursor >= textLength) break;
    if (NameIs(name, "a")) {
      closed = closing;
      break;
    }
  }
  if (!closed) {
    return LinkRead::kNone;
  }
  return CopyHref(open, buffer, capacity);
}

HtmlDocument::LinkRead HtmlDocument::CopyHref(int32_t tag, char* buffer, int32_t capacity) const {
  const int32_t tagEnd = TagEndFrom(tag);
  // "<a" and at least one blank before the first attribute.
  for (int32_t at = tag + 2; at + 4 <= tagEnd; ++at) {
    if (!IsBlank(text[at - 1])) continue;
    bool match = true;
    for (int32_t i = 0; i < 4; ++i) {
      if (tag_scan::FoldedToLower(text[at + i]) != "href"[i]) {
        match = false;
        break;
      }
    }
    if (!match) continue;
    int32_t value = at + 4;
    while (value < tagEnd && IsBlank(text[value])) ++value;
    if (value >= tagEnd || text[value] != '=') continue;  // "hrefx" or a bare word
    ++value;
    while (value < tagEnd && IsBlank(text[value])) ++value;
    char quote = '\0';
    if (value < tagEnd && (text[value] == '"' || text[value] == '\'')) quote = text[value++];
    // A quoted value may hold ">" and so run past the tag's first ">"; it ends at its quote or at
    // the text's end.
    const int32_t limit = quote != '\0' ? textLength : tagEnd;
    int32_t copied = 0;
    for (; value < limit; ++value) {
      const char c = text[value];
      if (quote != '\0' ? c == quote : (IsBlank(c) || c == '>')) break;
      if (copied >= capacity - 1) {
        buffer[0] = '\0';
        return LinkRead::kTooLong;
      }
      buffer[copied++] = c;
    }
    buffer[copied] = '\0';
    return copied > 0 ? LinkRead::kFound : LinkRead::kNone;
  }
  return LinkRead::kNone;
}
