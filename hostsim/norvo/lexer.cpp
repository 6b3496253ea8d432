#include "hostsim/norvo/lexer.h"

#include <cctype>

namespace hostsim::norvo {
namespace {

bool NameStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool NamePart(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }
bool Digit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

}  // namespace

std::vector<Token> Lex(const std::string& source) {
  std::vector<Token> out;
  int line = 1;
  size_t i = 0;
  auto add = [&](TokenKind kind, std::string text, int32_t number = 0) {
    out.push_back(Token{kind, std::move(text), number, line});
  };
  auto fail = [&](std::string text) {
    add(TokenKind::kError, std::move(text));
    add(TokenKind::kEnd, "");
    return out;
  };
  while (i < source.size()) {
    const char c = source[i];
    if (c == '\r' || c == '\n') {
      add(TokenKind::kLineEnd, "");
      i += (c == '\r' && i + 1 < source.size() && source[i + 1] == '\n') ? 2 : 1;
      ++line;
    } else if (c == ' ' || c == '\t') {
      ++i;
    } else if (c == '-' && i + 1 < source.size() && source[i + 1] == '-') {
      while (i < source.size() && source[i] != '\r' && source[i] != '\n') ++i;
    } else if (NameStart(c)) {
      size_t start = i;
      while (i < source.size() && NamePart(source[i])) ++i;
      add(TokenKind::kName, source.substr(start, i - start));
    } else if (Digit(c)) {
      int64_t value = 0;
      while (i < source.size() && Digit(source[i])) {
        value = value * 10 + (source[i] - '0');
        if (value > INT32_MAX) return fail("integer too large");
        ++i;
      }
      if (i < source.size() && source[i] == '.' && i + 1 < source.size() && Digit(source[i + 1])) {
        return fail("decimal numbers are not supported");
      }
      if (i < source.size() && NameStart(source[i]))
        return fail("a name cannot start with a digit");
      add(TokenKind::kInteger, "", static_cast<int32_t>(value));
    } else if (c == '"') {
      size_t end = source.find_first_of("\"\r\n", i + 1);
      if (end == std::string::npos || source[end] != '"')
        return fail("text without its closing quote");
      add(TokenKind::kText, source.substr(i + 1, end - i - 1));
      i = end + 1;
    } else if (c == '#') {
      size_t start = ++i;
      if (i >= source.size() || !NameStart(source[i])) return fail("# must be followed by a name");
      while (i < source.size() && NamePart(source[i])) ++i;
      add(TokenKind::kSymbol, source.substr(start, i - start));
    } else {
      static const char* kTwo[] = {"<>", "<=", ">=", "&&"};
      bool matched = false;
      for (const char* op : kTwo) {
        if (source.compare(i, 2, op) == 0) {
          add(TokenKind::kOperator, op);
          i += 2;
          matched = true;
          break;
        }
      }
      if (matched) continue;
      if (std::string("()[],:.+-*/&=<>").find(c) == std::string::npos) {
        return fail(std::string("unexpected character '") + c + "'");
      }
      add(TokenKind::kOperator, std::string(1, c));
      ++i;
    }
  }
  add(TokenKind::kLineEnd, "");
  add(TokenKind::kEnd, "");
  return out;
}

}  // namespace hostsim::norvo
