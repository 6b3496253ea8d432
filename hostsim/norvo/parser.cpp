/*
 * Builds a syntax tree from Norvo source by recursive descent, with one loop that handles the
 * binary operators by their level. The two entry functions run a Parser over the text and turn its
 * one exception type into a null result and a SyntaxError. Inside, tokens come from the lexer
 * through a small sliding window, tests such as Word and Op step past a token only when it
 * matches, and statements call down into expressions. Two counters bound the result: the nesting
 * depth, shared by recursion and loops, and the bytes the tree is reckoned to take.
 */
#include "hostsim/norvo/parser.h"

#include <algorithm>
#include <deque>
#include <set>

#include "hostsim/norvo/lexer.h"
#include "hostsim/norvo/norvo_value.h"

namespace hostsim::norvo {

// Compares exactly, so `property` must be in lower case, as Name() stores it.
bool Script::Declares(const std::string& property) const {
  return std::find(properties.begin(), properties.end(), property) != properties.end();
}

const Handler* Script::Find(const std::string& lowerName) const {
  auto found = handlers.find(lowerName);
  return found == handlers.end() ? nullptr : &found->second;
}

Expr::~Expr() {
  // Children are moved to a list on the heap and freed one at a time; the default recursive
  // teardown would use stack in step with the tree's depth.
  std::vector<std::unique_ptr<Expr>> pending = std::move(args);
  while (!pending.empty()) {
    std::unique_ptr<Expr> next = std::move(pending.back());
    pending.pop_back();
    for (auto& arg : next->args) pending.push_back(std::move(arg));
    next->args.clear();
  }  // each node is freed with no children left
}

Stmt::~Stmt() {
  std::vector<Stmt> pending;
  auto take = [&pending](std::vector<Stmt>& from) {
    for (Stmt& stmt : from) pending.push_back(std::move(stmt));
    from.clear();
  };
  take(body);
  take(elseBody);
  while (!pending.empty()) {
    Stmt next = std::move(pending.back());
    pending.pop_back();
    take(next.body);
    take(next.elseBody);
  }
}

namespace {

// Words that end or shape statements and so cannot name a variable or a handler.
const std::set<std::string> kReserved = {"if",   "then", "else",     "end",    "repeat",
                                         "exit", "on",   "property", "global", "not",
                                         "and",  "or",   "mod",      "the"};
const std::set<std::string> kTheNames = {"currentspritenum", "rollover", "mouseup",
                                         "mousedown",        "frame",    "lastframe"};
// Primary looks here before it reads a name. `return` is also a statement word, which Statement
// tests first, so `return return` gives back the constant.
const std::set<std::string> kConstants = {"return", "empty", "true", "false", "void", "quote"};
// How deep the tree of one script may nest: every bracket, operand of a chain of operators,
// link of a chain of "." and "[]", "not", "-", block and "else if" counts once. Deep enough for
// any script a person writes; text nested deeper is a syntax error, so neither reading, running
// nor freeing a tree can exhaust the stack.
constexpr int kMaxNesting = 1000;

// Thrown from wherever reading stops and caught in ParseWith, which turns it into the caller's
// SyntaxError.
struct ParseFailure {
  std::string text;
  int line;
};

class Parser {
 public:
  Parser(const std::string& source, size_t maxTreeBytes)
      : lexer_(source), maxTreeBytes_(maxTreeBytes) {}

  size_t treeBytes() const { return treeBytes_; }

  std::string handlerName;  // the handler being read, for error reports

  Script ParseWhole() {
    Script script;
    for (;;) {
      SkipLineEnds();
      if (Peek().kind == TokenKind::kEnd) return script;
      if (Word("property") || Word("global")) {
        const bool property = SameName(Previous().text, "property");
        for (const std::string& name : NameList()) {
          if (property) {
            if (!script.Declares(name)) script.properties.push_back(name);
          } else {
            script.globals.insert(name);
          }
        }
        ExpectLineEnd();
      } else if (Word("on")) {
        Handler handler = ParseHandler();
        // Checked before handlerName is cleared, so the error names the handler. Names are
        // compared in lower case, so `on Start` and `on start` clash.
        if (script.handlers.count(handler.name) != 0) {
          Throw("handler " + handler.spelled + " is defined twice");
        }
        script.handlers.emplace(handler.name, std::move(handler));
        handlerName.clear();
      } else {
        Throw("expected \"on\", \"property\" or \"global\"");
      }
    }
  }

  Handler ParseDoText() {
    Handler handler;
    handler.name = handler.spelled = "do";
    handler.body = Block();
    // Block also stops at a stray `end` or `else`; in text without a handler around it those are
    // errors.
    if (Peek().kind != TokenKind::kEnd) Throw("unexpected " + Quoted(Peek()));
    return handler;
  }

  // If the current token is a kError, Peek throws first and the lexer's reason is reported instead
  // of `text`.
  [[noreturn]] void Throw(const std::string& text) { throw ParseFailure{text, Peek().line}; }

 private:
  // The token at `index`, read from the text when it is first asked for. Only the few tokens
  // around the current one are kept.
  const Token& At(size_t index) const {
    // Tokens from four places behind `pos_` onward stay, which Previous() and the step back in
    // Name() need. A deque keeps references to its other elements valid when it grows or shrinks
    // at the ends, so a Token& held over a few steps still points to its token.
    while (window_.size() > 8 && base_ + 4 < pos_) {
      window_.pop_front();
      ++base_;
    }
    while (base_ + window_.size() <= index) {
      if (!window_.empty() && window_.back().kind == TokenKind::kEnd) return window_.back();
      window_.push_back(lexer_.Next());
    }
    return window_[index - base_];
  }
  const Token& Peek(size_t ahead = 0) const {
    const Token& token = At(pos_ + ahead);
    if (token.kind == TokenKind::kError) throw ParseFailure{token.text, token.line};
    return token;
  }
  const Token& Previous() const { return At(pos_ - 1); }
  const Token& Advance() {
    const Token& token = At(pos_);
    if (token.kind != TokenKind::kEnd) ++pos_;
    Grow(token.text.size());  // what the tree may keep of it
    return token;
  }
  // The tree is many times the size of its text; it is held to the room it was given.
  void Grow(size_t bytes) {
    treeBytes_ += bytes;
    if (treeBytes_ > maxTreeBytes_) {
      Throw("the script takes more than " + std::to_string(maxTreeBytes_ >> 20) +
            " MiB once read");
    }
  }
  // A token as a message shows it: whole characters, and a long text cut short.
  static std::string Quoted(const Token& token) {
    const std::string shown = QuoteForMessage(token.text);
    return token.kind == TokenKind::kText ? "text \"" + shown + "\"" : "\"" + shown + "\"";
  }

  bool IsWord(const char* word, size_t ahead = 0) const {
    return Peek(ahead).kind == TokenKind::kName && SameName(Peek(ahead).text, word);
  }
  bool Word(const char* word) {
    if (!IsWord(word)) return false;
    ++pos_;
    return true;
  }
  void ExpectWord(const char* word) {
    if (!Word(word)) Throw(std::string("expected \"") + word + "\"");
  }
  bool IsOp(const char* op) const {
    return Peek().kind == TokenKind::kOperator && Peek().text == op;
  }
  bool Op(const char* op) {
    if (!IsOp(op)) return false;
    ++pos_;
    return true;
  }
  void ExpectOp(const char* op) {
    if (!Op(op)) Throw(std::string("expected \"") + op + "\"");
  }
  bool AtLineEnd() const {
    return Peek().kind == TokenKind::kLineEnd || Peek().kind == TokenKind::kEnd;
  }
  void ExpectLineEnd() {
    if (Peek().kind == TokenKind::kLineEnd) {
      ++pos_;
    } else if (Peek().kind != TokenKind::kEnd) {
      Throw("unexpected " + Quoted(Peek()) + " at the end of the statement");
    }
  }
  void SkipLineEnds() {
    while (Peek().kind == TokenKind::kLineEnd) ++pos_;
  }
  std::string Name() {
    if (Peek().kind != TokenKind::kName) Throw("expected a name");
    std::string name = Lower(Advance().text);
    if (kReserved.count(name) != 0) {
      // Steps back so that Throw reports the line of the refused word, not that of the token after
      // it.
      --pos_;
      Throw("\"" + name + "\" cannot be used as a name");
    }
    return name;
  }
  std::vector<std::string> NameList() {
    std::vector<std::string> names{Name()};
    while (Op(",")) names.push_back(Name());
    return names;
  }

  // Counts one level of parser recursion for as long as it lives, in the same counter as Chain, so
  // brackets and long chains add up. Level 1000 is allowed, 1001 is an error.
  struct Depth {
    Parser& parser;
    explicit Depth(Parser& p) : parser(p) {
      if (++parser.depth_ > kMaxNesting) parser.Throw("nested too deeply");
    }
    ~Depth() { --parser.depth_; }
  };
  // A chain of operators, postfix links or "else if"s: each link nests the tree one deeper though
  // the parser does not recurse for it.
  struct Chain {
    Parser& parser;
    int links = 0;
    explicit Chain(Parser& p) : parser(p) {}
    void Link() {
      ++links;
      if (++parser.depth_ > kMaxNesting) parser.Throw("nested too deeply");
    }
    ~Chain() { parser.depth_ -= links; }
  };

  Handler ParseHandler() {
    Handler handler;
    handler.line = Peek().line;
    if (Peek().kind != TokenKind::kName) Throw("expected the handler's name");
    // Kept as written for messages; Name() below returns the lower-case form used for look-up.
    handler.spelled = Peek().text;
    handler.name = Name();
    handlerName = handler.spelled;
    // Both `on add a, b` and `on add(a, b)` are read; the closing bracket is asked for only after
    // an opening one.
    const bool parenthesised = Op("(");
    if (Peek().kind == TokenKind::kName) handler.params = NameList();
    if (parenthesised) ExpectOp(")");
    ExpectLineEnd();
    handler.body = Block();
    ExpectWord("end");
    // Without this, `end if` would pass as the end of the handler, since `if` is a name token and
    // the next line accepts one.
    if (IsWord("if") || IsWord("repeat")) Throw("\"end " + Peek().text + "\" without its opening");
    if (Peek().kind == TokenKind::kName) ++pos_;
    ExpectLineEnd();
    return handler;
  }

  // Reads statements up to `end`, `else` or the end of the text and leaves that token in place;
  // the caller decides whether it fits. Each statement must be followed by a line end.
  std::vector<Stmt> Block() {
    Depth depth(*this);
    std::vector<Stmt> body;
    for (;;) {
      SkipLineEnds();
      if (Peek().kind == TokenKind::kEnd || IsWord("end") || IsWord("else")) return body;
      body.push_back(Statement());
      ExpectLineEnd();
    }
  }

  Stmt Make(StmtKind kind) {
    Grow(sizeof(Stmt) + 32);
    Stmt stmt;
    stmt.kind = kind;
    stmt.line = Peek().line;
    return stmt;
  }

  Stmt Statement() {
    const int line = Peek().line;
    if (Word("if")) return If(line);
    if (Word("repeat")) return Repeat(line);
    if (Word("exit")) {
      Stmt stmt = Make(Word("repeat") ? StmtKind::kExitRepeat : StmtKind::kExit);
      stmt.line = line;
      return stmt;
    }
    // `next` is not reserved, so it is the statement only with `repeat` behind it; otherwise it
    // stays an ordinary name.
    if (IsWord("next") && IsWord("repeat", 1)) {
      pos_ += 2;
      Stmt stmt = Make(StmtKind::kNextRepeat);
      stmt.line = line;
      return stmt;
    }
    if (Word("return")) {
      Stmt stmt = Make(StmtKind::kReturn);
      stmt.line = line;
      // The test for `else` serves the one-line form `if c then return else s`.
      if (!AtLineEnd() && !IsWord("else")) stmt.exprs.push_back(Expression());
      return stmt;
    }
    if (Word("global")) {
      Stmt stmt = Make(StmtKind::kGlobal);
      stmt.line = line;
      stmt.names = NameList();
      return stmt;
    }
    if (Word("go")) {
      Stmt stmt = Make(StmtKind::kGo);
      stmt.line = line;
      Word("to");
      // `frame` is skipped as a filler word only when more follows on the line; in `go to frame`
      // it is itself the expression.
      if (IsWord("frame") && !(Peek(1).kind == TokenKind::kLineEnd)) ++pos_;
      stmt.exprs.push_back(Expression());
      return stmt;
    }
    return Simple(line);
  }

  Stmt Simple(int line) {
    const bool startsWithName = Peek().kind == TokenKind::kName;
    // Reads a postfix expression, not a full one, because Expression would take `=` as a
    // comparison. In `x = a = b` the first `=` assigns and the second, read by Expression,
    // compares.
    std::unique_ptr<Expr> target = Postfix();
    Stmt stmt = Make(StmtKind::kAssign);
    stmt.line = line;
    if (Op("=")) {
      if (target->kind != ExprKind::kName && target->kind != ExprKind::kProperty &&
          target->kind != ExprKind::kIndex) {
        Throw("cannot assign to this");
      }
      stmt.exprs.push_back(std::move(target));
      stmt.exprs.push_back(Expression());
      return stmt;
    }
    if (target->kind == ExprKind::kCall || target->kind == ExprKind::kMethod) {
      stmt.kind = StmtKind::kCall;
      stmt.exprs.push_back(std::move(target));
      return stmt;
    }
    // A bare name followed by values is a command: `foo -1` gives foo the argument -1 and is not a
    // subtraction. startsWithName keeps out `(foo) 1`, whose bracket leaves no trace in the tree.
    if (startsWithName && target->kind == ExprKind::kName) {
      stmt.kind = StmtKind::kCommand;
      stmt.text = target->text;
      if (!AtLineEnd() && !IsWord("else")) {
        stmt.exprs.push_back(Expression());
        while (Op(",")) stmt.exprs.push_back(Expression());
      }
      return stmt;
    }
    Throw("not a statement");
  }

  Stmt If(int line) {
    Depth depth(*this);
    struct Clause {
      std::unique_ptr<Expr> condition;
      std::vector<Stmt> body;
      int line;
    };
    std::vector<Clause> clauses;
    std::vector<Stmt> otherwise;
    Clause first{Expression(), {}, line};
    ExpectWord("then");
    if (!AtLineEnd()) {
      // One line: "if c then s [else s]".
      first.body.push_back(Statement());
      // A nested one-line `if` has already taken its own `else` by now, so in `if a then if b then
      // s else t` the `else` belongs to b.
      if (Word("else")) otherwise.push_back(Statement());
      clauses.push_back(std::move(first));
    } else {
      first.body = Block();
      clauses.push_back(std::move(first));
      Chain chain(*this);
      for (;;) {
        if (Word("end")) {
          ExpectWord("if");
          break;
        }
        if (!Word("else")) Throw("expected \"end if\"");
        if (IsWord("if")) {
          chain.Link();
          const int clauseLine = Peek().line;
          ++pos_;
          Clause clause{Expression(), {}, clauseLine};
          ExpectWord("then");
          if (AtLineEnd()) {
            clause.body = Block();
          } else {
            clause.body.push_back(Statement());
            ExpectLineEnd();
          }
          clauses.push_back(std::move(clause));
          continue;
        }
        otherwise = Block();
        ExpectWord("end");
        ExpectWord("if");
        break;
      }
    }
    // "else if" clauses become ifs nested in the else branch, innermost first.
    std::vector<Stmt> tail = std::move(otherwise);
    // For clauses a and b with a final else X, the first turn makes `if b else X`, and the second
    // makes `if a` with that as its else branch. `tail` ends with just the outermost if, and is
    // not empty because there is at least one clause.
    for (size_t i = clauses.size(); i-- > 0;) {
      Grow(sizeof(Stmt) + 32);
      Stmt stmt;
      stmt.kind = StmtKind::kIf;
      stmt.line = clauses[i].line;
      stmt.exprs.push_back(std::move(clauses[i].condition));
      stmt.body = std::move(clauses[i].body);
      stmt.elseBody = std::move(tail);
      tail.clear();
      tail.push_back(std::move(stmt));
    }
    return std::move(tail.front());
  }

  Stmt Repeat(int line) {
    Stmt stmt = Make(StmtKind::kRepeatWhile);
    stmt.line = line;
    if (Word("while")) {
      stmt.exprs.push_back(Expression());
    } else if (Word("with")) {
      stmt.text = Name();
      if (Word("in")) {
        stmt.kind = StmtKind::kRepeatIn;
        stmt.exprs.push_back(Expression());
      } else {
        stmt.kind = StmtKind::kRepeatWith;
        ExpectOp("=");
        stmt.exprs.push_back(Expression());
        // The start value stops at `down` or `to`, since neither is an operator: `10 down to 1`
        // gives 10, down = true, 1.
        stmt.down = Word("down");
        ExpectWord("to");
        stmt.exprs.push_back(Expression());
      }
    } else {
      Throw("expected \"while\" or \"with\" after \"repeat\"");
    }
    ExpectLineEnd();
    stmt.body = Block();
    ExpectWord("end");
    ExpectWord("repeat");
    return stmt;
  }

  // ---- expressions

  std::unique_ptr<Expr> Node(ExprKind kind, int line) {
    Grow(sizeof(Expr) + 32);  // the node, the allocator's share and its place in its parent
    auto expr = std::make_unique<Expr>();
    expr->kind = kind;
    expr->line = line;
    return expr;
  }
  std::unique_ptr<Expr> Binary(std::string op, std::unique_ptr<Expr> left,
                               std::unique_ptr<Expr> right) {
    auto expr = Node(ExprKind::kBinary, left->line);
    expr->text = std::move(op);
    expr->args.push_back(std::move(left));
    expr->args.push_back(std::move(right));
    return expr;
  }

 public:
  std::unique_ptr<Expr> Expression() { return Operators(kOr); }

 private:
  // The binary operators by how tightly they bind (all read left to right), with "not" between
  // "and" and the comparisons. One loop reads them all, so that a bracket costs the parser a few
  // calls, not one per level.
  enum Level { kNone, kOr, kAnd, kNot, kCompare, kConcat, kSum, kProduct };

  // Only looks; the caller takes the operator. The lexer delivers `<=` and `<>` as whole tokens,
  // so testing `<` cannot match half of one.
  Level BinaryLevel() const {
    if (IsWord("or")) return kOr;
    if (IsWord("and")) return kAnd;
    for (const char* op : {"=", "<>", "<=", ">=", "<", ">"}) {
      if (IsOp(op)) return kCompare;
    }
    if (IsOp("&") || IsOp("&&")) return kConcat;
    if (IsOp("+") || IsOp("-")) return kSum;
    if (IsOp("*") || IsOp("/") || IsWord("mod")) return kProduct;
    return kNone;
  }

  // An expression of operators binding at least as tightly as `lowest`.
  std::unique_ptr<Expr> Operators(int lowest) {
    Chain chain(*this);
    std::unique_ptr<Expr> left;
    // `not` reads its operand at its own level, so `not a = b` is not (a = b), but `not a and b`
    // is (not a) and b. To the right of a comparison or a tighter operator, `lowest` is above kNot
    // and `not` needs brackets.
    if (lowest <= kNot && IsWord("not")) {
      Depth depth(*this);
      left = Node(ExprKind::kNot, Advance().line);
      left->args.push_back(Operators(kNot));
    } else {
      left = Unary();
    }
    for (;;) {
      const Level level = BinaryLevel();
      if (level == kNone || level < lowest) return left;
      std::string op = Lower(Advance().text);
      chain.Link();
      left = Binary(std::move(op), std::move(left), Operators(level + 1));
    }
  }

  // Binds tighter than the binary operators and looser than `.` and `[]`: `-a * b` is (-a) * b and
  // `-a.b` is -(a.b).
  std::unique_ptr<Expr> Unary() {
    if (IsOp("-")) {
      Depth depth(*this);
      auto expr = Node(ExprKind::kNegate, Advance().line);
      expr->args.push_back(Unary());
      return expr;
    }
    return Postfix();
  }

  std::vector<std::unique_ptr<Expr>> Arguments() {
    std::vector<std::unique_ptr<Expr>> args;
    if (Op(")")) return args;
    args.push_back(Expression());
    while (Op(",")) args.push_back(Expression());
    ExpectOp(")");
    return args;
  }

  std::unique_ptr<Expr> Postfix() {
    Chain chain(*this);
    auto expr = Primary();
    // Each link wraps what was read so far as its first argument: `a.b[1]` becomes an index node
    // holding the property node for `.b`, which holds a.
    for (;;) {
      if (IsOp(".") || IsOp("[")) chain.Link();
      if (Op(".")) {
        const int line = Peek().line;
        if (Peek().kind != TokenKind::kName) Throw("expected a name after \".\"");
        // Not read through Name(), so reserved words are allowed after the dot.
        std::string name = Lower(Advance().text);
        auto next = Node(Op("(") ? ExprKind::kMethod : ExprKind::kProperty, line);
        next->text = std::move(name);
        next->args.push_back(std::move(expr));
        if (next->kind == ExprKind::kMethod) {
          for (auto& arg : Arguments()) next->args.push_back(std::move(arg));
        }
        expr = std::move(next);
      } else if (IsOp("[")) {
        auto next = Node(ExprKind::kIndex, Advance().line);
        next->args.push_back(std::move(expr));
        next->args.push_back(Expression());
        ExpectOp("]");
        expr = std::move(next);
      } else {
        return expr;
      }
    }
  }

  std::unique_ptr<Expr> Primary() {
    Depth depth(*this);
    const Token& token = Peek();
    const int line = token.line;
    switch (token.kind) {
      case TokenKind::kInteger: {
        auto expr = Node(ExprKind::kInteger, line);
        expr->number = Advance().number;
        return expr;
      }
      case TokenKind::kText: {
        auto expr = Node(ExprKind::kText, line);
        expr->text = Advance().text;
        return expr;
      }
      case TokenKind::kSymbol: {
        auto expr = Node(ExprKind::kSymbol, line);
        expr->text = Advance().text;
        return expr;
      }
      case TokenKind::kOperator:
        if (Op("(")) {
          auto expr = Expression();
          ExpectOp(")");
          return expr;
        }
        if (IsOp("[")) return ListLiteral();
        Throw("unexpected " + Quoted(token));
      case TokenKind::kName:
        break;
      default:
        Throw("an expression is missing");
    }
    const std::string word = Lower(token.text);
    if (kConstants.count(word) != 0) {
      auto expr = Node(ExprKind::kConstant, line);
      expr->text = word;
      ++pos_;
      return expr;
    }
    if (word == "the") {
      ++pos_;
      if (Peek().kind != TokenKind::kName || kTheNames.count(Lower(Peek().text)) == 0) {
        Throw("unknown property after \"the\"");
      }
      auto expr = Node(ExprKind::kThe, line);
      expr->text = Lower(Advance().text);
      return expr;
    }
    // `member 3 of castLib 2` and `member(3, 2)` give the same node: the member, then the cast
    // library if named. Unary is used for the bracketless form, so `member 1 + 2` is (member 1) +
    // 2.
    if (word == "member") {
      ++pos_;
      auto expr = Node(ExprKind::kMember, line);
      if (Op("(")) {
        expr->args = Arguments();
        if (expr->args.empty() || expr->args.size() > 2) Throw("member takes one or two values");
      } else {
        expr->args.push_back(Unary());
      }
      if (Word("of")) {
        ExpectWord("castlib");
        if (expr->args.size() == 2) Throw("the cast library is given twice");
        expr->args.push_back(Unary());
      }
      return expr;
    }
    // Without the bracket, `sprite` is an ordinary name that a script may use for a variable.
    if (word == "sprite" && Peek(1).kind == TokenKind::kOperator && Peek(1).text == "(") {
      pos_ += 2;
      auto expr = Node(ExprKind::kSprite, line);
      expr->args.push_back(Expression());
      ExpectOp(")");
      return expr;
    }
    std::string name = Name();
    if (Op("(")) {
      auto expr = Node(ExprKind::kCall, line);
      expr->text = std::move(name);
      expr->args = Arguments();
      return expr;
    }
    auto expr = Node(ExprKind::kName, line);
    expr->text = std::move(name);
    return expr;
  }

  std::unique_ptr<Expr> ListLiteral() {
    const int line = Advance().line;  // "["
    if (Op("]")) return Node(ExprKind::kList, line);
    if (IsOp(":") && Peek(1).kind == TokenKind::kOperator && Peek(1).text == "]") {
      pos_ += 2;
      return Node(ExprKind::kPropList, line);
    }
    auto first = Expression();
    // The first entry settles the kind of list. After a `:` each entry must be a pair, and `args`
    // alternates: [#a: 1, #b: 2] holds #a, 1, #b, 2.
    if (Op(":")) {
      auto expr = Node(ExprKind::kPropList, line);
      expr->args.push_back(std::move(first));
      expr->args.push_back(Expression());
      while (Op(",")) {
        expr->args.push_back(Expression());
        ExpectOp(":");
        expr->args.push_back(Expression());
      }
      ExpectOp("]");
      return expr;
    }
    auto expr = Node(ExprKind::kList, line);
    expr->args.push_back(std::move(first));
    while (Op(",")) expr->args.push_back(Expression());
    ExpectOp("]");
    return expr;
  }

  // Mutable because const tests such as Peek read further tokens on demand.
  mutable Lexer lexer_;
  size_t maxTreeBytes_;
  size_t treeBytes_ = 0;
  mutable std::deque<Token> window_;
  mutable size_t base_ = 0;  // the index of window_'s first token
  size_t pos_ = 0;
  int depth_ = 0;
};

template <typename Result, typename Run>
std::shared_ptr<const Result> ParseWith(const std::string& source, SyntaxError* error,
                                        size_t maxTreeBytes, size_t* treeBytes, Run run) {
  // Made outside the try block, so handlerName can still be read after a failure.
  Parser parser(source, maxTreeBytes);
  try {
    auto result = std::make_shared<const Result>(run(parser));
    // `treeBytes` is written only on success and `error` only on failure; either may be null.
    if (treeBytes) *treeBytes = parser.treeBytes();
    return result;
  } catch (const ParseFailure& failure) {
    if (error) *error = SyntaxError{failure.text, parser.handlerName, failure.line};
    return nullptr;
  }
}

}  // namespace

std::shared_ptr<const Script> ParseScript(const std::string& source, SyntaxError* error,
                                          size_t maxTreeBytes, size_t* treeBytes) {
  return ParseWith<Script>(source, error, maxTreeBytes, treeBytes,
                           [](Parser& p) { return p.ParseWhole(); });
}

// handlerName stays empty on this path, since only ParseHandler sets it, so errors name no
// handler.
std::shared_ptr<const Handler> ParseStatements(const std::string& source, SyntaxError* error,
                                               size_t maxTreeBytes, size_t* treeBytes) {
  return ParseWith<Handler>(source, error, maxTreeBytes, treeBytes,
                            [](Parser& p) { return p.ParseDoText(); });
}

}  // namespace hostsim::norvo
