// The tree the parser builds and the interpreter walks: expressions, statements, handlers and a
// whole script. Names are kept lower-case, since Norvo reads them without regard to case.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace hostsim::norvo {

enum class ExprKind {
  kInteger,   // number
  kText,      // text
  kSymbol,    // text: the symbol's name as written
  kConstant,  // text: return, empty, true, false, void, quote
  kName,      // text: a local, a property or a global
  kThe,       // text: the property after `the`
  kNot,       // args[0]
  kNegate,    // args[0]
  kBinary,    // text: the operator; args[0], args[1]
  kList,      // args: the values
  kPropList,  // args: key, value, key, value ...
  kMember,    // args[0]: number, name or member; args[1], when present: the cast library
  kSprite,    // args[0]: the channel
  kCall,      // text: the handler or function; args
  kMethod,    // text: the name; args[0]: the object, then the arguments
  kProperty,  // text: the name; args[0]: the object
  kIndex,     // args[0]: the list; args[1]: the position or key
};

// A tree is freed without recursion, however deep it is: each node's destructor takes its
// descendants apart one by one.
struct Expr {
  Expr() = default;
  ~Expr();
  Expr(Expr&&) = default;
  Expr& operator=(Expr&&) = default;

  ExprKind kind;
  int line = 0;
  int32_t number = 0;
  std::string text;
  std::vector<std::unique_ptr<Expr>> args;
};

enum class StmtKind {
  kAssign,       // exprs[0]: the target (a name, a property or an index); exprs[1]: the value
  kCall,         // exprs[0]: a call or method expression whose answer is dropped
  kCommand,      // text: the handler; exprs: its arguments, written without parentheses
  kIf,           // exprs[0]: the condition; body; elseBody
  kRepeatWhile,  // exprs[0]: the condition; body
  kRepeatWith,   // text: the variable; exprs[0] from, exprs[1] to; down; body
  kRepeatIn,     // text: the variable; exprs[0]: the list; body
  kExit,         // leaves the handler
  kExitRepeat,
  kNextRepeat,
  kReturn,  // exprs[0] when a value is given
  kGlobal,  // names
  kGo,      // exprs[0]: the frame
};

struct Stmt {
  Stmt() = default;
  ~Stmt();
  Stmt(Stmt&&) = default;
  Stmt& operator=(Stmt&&) = default;

  StmtKind kind;
  int line = 0;
  std::string text;
  std::vector<std::unique_ptr<Expr>> exprs;
  std::vector<Stmt> body;
  std::vector<Stmt> elseBody;
  std::vector<std::string> names;
  bool down = false;
};

struct Handler {
  std::string name;     // lower-case
  std::string spelled;  // as written, for error reports
  int line = 0;
  std::vector<std::string> params;  // lower-case
  std::vector<Stmt> body;
};

struct Script {
  std::map<std::string, Handler> handlers;  // by lower-case name
  std::vector<std::string> properties;      // lower-case, in declaration order
  std::set<std::string> globals;            // declared at the top of the script
  bool Declares(const std::string& property) const;
  const Handler* Find(const std::string& lowerName) const;
};

}  // namespace hostsim::norvo
