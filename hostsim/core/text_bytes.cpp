#include "hostsim/core/text_bytes.h"

#include <algorithm>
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

// A byte or code point a terminal may act on instead of showing: C0, DEL, and C1 (U+0080 to
// U+009F, which UTF-8 writes as C2 80 to C2 9F).
bool IsControl(std::string_view bytes, size_t at, size_t length) {
  const auto lead = static_cast<uint8_t>(bytes[at]);
  if (length == 1) return lead < 0x20 || lead == 0x7F;
  return length == 2 && lead == 0xC2 && static_cast<uint8_t>(bytes[at + 1]) <= 0x9F;
}

void AppendByteEscape(uint8_t byte, std::string* out) {
  static const char kDigits[] = "0123456789ABCDEF";
  *out += "\\x";
  *out += kDigits[byte >> 4];
  *out += kDigits[byte & 15];
}

// The byte escape: each byte that is not valid UTF-8 as \xHH, each backslash doubled, and with
// `controlsToo` each byte of a control sequence escaped as well, so a terminal shows it instead of
// acting on it.
std::string EscapeBytes(std::string_view bytes, bool controlsToo) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 4);
  for (size_t at = 0; at < bytes.size();) {
    const size_t length = Utf8SequenceLength(bytes, at);
    if (length == 0 || (controlsToo && IsControl(bytes, at, length))) {
      const size_t escaped = std::max<size_t>(length, 1);
      for (size_t i = 0; i < escaped; ++i) {
        AppendByteEscape(static_cast<uint8_t>(bytes[at + i]), &out);
      }
      at += escaped;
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
  return EscapeBytes(bytes, /*controlsToo=*/false);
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

size_t CharacterCut(std::string_view bytes, size_t most) {
  size_t cut = 0;
  while (cut < bytes.size()) {
    const size_t next = std::max<size_t>(1, Utf8SequenceLength(bytes, cut));
    if (cut + next > most) break;
    cut += next;
  }
  return cut;
}

std::string TerminalText(std::string_view bytes) {
  bool plain = true;
  for (size_t at = 0; at < bytes.size() && plain;) {
    const size_t length = Utf8SequenceLength(bytes, at);
    plain = length != 0 && !IsControl(bytes, at, length);
    at += length;
  }
  return plain ? std::string(bytes) : EscapeBytes(bytes, /*controlsToo=*/true);
}

}  // namespace hostsim
