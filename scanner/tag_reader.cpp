// The tag reader on which the layer finder runs: one tag at a time from `cursor`, read as
// tag_scan reads it, with the name copied out for the caller.
#include "scanner/html_document.h"
#include "scanner/tag_scan.h"

int32_t HtmlDocument::NextTag(char* name, bool* closing) {
  name[0] = '\0';
  *closing = false;
  if (text == nullptr) {
    return 0;
  }
  const tag_scan::Tag tag = tag_scan::ReadTag(text, textLength, cursor);
  cursor = tag.next;
  for (int32_t i = 0; i < tag.nameLength; ++i) {
    name[i] = static_cast<char>(tag.name >> (8 * i));
  }
  name[tag.nameLength] = '\0';
  *closing = tag.closing;
  return tag.start;
}
