#include "hostsim/core/text_bytes.h"

#include <cstdint>

#include "hostsim/text/utf8.h"

namespace hostsim {
namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

bool IsValidUtf8(std::string_view bytes) {
  for (size_t at = 0; at < bytes.size();) {
    const size_t length = Utf8SequenceLength(bytes, at);
    if (length == 0) return false;
    at += length;
  }
  return true;
}

std::string EscapeTextBytes(std::string_view bytes) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 4);
  for (size_t at = 0; at < bytes.size();) {
    const size_t length = Utf8SequenceLength(bytes, at);
    if (length == 0) {
      const auto stray = static_cast<uint8_t>(bytes[at]);
      out += "\\x";
      out += kDigits[stray >> 4];
      out += kDigits[stray & 15];
      ++at;
    } else if (bytes[at] == '\\') {
      out += "\\\\";
      ++at;
    } else {
      out.append(bytes.substr(at, length));
      at += length;
    }
  }
  return out;
}

bool UnescapeTextBytes(std::string_view escaped, std::string* bytes) {
  bytes->clear();
  bytes->reserve(escaped.size());
  for (size_t at = 0; at < escaped.size(); ++at) {
    if (escaped[at] != '\\') {
      bytes->push_back(escaped[at]);
      continue;
    }
    if (at + 1 < escaped.size() && escaped[at + 1] == '\\') {
      bytes->push_back('\\');
      ++at;
      continue;
    }
    if (escaped.size() - at < 4 || escaped[at + 1] != 'x') return false;
    const int high = HexDigit(escaped[at + 2]);
    const int low = HexDigit(escaped[at + 3]);
    if (high < 0 || low < 0) return false;
    bytes->push_back(static_cast<char>(high * 16 + low));
    at += 3;
  }
  return true;
}

std::string PrintableText(std::string_view bytes) {
  return IsValidUtf8(bytes) ? std::string(bytes) : EscapeTextBytes(bytes);
}

}  // namespace hostsim
