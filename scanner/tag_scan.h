// The character rule the tag reader and the layer readers share.
#pragma once

namespace tag_scan {

// Space, tab, line feed and carriage return, and nothing else.
inline bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

}  // namespace tag_scan
