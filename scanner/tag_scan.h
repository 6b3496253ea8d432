// The character rules the tag reader, the layer readers and the page places share.
#pragma once

namespace tag_scan {

// Space, tab, line feed and carriage return, and nothing else.
inline bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// ASCII letters folded to lower case; every other byte as it is.
inline char FoldedToLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace tag_scan
