// Cuts Norvo source into tokens. Names and keywords are one kind of token (the parser tells them
// apart without regard to case); a line end (CR, LF or CR LF) is a token of its own because
// statements end with the line; `--` starts a comment that runs to the line end.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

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

// The tokens of `source`, ending with kEnd.
std::vector<Token> Lex(const std::string& source);

}  // namespace hostsim::norvo
