// Runs Norvo by walking the tree of syntax.h: handlers of behaviour instances, the statements
// given to `do`, and the built-in functions the behaviours use. The player (and the movie's "do"
// handler) own one Interpreter each and call it once per event; everything outside the script
// comes through the ScriptWorld.
//
// A script error ends the event that led to it: the handler and every handler that called it
// stop, and the event's outcome carries the error with the member, handler and line where it
// happened. An event may run at most kStatementBudget statements and nest calls kMaxCallDepth
// deep; past either it ends with an error of its own.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "hostsim/norvo/norvo_value.h"
#include "hostsim/norvo/script_world.h"
#include "hostsim/norvo/syntax.h"

namespace hostsim::norvo {

struct ScriptError {
  MemberRef member;     // the script member, castLib 0 / member 0 outside any
  std::string handler;  // as written in the script
  int line = 0;
  std::string text;
};

class Interpreter {
 public:
  static constexpr int64_t kStatementBudget = 1000000;
  static constexpr int kMaxCallDepth = 200;
  // Texts and lists stop growing here, so a runaway script cannot take the machine's memory.
  static constexpr size_t kMaxTextLength = 16u << 20;
  static constexpr size_t kMaxListLength = 1000000;

  explicit Interpreter(ScriptWorld& world);
  // Empties every list and instance it made, so that lists holding each other are freed.
  ~Interpreter();
  Interpreter(const Interpreter&) = delete;
  Interpreter& operator=(const Interpreter&) = delete;

  // The script of a member, read once and kept; a syntax error is given in `error`.
  std::shared_ptr<const Script> Compile(MemberRef member, const std::string& text,
                                        std::optional<ScriptError>* error);
  // A new behaviour of `script` for the sprite in `spriteNum`: no property set but spriteNum.
  InstanceRef NewInstance(std::shared_ptr<const Script> script, MemberRef member,
                          int32_t spriteNum);

  struct Outcome {
    bool answered = false;  // the target had a handler of that name
    Value result;
    std::optional<ScriptError> error;
  };
  // One event: `handler` of `target` with `me` and then `args`.
  Outcome Send(const InstanceRef& target, const std::string& handler, std::vector<Value> args);
  // One event outside any sprite: the statements given to the movie's "do" handler.
  Outcome Do(const std::string& statements);

  ListRef MakeList(bool property);
  const std::map<std::string, Value>& globals() const { return globals_; }

 private:
  struct Frame {
    const Handler* handler = nullptr;
    const Script* script = nullptr;  // none for `do` text
    InstanceRef me;
    MemberRef member{0, 0};
    std::string handlerName;
    int line = 0;
    bool tracksLines = true;  // `do` text reports the line of the statement that ran it
    int32_t channel = 0;      // what "the currentSpriteNum" answers
    std::map<std::string, Value> locals;
    std::set<std::string> globals;  // declared inside the handler
    Value result;
  };
  enum class Flow { kNext, kExitHandler, kExitRepeat, kNextRepeat };
  struct Located {
    ScriptError error;
  };

  Outcome RunEvent(const std::function<Value()>& body);
  Value Invoke(const Handler& handler, const Script* script, InstanceRef me, MemberRef member,
               std::vector<Value> args, int32_t channel);
  Value RunDoText(const std::string& text, Frame& caller);
  Flow Execute(const std::vector<Stmt>& body, Frame& frame);
  Flow ExecuteOne(const Stmt& stmt, Frame& frame);
  void CountStatement();
  Value Evaluate(const Expr& expr, Frame& frame);
  std::vector<Value> EvaluateAll(const std::vector<std::unique_ptr<Expr>>& exprs, size_t from,
                                 Frame& frame);
  Value Binary(const std::string& op, const Value& left, const Value& right);

  Value Read(const std::string& name, Frame& frame);
  void Write(const std::string& name, Value value, Frame& frame);
  void Assign(const Expr& target, Value value, Frame& frame);

  // Calls by name: the running script's own handler, then the handler of the behaviour given
  // first, then a built-in function.
  Value CallNamed(const std::string& name, std::vector<Value> args, Frame& frame);
  // `handler` of `target`, when it has one (*answered then true); VOID otherwise.
  Value CallOn(const InstanceRef& target, const std::string& handler, std::vector<Value> args,
               bool* answered);
  bool Builtin(const std::string& name, std::vector<Value>& args, Frame& frame, Value* result);

  Value MemberOf(const Value& which, const Value* castLib);
  int32_t ChannelOf(const Value& value);
  Value PropertyOf(const Value& object, const std::string& name);
  void SetPropertyOf(const Value& object, const std::string& name, Value value);
  Value MethodOf(const Value& object, const std::string& name, std::vector<Value> args,
                 Frame& frame);

  // Lists and messages, in builtins.cpp.
  Value ListFunction(const std::string& name, std::vector<Value>& args, bool* known);
  Value SendSprite(std::vector<Value>& args);
  Value SendAllSprites(std::vector<Value>& args);
  Value CallFunction(std::vector<Value>& args);
  std::string MessageName(const Value& value);
  void CheckLength(size_t length, size_t limit, const char* what);

  ScriptWorld& world_;
  std::map<std::pair<int32_t, int32_t>,
           std::pair<std::shared_ptr<const Script>, std::optional<ScriptError>>>
      compiled_;
  std::map<std::string, Value> globals_;
  std::vector<std::weak_ptr<List>> lists_;
  std::vector<std::weak_ptr<Instance>> instances_;
  int64_t statements_ = 0;
  int depth_ = 0;
};

}  // namespace hostsim::norvo
