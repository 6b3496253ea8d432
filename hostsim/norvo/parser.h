// Turns Norvo text into the tree of syntax.h, by recursive descent. The whole grammar the
// stand-in host reads is here, one rule per line; a word in quotes is a keyword, read without
// regard to case:
//
//   script     := { LINE_END | declaration LINE_END | handler }
//   declaration:= ("property" | "global") NAME { "," NAME }
//   handler    := "on" NAME [ "(" ] [ NAME { "," NAME } ] [ ")" ] LINE_END block
//                 "end" [ NAME ] LINE_END
//   block      := { [ statement ] LINE_END }          until "end", "else" or the text's end
//   statement  := if | repeat | "exit" [ "repeat" ] | "next" "repeat" | "return" [ expr ]
//               | "global" NAME { "," NAME } | "go" [ "to" ] [ "frame" ] expr
//               | postfix "=" expr                    (postfix a name, property or index)
//               | postfix                             (a call or a method call)
//               | NAME [ expr { "," expr } ]          (a command: a call without parentheses)
//   if         := "if" expr "then" LINE_END block [ "else" else ] "end" "if"
//               | "if" expr "then" statement [ "else" statement ]     (all on one line)
//   else       := if-chained | [ LINE_END ] block     (an "else if" shares the one "end if")
//   repeat     := "repeat" "while" expr LINE_END block "end" "repeat"
//               | "repeat" "with" NAME "=" expr [ "down" ] "to" expr LINE_END block "end" "repeat"
//               | "repeat" "with" NAME "in" expr LINE_END block "end" "repeat"
//   expr       := and { "or" and }
//   and        := not { "and" not }
//   not        := "not" not | compare
//   compare    := concat { ("=" | "<>" | "<" | ">" | "<=" | ">=") concat }
//   concat     := sum { ("&" | "&&") sum }
//   sum        := product { ("+" | "-") product }
//   product    := unary { ("*" | "/" | "mod") unary }
//   unary      := "-" unary | postfix
//   postfix    := primary { "." NAME [ "(" [ args ] ")" ] | "[" expr "]" }
//   primary    := INTEGER | TEXT | SYMBOL | "(" expr ")" | list
//               | "return" | "empty" | "true" | "false" | "void" | "quote"
//               | "the" THE_NAME
//               | "member" ( "(" args ")" | unary ) [ "of" "castLib" unary ]
//               | "sprite" "(" expr ")"
//               | NAME [ "(" [ args ] ")" ]
//   list       := "[" "]" | "[" ":" "]" | "[" expr { "," expr } "]"
//               | "[" expr ":" expr { "," expr ":" expr } "]"
//   args       := expr { "," expr }
//   THE_NAME   := "currentSpriteNum" | "rollover" | "mouseUp" | "mouseDown" | "frame" | "lastFrame"
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "hostsim/norvo/syntax.h"

namespace hostsim::norvo {

struct SyntaxError {
  std::string text;
  std::string handler;  // the handler being read, empty outside any
  int line = 0;
};

// The most a tree may take when no other room is given.
constexpr size_t kMaxTreeBytes = 256u << 20;

// A whole script member's text. Answers none, with `error` filled, when the text is not Norvo or
// its tree would take more than `maxTreeBytes`; `treeBytes`, when given, gets what it takes.
std::shared_ptr<const Script> ParseScript(const std::string& source, SyntaxError* error,
                                          size_t maxTreeBytes = kMaxTreeBytes,
                                          size_t* treeBytes = nullptr);
// The statements given to `do`: a block without handlers, as one handler named "do".
std::shared_ptr<const Handler> ParseStatements(const std::string& source, SyntaxError* error,
                                               size_t maxTreeBytes = kMaxTreeBytes,
                                               size_t* treeBytes = nullptr);

}  // namespace hostsim::norvo
