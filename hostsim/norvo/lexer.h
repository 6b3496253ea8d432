// Cuts Norvo source into tokens. Names and keywords are one kind of token (the parser tells them
// apart without regard to case); a line end (CR, LF or CR LF) is a token of its own because
// statements end with the line; `--` starts a comment that runs to the line end.
//
// Tokens are made one at a time as the parser asks for them, so reading a script takes memory for
// its tree and a few tokens, not for every token of the text at once.
#pragma once

#include <cstdint>
#include <string>

namespace hostsim::norvo {

// A text that cannot be read ends with a kError token holding the reason, so that the parser
// reports it with the handler it falls in.
enum class TokenKind { kName, kInteger, kText, kSymbol, kOperator, kLineEnd, kError, kEnd };

struct Token {
  TokenKind kind;
  std::string text;  // the name, the text's contents, the symbol's name or the operator
  int32_t number = 0;
  int line = 1;
};

class Lexer {
 public:
  // `source` must outlive the lexer.
  explicit Lexer(const std::string& source) : source_(source) {}
  // The next token; after the text's last line end, kEnd for ever. After a kError, kEnd.
  Token Next();

 private:
  const std::string& source_;
  size_t i_ = 0;
  int line_ = 1;
  bool ended_ = false;  // the last line end was given, or an error
  bool failed_ = false;
};

// How a message shows a piece of source or a value's text: whole characters only (a UTF-8
// sequence is kept whole, any other byte above 127 is written \xNN), at most about `room` bytes,
// with "..." where it was cut.
std::string QuoteForMessage(const std::string& text, size_t room = 80);

}  // namespace hostsim::norvo
