// Runs Norvo by walking the tree of syntax.h: handlers of behaviour instances, the statements
// given to `do`, and the built-in functions the behaviours use. The player (and the movie's "do"
// handler) own one Interpreter each and call it once per event; everything outside the script
// comes through the ScriptWorld.
//
// A script error ends the event that led to it: the handler and every handler that called it
// stop, and the event's outcome carries the error with the member, handler and line where it
// happened. Past any of the event's budgets the event ends with an error of its own:
// - work: kStatementBudget statements, where every statement and loop turn counts once and a
//   statement that compares, copies or searches texts or walks lists counts once more for every
//   kBytesPerStatement bytes or kItemsPerStatement items, so that an event ends in seconds;
// - calls nested kMaxCallDepth deep, and expressions and statements evaluated inside each other
//   kMaxNesting deep, across calls;
// - memory: kMemoryBudget bytes held by all the values that live during the event (those kept
//   from earlier events included) and the trees of the scripts read.
// An event is one Send or Do, or everything between BeginEvent and EndEvent.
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
  static constexpr size_t kBytesPerStatement = 256;
  static constexpr size_t kItemsPerStatement = 16;
  static constexpr int kMaxCallDepth = 200;
  static constexpr int kMaxNesting = 3000;
  static constexpr size_t kMemoryBudget = 256u << 20;
  // Texts and lists stop growing here, so a runaway script cannot take the machine's memory.
  static constexpr size_t kMaxTextLength = 16u << 20;
  static constexpr size_t kMaxListLength = 1000000;
  // A script member's text is read into a tree many times its size.
  static constexpr size_t kMaxScriptLength = 1u << 20;

  explicit Interpreter(ScriptWorld& world);
  // Empties every list and instance it made, so that lists holding each other are freed.
  ~Interpreter();
  Interpreter(const Interpreter&) = delete;
  Interpreter& operator=(const Interpreter&) = delete;

  // The script of a member, read once and kept; a syntax error is given in `error`. The trees of
  // all the scripts read are held to kMemoryBudget together.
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

  // Every Send and Do from BeginEvent to EndEvent is one event with one budget, however many
  // behaviours answer it. Outside them each Send and Do is an event of its own.
  void BeginEvent();
  void EndEvent();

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
  [[gnu::noinline]] Flow ExecuteRepeat(const Stmt& stmt, Frame& frame);
  [[gnu::noinline]] Flow ExecuteSimple(const Stmt& stmt, Frame& frame);
  void CountStatement();
  void Charge(int64_t statements);
  // Work on texts and lists: bytes compared, copied or searched, items walked.
  void ChargeBytes(size_t bytes);
  void ChargeItems(size_t items);
  // Bytes that values now hold which they did not before; now and then the live values are
  // counted against kMemoryBudget.
  void Made(size_t bytes);
  size_t LiveBytes();
  // A value stored into a list: its copy is work and memory.
  void Stored(const Value& value);
  Value Evaluate(const Expr& expr, Frame& frame);
  Value EvaluateNode(const Expr& expr, Frame& frame);
  [[gnu::noinline]] Value EvaluateBinary(const Expr& expr, Frame& frame);
  [[gnu::noinline]] Value EvaluateList(const Expr& expr, Frame& frame);
  [[gnu::noinline]] Value EvaluateCall(const Expr& expr, Frame& frame);
  [[gnu::noinline]] Value EvaluateOther(const Expr& expr, Frame& frame);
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
  void ChargeSearch(const List& list, const Value& key);

  ScriptWorld& world_;
  std::map<std::pair<int32_t, int32_t>,
           std::pair<std::shared_ptr<const Script>, std::optional<ScriptError>>>
      compiled_;
  std::map<std::string, Value> globals_;
  std::vector<std::weak_ptr<List>> lists_;
  std::vector<std::weak_ptr<Instance>> instances_;
  std::vector<const Frame*> frames_;  // the running handlers, for counting what their locals hold
  size_t treeBytes_ = 0;  // what the scripts compiled so far take
  int64_t statements_ = 0;
  size_t bytesWorked_ = 0;  // below kBytesPerStatement, not yet counted as a statement
  size_t itemsWalked_ = 0;
  size_t madeSinceCount_ = 0;
  int depth_ = 0;
  int nesting_ = 0;
  bool inEvent_ = false;
};

}  // namespace hostsim::norvo
