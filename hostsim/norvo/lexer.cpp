/*
 * Reads one token per call of Next, moving a position and line counter through the source, so a
 * caller only has to keep asking until kEnd. Blanks and comments are skipped inside the loop, and
 * the other branches return at once. Failures go through one lambda that sets two flags, after
 * which only kEnd comes out. The message helpers write bytes that are not part of a whole UTF-8
 * sequence as \xNN, so error texts stay readable.
 */
#include "hostsim/norvo/lexer.h"

#include <cctype>
#include <cstdio>

#include "hostsim/text/utf8.h"

namespace hostsim::norvo {
namespace {

// The cast matters: isalpha is undefined for a negative value, which a plain char above 127 can
// be.
bool NameStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool NamePart(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }
bool Digit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

std::string Escaped(unsigned char c) {
  char out[8];
  std::snprintf(out, sizeof out, "\\x%02X", c);
  return out;
}

}  // namespace

std::string QuoteForMessage(const std::string& text, size_t room) {
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    // Tested before each piece, so the result can pass `room` by part of one piece: with 79 of 80
    // bytes used, a 4-byte character still goes in whole. A text that ends exactly at `room` gets
    // no dots.
    if (out.size() >= room) return out + "...";
    if (const size_t length = Utf8SequenceLength(text, i); length > 0) {
      out.append(text, i, length);
      i += length;
    } else {
      out += Escaped(static_cast<unsigned char>(text[i]));
      ++i;
    }
  }
  return out;
}

Token Lexer::Next() {
  const std::string& source = source_;
  auto make = [&](TokenKind kind, std::string text = {}, int32_t number = 0) {
    return Token{kind, std::move(text), number, line_};
  };
  auto fail = [&](std::string text) {
    failed_ = ended_ = true;
    return make(TokenKind::kError, std::move(text));
  };
  if (failed_) return make(TokenKind::kEnd);
  while (i_ < source.size()) {
    size_t& i = i_;
    const char c = source[i];
    if (c == '\r' || c == '\n') {
      // Made before the line counter moves, so the token carries the line it ends.
      Token token = make(TokenKind::kLineEnd);
      i += (c == '\r' && i + 1 < source.size() && source[i + 1] == '\n') ? 2 : 1;
      ++line_;
      return token;
    }
    if (c == ' ' || c == '\t') {
      ++i;
      continue;
    }
    if (c == '-' && i + 1 < source.size() && source[i + 1] == '-') {
      while (i < source.size() && source[i] != '\r' && source[i] != '\n') ++i;
      continue;
    }
    if (NameStart(c)) {
      size_t start = i;
      while (i < source.size() && NamePart(source[i])) ++i;
      return make(TokenKind::kName, source.substr(start, i - start));
    }
    if (Digit(c)) {
      int64_t value = 0;
      while (i < source.size() && Digit(source[i])) {
        value = value * 10 + (source[i] - '0');
        // Tested after each digit, so the 64-bit sum cannot overflow however long the run is:
        // 2147483648 fails at its tenth digit.
        if (value > INT32_MAX) return fail("integer too large");
        ++i;
      }
      if (i < source.size() && source[i] == '.' && i + 1 < source.size() && Digit(source[i + 1])) {
        return fail("decimal numbers are not supported");
      }
      if (i < source.size() && NameStart(source[i]))
        return fail("a name cannot start with a digit");
      return make(TokenKind::kInteger, "", static_cast<int32_t>(value));
    }
    if (c == '"') {
      size_t end = source.find_first_of("\"\r\n", i + 1);
      if (end == std::string::npos || source[end] != '"')
        return fail("text without its closing quote");
      Token token = make(TokenKind::kText, source.substr(i + 1, end - i - 1));
      i = end + 1;
      return token;
    }
    if (c == '#') {
      size_t start = ++i;
      if (i >= source.size() || !NameStart(source[i])) return fail("# must be followed by a name");
      while (i < source.size() && NamePart(source[i])) ++i;
      return make(TokenKind::kSymbol, source.substr(start, i - start));
    }
    static const char* kTwo[] = {"<>", "<=", ">=", "&&"};
    for (const char* op : kTwo) {
      // Two-character operators go first, or `<=` would come out as `<` and `=`.
      if (source.compare(i, 2, op) == 0) {
        i += 2;
        return make(TokenKind::kOperator, op);
      }
    }
    if (std::string("()[],:.+-*/&=<>").find(c) == std::string::npos) {
      // The whole letter, so that the message is whole characters whatever the bytes are.
      const size_t length = Utf8SequenceLength(source, i);
      if (length == 0) return fail("unexpected byte " + Escaped(static_cast<unsigned char>(c)));
      return fail("unexpected character '" + source.substr(i, length) + "'");
    }
    ++i;
    return make(TokenKind::kOperator, std::string(1, c));
  }
  if (!ended_) {
    // One extra line end, so the last statement is closed even when the text stops without one.
    ended_ = true;
    return make(TokenKind::kLineEnd);
  }
  return make(TokenKind::kEnd);
}

}  // namespace hostsim::norvo
