/*
 * Runs parsed scripts by walking their trees against a ScriptWorld that supplies sprites, members
 * and cast libraries. Send and Do enter through RunEvent, which turns a thrown failure into an
 * Outcome; below it, Invoke or RunDoText builds a Frame, and Execute and Evaluate recurse through
 * statements and expressions. Names resolve through Read, Write and CallNamed, objects through
 * PropertyOf, SetPropertyOf and MethodOf. Statements, bytes and items are summed into one budget
 * per event, and live values are measured against a memory budget through weak registries of lists
 * and instances. Compile supplies the script that NewInstance wraps, and Send takes that instance
 * as its target.
 */
#include "hostsim/norvo/interpreter.h"

#include <algorithm>
#include <limits>

#include "hostsim/norvo/lexer.h"
#include "hostsim/norvo/parser.h"

namespace hostsim::norvo {
namespace {

// Keeps the depth of nested calls while a handler or `do` text runs.
struct DepthGuard {
  int& depth;
  explicit DepthGuard(int& d) : depth(d) {
    if (++depth > Interpreter::kMaxCallDepth) {
      // A constructor that throws gets no destructor call, so the count is taken back here;
      // otherwise it would stay one too high after the failure.
      --depth;
      Fail("calls nested deeper than " + std::to_string(Interpreter::kMaxCallDepth));
    }
  }
  ~DepthGuard() { --depth; }
};

// Keeps how deep expressions and statements are evaluated inside each other, across calls: the
// parser bounds one tree, this bounds trees that call into each other.
struct NestingGuard {
  int& nesting;
  explicit NestingGuard(int& n) : nesting(n) {
    if (++nesting > Interpreter::kMaxNesting) {
      // Undone by hand for the same reason as in DepthGuard: the destructor does not run when the
      // constructor throws.
      --nesting;
      Fail("expressions and calls nested deeper than " +
           std::to_string(Interpreter::kMaxNesting));
    }
  }
  ~NestingGuard() { --nesting; }
};

// Keeps the running handlers' frames where the memory count finds them.
template <typename T>
struct FramePush {
  // Holds plain pointers, so a frame must outlive its entry. Declaring the FramePush after its
  // Frame ensures that, since locals are destroyed in reverse order, also when a failure unwinds
  // the stack.
  std::vector<const T*>& frames;
  FramePush(std::vector<const T*>& f, const T& frame) : frames(f) { frames.push_back(&frame); }
  ~FramePush() { frames.pop_back(); }
};

// The bytes a value holds outside itself: a text's buffer, a list's slots. A list's items are
// counted with the list, once, however many values hold it.
size_t HeldBytes(const Value& value) {
  if (const std::string* text = std::get_if<std::string>(&value)) {
    // Short texts are taken to sit inside the string object and add nothing. Longer ones count
    // their buffer with its terminator: a capacity of 30 gives 31 bytes.
    return text->capacity() > 15 ? text->capacity() + 1 : 0;
  }
  return 0;
}

// Prunes the registry of made objects now and then, so a long play does not keep a record of
// every list it ever made.
template <typename T>
void Register(std::vector<std::weak_ptr<T>>& registry, const std::shared_ptr<T>& object) {
  // The scan runs only when the next push_back would have to reallocate, so most additions stay
  // cheap. Objects still alive keep their entries.
  if (registry.size() >= 4096 && registry.size() == registry.capacity()) {
    std::erase_if(registry, [](const std::weak_ptr<T>& w) { return w.expired(); });
  }
  registry.push_back(object);
}

}  // namespace

Interpreter::Interpreter(ScriptWorld& world) : world_(world) {}

Interpreter::~Interpreter() {
  // Lists and instances can hold each other through shared pointers, and such a cycle would never
  // be freed by itself. Emptying the globals and then the contents of each surviving object breaks
  // the cycles; the locked pointer keeps the object alive while it is being emptied.
  globals_.clear();
  for (auto& weak : instances_) {
    if (auto instance = weak.lock()) instance->properties.clear();
  }
  for (auto& weak : lists_) {
    if (auto list = weak.lock()) {
      list->keys.clear();
      list->values.clear();
    }
  }
}

// Opens a span in which several Send and Do calls draw on one budget. Until EndEvent, RunEvent
// leaves the counters as they are, so the cost of each run adds to the previous ones.
void Interpreter::BeginEvent() {
  statements_ = 0;
  bytesWorked_ = itemsWalked_ = 0;
  inEvent_ = true;
}

void Interpreter::EndEvent() { inEvent_ = false; }

ListRef Interpreter::MakeList(bool property) {
  auto list = std::make_shared<List>();
  list->property = property;
  // The registry holds a weak pointer: it lets LiveBytes and the destructor find the list without
  // keeping it alive.
  Register(lists_, list);
  return list;
}

// Parses a member's script once and answers from the cache afterwards. The key is the cast library
// and member number alone, so the text matters only on the first call for a member. On failure the
// returned script is null and the error, if asked for, is filled; on success the error is reset to
// empty.
std::shared_ptr<const Script> Interpreter::Compile(MemberRef member, const std::string& text,
                                                   std::optional<ScriptError>* error) {
  auto key = std::make_pair(member.castLib, member.member);
  auto found = compiled_.find(key);
  if (found == compiled_.end()) {
    SyntaxError syntax;
    std::shared_ptr<const Script> script;
    if (text.size() > kMaxScriptLength) {
      syntax.text = "the script is longer than " + std::to_string(kMaxScriptLength) + " bytes";
    } else {
      // The trees of every script read stay for the interpreter's life: they share the memory
      // budget between them.
      size_t bytes = 0;
      // The min keeps the unsigned subtraction from wrapping: with a budget of 100 and 120 bytes
      // already used, the room left is 0 and not a huge number.
      script = ParseScript(text, &syntax, kMemoryBudget - std::min(treeBytes_, kMemoryBudget),
                           &bytes);
      treeBytes_ += bytes;
    }
    std::optional<ScriptError> failure;
    if (!script) {
      failure = ScriptError{member, syntax.handler, syntax.line, "syntax error: " + syntax.text};
    }
    // Failures are stored as well, so a script that does not parse is read once and gives the same
    // error each time.
    found = compiled_.emplace(key, std::make_pair(script, failure)).first;
  }
  if (error) *error = found->second.second;
  return found->second.first;
}

InstanceRef Interpreter::NewInstance(std::shared_ptr<const Script> script, MemberRef member,
                                     int32_t spriteNum) {
  auto instance = std::make_shared<Instance>();
  instance->script = std::move(script);
  instance->member = member;
  instance->spriteNum = spriteNum;
  // Stored as an ordinary property, so Read and PropertyOf find it even when the script does not
  // declare it.
  instance->properties["spritenum"] = spriteNum;
  Register(instances_, instance);
  return instance;
}

Interpreter::Outcome Interpreter::RunEvent(const std::function<Value()>& body) {
  Outcome outcome;
  // Outside a BeginEvent span, each run starts with a fresh budget.
  if (!inEvent_) {
    statements_ = 0;
    bytesWorked_ = itemsWalked_ = 0;
  }
  depth_ = 0;
  nesting_ = 0;
  try {
    outcome.result = body();
    outcome.answered = true;
  } catch (const Located& located) {
    // An error still counts as answered: the handler was found and started, which differs from the
    // empty Outcome that Send returns when there is none.
    outcome.answered = true;
    outcome.error = located.error;
  } catch (const Failure& failure) {
    outcome.answered = true;
    outcome.error = ScriptError{{0, 0}, "", 0, failure.text};
  }
  return outcome;
}

// Looks the handler up before RunEvent, so a message that the target does not handle, or a null
// target, costs nothing and leaves the counters alone.
Interpreter::Outcome Interpreter::Send(const InstanceRef& target, const std::string& handler,
                                       std::vector<Value> args) {
  const Handler* found = target && target->script ? target->script->Find(Lower(handler)) : nullptr;
  if (found == nullptr) return Outcome{};
  // The instance becomes the first argument, and so the value of the handler's first parameter;
  // the caller's own arguments follow it.
  args.insert(args.begin(), target);
  return RunEvent([&] {
    return Invoke(*found, target->script.get(), target, target->member, std::move(args),
                  target->spriteNum);
  });
}

Interpreter::Outcome Interpreter::Do(const std::string& statements) {
  return RunEvent([&] {
    // Gives RunDoText a caller to take its handler name, line and channel from when no handler is
    // running.
    Frame outside;
    outside.handlerName = "do";
    try {
      return RunDoText(statements, outside);
    } catch (const Failure& failure) {
      throw Located{ScriptError{{0, 0}, "do", 0, failure.text}};
    }
  });
}

Value Interpreter::Invoke(const Handler& handler, const Script* script, InstanceRef me,
                          MemberRef member, std::vector<Value> args, int32_t channel) {
  // A call that is too deep fails here, before this frame exists and outside the try below, so the
  // failure is reported by the caller's frame at the calling line.
  DepthGuard guard(depth_);
  Frame frame;
  frame.handler = &handler;
  frame.script = script;
  frame.me = std::move(me);
  frame.member = member;
  frame.handlerName = handler.spelled;
  // A failure before the first statement, such as the nesting limit in Execute, is then reported
  // at the handler's own line.
  frame.line = handler.line;
  frame.channel = channel;
  // From here on LiveBytes counts this frame's locals, including the arguments stored next.
  FramePush<Frame> push(frames_, frame);
  // Missing arguments are VOID; extra ones are ignored.
  for (size_t i = 0; i < handler.params.size(); ++i) {
    frame.locals[handler.params[i]] = i < args.size() ? std::move(args[i]) : Value{};
  }
  try {
    Execute(handler.body, frame);
  } catch (const Failure& failure) {
    // The position is added here because only the frame knows the member, handler and line that
    // were running when the failure was thrown.
    throw Located{ScriptError{frame.member, frame.handlerName, frame.line, failure.text}};
  }
  return frame.result;
}

// Runs the text in a new frame without a script or an instance. It therefore does not see the
// caller's locals, properties or handlers, and reaches a global only after naming it in a global
// statement of its own. A value returned by the text becomes the result.
Value Interpreter::RunDoText(const std::string& text, Frame& caller) {
  // Told before parsing, so the world also hears of texts that turn out to have syntax errors.
  world_.RanDo(caller.channel, text);
  ChargeBytes(text.size());  // reading it
  SyntaxError syntax;
  // Its tree lives while it runs, in the room the scripts' trees leave.
  std::shared_ptr<const Handler> parsed =
      ParseStatements(text, &syntax, kMemoryBudget - std::min(treeBytes_, kMemoryBudget));
  const std::string quoted = "do \"" + QuoteForMessage(text) + "\": ";
  if (!parsed) Fail(quoted + "syntax error: " + syntax.text);
  DepthGuard guard(depth_);
  Frame frame;
  // A plain pointer into the tree; the shared pointer above must stay in scope until Execute is
  // done.
  frame.handler = parsed.get();
  frame.member = caller.member;
  frame.handlerName = caller.handlerName;
  frame.line = caller.line;
  // Lines inside the text mean nothing in the script, so the frame keeps the caller's line and
  // errors point at the statement that ran the text.
  frame.tracksLines = false;
  frame.channel = caller.channel;
  FramePush<Frame> push(frames_, frame);
  try {
    Execute(parsed->body, frame);
  } catch (const Failure& failure) {
    Fail(quoted + failure.text);
  }
  return frame.result;
}

Interpreter::Flow Interpreter::Execute(const std::vector<Stmt>& body, Frame& frame) {
  NestingGuard nesting(nesting_);
  for (const Stmt& stmt : body) {
    Flow flow = ExecuteOne(stmt, frame);
    // Anything but kNext ends this block and travels outwards. A next repeat inside an if leaves
    // the if's block, then the loop's body, and the loop, which does not test for it, goes on with
    // its next turn.
    if (flow != Flow::kNext) return flow;
  }
  return Flow::kNext;
}

// Every statement, and every turn of a loop (an empty body still turns), counts against the
// event's budget, so a runaway script ends with an error of its own.
void Interpreter::CountStatement() {
  Charge(1);
  // Work done inside the world, such as walking its own items, is collected here and charged to
  // the script that caused it.
  if (const size_t walked = world_.TakeWalked()) ChargeItems(walked);
}

void Interpreter::Charge(int64_t statements) {
  statements_ += statements;
  // Using exactly the whole budget is allowed; the first charge beyond it fails.
  if (statements_ > kStatementBudget) {
    statements_ = kStatementBudget + 1;  // every later statement of the event fails too
    Fail("more than " + std::to_string(kStatementBudget) +
         " statements in one event (work on long texts and lists counts as more)");
  }
}

void Interpreter::ChargeBytes(size_t bytes) {
  bytesWorked_ += bytes;
  if (bytesWorked_ < kBytesPerStatement) return;
  const size_t whole = bytesWorked_ / kBytesPerStatement;
  // The remainder is kept so that many small pieces of work still add up. If a statement stood for
  // 100 bytes, 250 bytes would charge 2 and carry 50. It is stored before Charge, which may throw.
  bytesWorked_ %= kBytesPerStatement;
  Charge(static_cast<int64_t>(whole));
}

void Interpreter::ChargeItems(size_t items) {
  itemsWalked_ += items;
  if (itemsWalked_ < kItemsPerStatement) return;
  const size_t whole = itemsWalked_ / kItemsPerStatement;
  itemsWalked_ %= kItemsPerStatement;
  Charge(static_cast<int64_t>(whole));
}

// Counting every live value is work in proportion to them, so it is done only after values have
// grown by an eighth of the budget; the count itself is charged as items walked.
void Interpreter::Made(size_t bytes) {
  madeSinceCount_ += bytes;
  if (madeSinceCount_ < kMemoryBudget / 8) return;
  // Reset before counting, because LiveBytes charges for its own work and may throw; the next
  // count then waits for another eighth instead of starting at once.
  madeSinceCount_ = 0;
  const size_t live = LiveBytes();
  if (live > kMemoryBudget) {
    // Shifting by 20 turns bytes into MiB: 67108864 would be shown as 64.
    Fail("the values of this event hold more than " + std::to_string(kMemoryBudget >> 20) +
         " MiB");
  }
}

size_t Interpreter::LiveBytes() {
  size_t total = 0;
  size_t items = 0;
  auto values = [&](const std::vector<Value>& of) {
    // Capacity is counted, not size, since the spare slots take memory too. A list held as an item
    // adds only its slot here; its contents are counted through its own registry entry.
    total += of.capacity() * sizeof(Value);
    for (const Value& v : of) total += HeldBytes(v);
    items += of.size();
  };
  auto named = [&](const std::map<std::string, Value>& of) {
    for (const auto& [name, v] : of) total += 64 + name.size() + HeldBytes(v);
    items += of.size();
  };
  // Dropped first, so the loops below and the charge at the end cover live objects only.
  std::erase_if(lists_, [](const std::weak_ptr<List>& w) { return w.expired(); });
  std::erase_if(instances_, [](const std::weak_ptr<Instance>& w) { return w.expired(); });
  for (const auto& weak : lists_) {
    if (auto list = weak.lock()) {
      total += sizeof(List);
      values(list->values);
      values(list->keys);
    }
  }
  for (const auto& weak : instances_) {
    if (auto instance = weak.lock()) {
      total += sizeof(Instance);
      named(instance->properties);
    }
  }
  named(globals_);
  // Locals of all running handlers are alive, not just those of the innermost one.
  for (const Frame* frame : frames_) named(frame->locals);
  total += treeBytes_;  // the scripts read live as long as their values
  ChargeItems(items + lists_.size() + instances_.size());
  return total;
}

// Charges for a value copied into a variable or a list: the bytes copied as work, and the slot
// plus the bytes it holds outside itself as memory.
void Interpreter::Stored(const Value& value) {
  const size_t held = HeldBytes(value);
  ChargeBytes(held);
  Made(sizeof(Value) + held);
}

Interpreter::Flow Interpreter::ExecuteOne(const Stmt& stmt, Frame& frame) {
  // Set before the statement is charged, so running out of budget is reported at this line.
  if (frame.tracksLines) frame.line = stmt.line;
  CountStatement();
  switch (stmt.kind) {
    case StmtKind::kIf:
      // The Flow of the chosen branch is passed on unchanged, which is how an exit or next repeat
      // inside an if reaches the loop around it.
      return Execute(Truth(Evaluate(*stmt.exprs[0], frame)) ? stmt.body : stmt.elseBody, frame);
    case StmtKind::kRepeatWhile:
    case StmtKind::kRepeatWith:
    case StmtKind::kRepeatIn:
      return ExecuteRepeat(stmt, frame);
    case StmtKind::kAssign:
    case StmtKind::kCall:
    case StmtKind::kCommand:
    case StmtKind::kReturn:
    case StmtKind::kGlobal:
    case StmtKind::kGo:
      return ExecuteSimple(stmt, frame);
    case StmtKind::kExit:
      return Flow::kExitHandler;
    case StmtKind::kExitRepeat:
      return Flow::kExitRepeat;
    case StmtKind::kNextRepeat:
      return Flow::kNextRepeat;
  }
  return Flow::kNext;
}

// Loops, and the statements without blocks, each in a frame of their own: nested blocks are run
// by recursion, and small frames keep each level of it small.
Interpreter::Flow Interpreter::ExecuteRepeat(const Stmt& stmt, Frame& frame) {
  switch (stmt.kind) {
    case StmtKind::kRepeatWhile:
      while (Truth(Evaluate(*stmt.exprs[0], frame))) {
        Flow flow = Execute(stmt.body, frame);
        if (flow == Flow::kExitHandler) return flow;
        if (flow == Flow::kExitRepeat) break;
        // Charges the turn itself; without it a loop with an empty body and a cheap condition
        // would add nothing to the statement count.
        CountStatement();
      }
      return Flow::kNext;
    case StmtKind::kRepeatWith: {
      // Both bounds are evaluated once, before the first turn, so changing variables used in them
      // does not change the number of turns.
      const int64_t from = IntegerOf(Evaluate(*stmt.exprs[0], frame), "the first value of repeat");
      const int64_t to = IntegerOf(Evaluate(*stmt.exprs[1], frame), "the last value of repeat");
      const int64_t step = stmt.down ? -1 : 1;
      // The 64-bit counter lets a loop up to 2147483647 end: i becomes 2147483648, which is past
      // the bound, where a 32-bit counter would overflow. Counting up from 3 to 1 runs no turn and
      // leaves the variable unwritten.
      for (int64_t i = from; stmt.down ? i >= to : i <= to; i += step) {
        // The variable is only a copy of the counter. A script that assigns to it inside the body
        // does not change how the loop proceeds.
        Write(stmt.text, static_cast<int32_t>(i), frame);
        Flow flow = Execute(stmt.body, frame);
        if (flow == Flow::kExitHandler) return flow;
        if (flow == Flow::kExitRepeat) break;
        CountStatement();
      }
      return Flow::kNext;
    }
    case StmtKind::kRepeatIn: {
      // This local value keeps the list alive for the whole loop, even if the body gives the
      // variable it came from another value.
      Value list = Evaluate(*stmt.exprs[0], frame);
      const ListRef* items = std::get_if<ListRef>(&list);
      if (items == nullptr) Fail("repeat with ... in needs a list, not #" + IlkName(list));
      // The list may change while the loop runs; each turn reads the item at its position then.
      for (size_t i = 0; i < (*items)->values.size(); ++i) {
        // Positions are what advance, not items: if the first turn over [1, 2, 3] deletes the
        // first item, the second turn reads position 2 of [2, 3] and gets 3.
        Write(stmt.text, (*items)->values[i], frame);
        Stored((*items)->values[i]);  // the item is copied into the variable
        Flow flow = Execute(stmt.body, frame);
        if (flow == Flow::kExitHandler) return flow;
        if (flow == Flow::kExitRepeat) break;
        CountStatement();
      }
      return Flow::kNext;
    }
    default:
      return Flow::kNext;
  }
}

Interpreter::Flow Interpreter::ExecuteSimple(const Stmt& stmt, Frame& frame) {
  switch (stmt.kind) {
    case StmtKind::kAssign:
      // The right side is evaluated completely before Assign evaluates the object or index on the
      // left.
      Assign(*stmt.exprs[0], Evaluate(*stmt.exprs[1], frame), frame);
      return Flow::kNext;
    case StmtKind::kCall:
      Evaluate(*stmt.exprs[0], frame);
      return Flow::kNext;
    case StmtKind::kCommand:
      CallNamed(stmt.text, EvaluateAll(stmt.exprs, 0, frame), frame);
      return Flow::kNext;
    case StmtKind::kReturn:
      // The value is left in the frame, where Invoke or RunDoText picks it up; a bare return gives
      // VOID.
      frame.result = stmt.exprs.empty() ? Value{} : Evaluate(*stmt.exprs[0], frame);
      return Flow::kExitHandler;
    case StmtKind::kGlobal:
      // Only marks the name for this frame; no value is created. A local or parameter with the
      // same name is still found first by Read and Write.
      for (const std::string& name : stmt.names) frame.globals.insert(name);
      return Flow::kNext;
    case StmtKind::kGo:
      // Passes the request to the world and carries on: the rest of the handler still runs.
      world_.Go(IntegerOf(Evaluate(*stmt.exprs[0], frame), "the frame to go to"));
      return Flow::kNext;
    default:
      return Flow::kNext;
  }
}

// Evaluates from left to right, starting at index from; EvaluateCall passes 1 to skip the object
// that a method is called on.
std::vector<Value> Interpreter::EvaluateAll(const std::vector<std::unique_ptr<Expr>>& exprs,
                                            size_t from, Frame& frame) {
  std::vector<Value> values;
  for (size_t i = from; i < exprs.size(); ++i) values.push_back(Evaluate(*exprs[i], frame));
  return values;
}

// Every text an expression answers was made or copied for it: that is work and memory.
Value Interpreter::Evaluate(const Expr& expr, Frame& frame) {
  NestingGuard nesting(nesting_);
  Value value = EvaluateNode(expr, frame);
  if (const std::string* text = std::get_if<std::string>(&value)) {
    ChargeBytes(text->size());
    // Adds only the buffer outside the string object, so a short text costs work but no memory
    // here.
    Made(HeldBytes(value));
  }
  return value;
}

Value Interpreter::EvaluateNode(const Expr& expr, Frame& frame) {
  switch (expr.kind) {
    case ExprKind::kInteger:
      return expr.number;
    case ExprKind::kText:
      return expr.text;
    case ExprKind::kSymbol:
      return Symbol{expr.text};
    case ExprKind::kConstant:
      if (expr.text == "return") return std::string("\r");
      if (expr.text == "empty") return std::string();
      if (expr.text == "true") return 1;
      if (expr.text == "false") return 0;
      if (expr.text == "quote") return std::string("\"");
      // Any constant not named above comes out as VOID.
      return Void{};
    case ExprKind::kName:
      return Read(expr.text, frame);
    case ExprKind::kThe:
      // Answered from the frame and not from the world, since the channel belongs to the handler
      // that is running.
      if (expr.text == "currentspritenum") return frame.channel;
      return world_.The(expr.text);
    case ExprKind::kBinary:
      return EvaluateBinary(expr, frame);
    case ExprKind::kList:
    case ExprKind::kPropList:
      return EvaluateList(expr, frame);
    case ExprKind::kCall:
    case ExprKind::kMethod:
      return EvaluateCall(expr, frame);
    default:
      return EvaluateOther(expr, frame);
  }
}

// The kinds made of other expressions, one function each: a tree is evaluated by recursion, and
// keeping each kind's locals in a frame of its own keeps every level of it small.
Value Interpreter::EvaluateBinary(const Expr& expr, Frame& frame) {
  // Both sides are always evaluated, `and` and `or` included.
  Value left = Evaluate(*expr.args[0], frame);
  // A test on the left therefore does not protect the right: with x at 0, "x <> 0 and 10 / x > 1"
  // fails with a division by zero.
  Value right = Evaluate(*expr.args[1], frame);
  return Binary(expr.text, left, right);
}

Value Interpreter::EvaluateList(const Expr& expr, Frame& frame) {
  if (expr.kind == ExprKind::kList) {
    CheckLength(expr.args.size(), kMaxListLength, "list");
    ListRef list = MakeList(false);
    list->values = EvaluateAll(expr.args, 0, frame);
    // Only the slots are added; the bytes of text items were already counted when Evaluate
    // produced them.
    Made(list->values.capacity() * sizeof(Value));
    return list;
  }
  ListRef list = MakeList(true);
  for (size_t i = 0; i + 1 < expr.args.size(); i += 2) {
    // Keys and values are parallel: the key at a position belongs to the value at the same
    // position, so both must grow together. A repeated key is not looked for here and simply makes
    // another entry.
    list->keys.push_back(Evaluate(*expr.args[i], frame));
    list->values.push_back(Evaluate(*expr.args[i + 1], frame));
  }
  Made(expr.args.size() * sizeof(Value));
  return list;
}

Value Interpreter::EvaluateCall(const Expr& expr, Frame& frame) {
  if (expr.kind == ExprKind::kCall) {
    return CallNamed(expr.text, EvaluateAll(expr.args, 0, frame), frame);
  }
  // The object is evaluated before the arguments, so side effects happen in the order they are
  // written.
  Value object = Evaluate(*expr.args[0], frame);
  return MethodOf(object, expr.text, EvaluateAll(expr.args, 1, frame), frame);
}

Value Interpreter::EvaluateOther(const Expr& expr, Frame& frame) {
  switch (expr.kind) {
    case ExprKind::kNot:
      return Truth(Evaluate(*expr.args[0], frame)) ? 0 : 1;
    case ExprKind::kNegate:
      // Computed as 0 minus the value, so it shares the checks of subtraction: negating
      // -2147483648 gives 2147483648, which fails as an overflow.
      return Binary("-", 0, Evaluate(*expr.args[0], frame));
    case ExprKind::kMember: {
      Value which = Evaluate(*expr.args[0], frame);
      // A null library makes MemberOf use the active one.
      if (expr.args.size() == 1) return MemberOf(which, nullptr);
      Value castLib = Evaluate(*expr.args[1], frame);
      return MemberOf(which, &castLib);
    }
    case ExprKind::kSprite:
      return SpriteValue{ChannelOf(Evaluate(*expr.args[0], frame))};
    case ExprKind::kProperty:
      return PropertyOf(Evaluate(*expr.args[0], frame), expr.text);
    case ExprKind::kIndex: {
      // Braces fix the order, object first and then index. The list pointer below points into this
      // vector, so the vector must not grow while it is in use.
      std::vector<Value> args{Evaluate(*expr.args[0], frame), Evaluate(*expr.args[1], frame)};
      const ListRef* list = std::get_if<ListRef>(&args[0]);
      if (list == nullptr) Fail("[] needs a list, not #" + IlkName(args[0]));
      bool known = true;
      // A property list is indexed by key, a plain list by position.
      return ListFunction((*list)->property ? "getaprop" : "getat", args, &known);
    }
    default:
      return Void{};
  }
}

Value Interpreter::Binary(const std::string& op, const Value& left, const Value& right) {
  if (op == "and") return Truth(left) && Truth(right) ? 1 : 0;
  if (op == "or") return Truth(left) || Truth(right) ? 1 : 0;
  if (op == "=" || op == "<>") {
    const auto* ls = std::get_if<std::string>(&left);
    const auto* rs = std::get_if<std::string>(&right);
    // Comparing for equality needs to look at no more bytes than the shorter text has.
    if (ls != nullptr && rs != nullptr) ChargeBytes(std::min(ls->size(), rs->size()));
    // One expression serves both operators: for 3 <> 4, Equal is false and so is the test for "=",
    // and false == false gives 1.
    return Equal(left, right) == (op == "=") ? 1 : 0;
  }
  if (op == "&" || op == "&&") {
    std::string text = Text(left);
    // The double form puts one space between the two: "a" && "b" gives "a b", while a single &
    // gives "ab".
    if (op == "&&") text += ' ';
    text += Text(right);
    CheckLength(text.size(), kMaxTextLength, "text");
    return text;
  }
  if (op == "<" || op == ">" || op == "<=" || op == ">=") {
    int order = 0;
    const auto* ls = std::get_if<std::string>(&left);
    const auto* rs = std::get_if<std::string>(&right);
    if (ls != nullptr && rs != nullptr) {
      // Both texts are lower-cased in full before they are compared, so both lengths are charged.
      // "ABC" and "abc" count as equal in order.
      ChargeBytes(ls->size() + rs->size());
      const int c = Lower(*ls).compare(Lower(*rs));
      order = c < 0 ? -1 : c > 0 ? 1 : 0;
    } else {
      // Unless both sides are texts, each must pass as an integer; the message names the side that
      // did not.
      const int32_t a = IntegerOf(left, ("the left side of " + op).c_str());
      const int32_t b = IntegerOf(right, ("the right side of " + op).c_str());
      order = a < b ? -1 : a > b ? 1 : 0;
    }
    if (op == "<") return order < 0 ? 1 : 0;
    if (op == ">") return order > 0 ? 1 : 0;
    if (op == "<=") return order <= 0 ? 1 : 0;
    return order >= 0 ? 1 : 0;
  }
  // Arithmetic is done in 64 bits, where the product of two 32-bit values always fits, so the
  // range can be checked afterwards without the calculation itself overflowing.
  const int64_t a = IntegerOf(left, ("the left side of " + op).c_str());
  const int64_t b = IntegerOf(right, ("the right side of " + op).c_str());
  int64_t result = 0;
  if (op == "+") {
    result = a + b;
  } else if (op == "-") {
    result = a - b;
  } else if (op == "*") {
    result = a * b;
  } else {
    if (b == 0) Fail(op == "mod" ? "mod by zero" : "division by zero");
    // C++ rounds towards zero and gives the remainder the sign of the left side: -7 / 2 is -3 and
    // -7 mod 2 is -1.
    result = op == "/" ? a / b : a % b;
  }
  // Catches 65536 * 65536 = 4294967296 and also -2147483648 / -1 = 2147483648, the one quotient
  // that does not fit in 32 bits.
  if (result < std::numeric_limits<int32_t>::min() ||
      result > std::numeric_limits<int32_t>::max()) {
    Fail("integer overflow in " + op);
  }
  return static_cast<int32_t>(result);
}

// Looks for a name among locals, then declared globals, then the running behaviour's properties.
// Write searches in the same order, and the two must agree, or a value would be written in one
// place and read from another.
Value Interpreter::Read(const std::string& name, Frame& frame) {
  if (auto local = frame.locals.find(name); local != frame.locals.end()) return local->second;
  if (frame.globals.count(name) != 0 || (frame.script && frame.script->globals.count(name) != 0)) {
    auto global = globals_.find(name);
    // A global that is declared but was never written reads as VOID instead of failing.
    return global == globals_.end() ? Value{} : global->second;
  }
  if (frame.me) {
    if (auto property = frame.me->properties.find(name); property != frame.me->properties.end()) {
      return property->second;
    }
    // The same holds for a property the script declares but has not yet set. A name known nowhere
    // is an error.
    if (frame.me->script && frame.me->script->Declares(name)) return Void{};
  }
  Fail("variable " + name + " has no value");
}

// Stores where Read would find the name. When no place claims it, a new local is made in this
// frame, so assigning to an unknown name never fails, while reading one does.
void Interpreter::Write(const std::string& name, Value value, Frame& frame) {
  if (auto local = frame.locals.find(name); local != frame.locals.end()) {
    local->second = std::move(value);
  } else if (frame.globals.count(name) != 0 ||
             (frame.script && frame.script->globals.count(name) != 0)) {
    globals_[name] = std::move(value);
  } else if (frame.me && ((frame.me->script && frame.me->script->Declares(name)) ||
                          frame.me->properties.count(name) != 0)) {
    // Reached for declared properties and for those already present without a declaration, such as
    // the spritenum that NewInstance sets.
    frame.me->properties[name] = std::move(value);
  } else {
    frame.locals[name] = std::move(value);
  }
}

// Handles a name or a property; any other target is taken as an index with an object and a
// position or key. The value has already been evaluated when the target's own expressions run.
void Interpreter::Assign(const Expr& target, Value value, Frame& frame) {
  if (target.kind == ExprKind::kName) {
    Write(target.text, std::move(value), frame);
  } else if (target.kind == ExprKind::kProperty) {
    SetPropertyOf(Evaluate(*target.args[0], frame), target.text, std::move(value));
  } else {
    std::vector<Value> args{Evaluate(*target.args[0], frame), Evaluate(*target.args[1], frame),
                            std::move(value)};
    const ListRef* list = std::get_if<ListRef>(&args[0]);
    if (list == nullptr) Fail("[] needs a list, not #" + IlkName(args[0]));
    bool known = true;
    // As in reading by index, the kind of list decides whether the index is a key or a position.
    ListFunction((*list)->property ? "setaprop" : "setat", args, &known);
  }
}

// Tries three places in order: a handler of the running script, a handler of the behaviour passed
// as first argument, and the built-in functions. A script's own handler therefore hides a built-in
// of the same name.
Value Interpreter::CallNamed(const std::string& name, std::vector<Value> args, Frame& frame) {
  if (frame.script != nullptr) {
    if (const Handler* own = frame.script->Find(name)) {
      // A handler of the running script acts on the behaviour it is given first, when that is one
      // of this script's; otherwise on the running behaviour.
      InstanceRef me = frame.me;
      if (!args.empty()) {
        if (const InstanceRef* given = std::get_if<InstanceRef>(&args[0]);
            given != nullptr && (*given)->script.get() == frame.script) {
          me = *given;
        }
      }
      // The channel follows the behaviour chosen above, which may sit on another sprite than the
      // caller; with no behaviour the caller's channel is kept.
      const int32_t channel = me ? me->spriteNum : frame.channel;
      return Invoke(*own, frame.script, me, frame.member, std::move(args), channel);
    }
  }
  if (!args.empty()) {
    if (const InstanceRef* given = std::get_if<InstanceRef>(&args[0])) {
      if ((*given)->script && (*given)->script->Find(name) != nullptr) {
        // A copy is needed: given points into args, and the erase below would leave it pointing at
        // another value or past the end.
        InstanceRef target = *given;
        // Removed because CallOn puts the target in front again; otherwise the handler would
        // receive it twice.
        args.erase(args.begin());
        bool answered = false;
        return CallOn(target, name, std::move(args), &answered);
      }
    }
  }
  Value result;
  if (Builtin(name, args, frame, &result)) return result;
  Fail("no handler or function named " + name);
}

// Calls a handler of the target's script. When there is none it returns VOID and leaves answered
// untouched, so the caller must set the flag to false first to tell this from a handler that
// returned VOID.
Value Interpreter::CallOn(const InstanceRef& target, const std::string& handler,
                          std::vector<Value> args, bool* answered) {
  const Handler* found = target->script ? target->script->Find(Lower(handler)) : nullptr;
  if (found == nullptr) return Void{};
  *answered = true;
  args.insert(args.begin(), target);
  return Invoke(*found, target->script.get(), target, target->member, std::move(args),
                target->spriteNum);
}

Value Interpreter::MemberOf(const Value& which, const Value* castLib) {
  // A value that is already a member is returned as it is, and a library given with it is not
  // looked at.
  if (const MemberValue* member = std::get_if<MemberValue>(&which)) return *member;
  int32_t lib = world_.ActiveCastLib();
  if (castLib != nullptr) {
    lib = IntegerOf(*castLib, "the cast library number");
    if (!world_.CastLibExists(lib)) Fail("there is no cast library " + std::to_string(lib));
  }
  if (const int32_t* number = std::get_if<int32_t>(&which)) {
    if (*number < 1 || *number > kMaxMemberNumber) {
      Fail("member number " + std::to_string(*number) + " is outside 1.." +
           std::to_string(kMaxMemberNumber));
    }
    // Only the range was checked: a member value may name a number at which the library has no
    // member.
    return MemberValue{{lib, *number}};
  }
  if (const std::string* name = std::get_if<std::string>(&which)) {
    const int32_t number = world_.MemberNamed(lib, *name);
    // The world answers 0 for an unknown name, which cannot be a real member since numbers start
    // at 1.
    if (number == 0) Fail("no member is named \"" + QuoteForMessage(*name) + "\"");
    return MemberValue{{lib, number}};
  }
  Fail("member needs a number, a name or a member, not #" + IlkName(which));
}

// Accepts a sprite as well as a number, so sprite(sprite(3)) is channel 3. Numbers are checked
// here, before EvaluateOther makes a sprite value of them.
int32_t Interpreter::ChannelOf(const Value& value) {
  if (const SpriteValue* sprite = std::get_if<SpriteValue>(&value)) return sprite->channel;
  const int32_t channel = IntegerOf(value, "a sprite's channel");
  if (channel < 1 || channel > kMaxChannel) {
    Fail("sprite channel " + std::to_string(channel) + " is outside 1.." +
         std::to_string(kMaxChannel));
  }
  return channel;
}

// Each kind of object answers a few names itself, and sprites and members pass the rest to the
// world. Names are compared in lower case, as in "loch", so they must arrive that way.
Value Interpreter::PropertyOf(const Value& object, const std::string& name) {
  if (const SpriteValue* sprite = std::get_if<SpriteValue>(&object)) {
    if (name == "spritenum") return sprite->channel;
    return world_.SpriteProperty(sprite->channel, name);
  }
  if (const MemberValue* member = std::get_if<MemberValue>(&object)) {
    if (name == "number") return member->ref.member;
    if (name == "castlibnum") return member->ref.castLib;
    if (name == "member") return *member;
    return world_.MemberProperty(member->ref, name);
  }
  if (const InstanceRef* instance = std::get_if<InstanceRef>(&object)) {
    auto found = (*instance)->properties.find(name);
    if (found != (*instance)->properties.end()) return found->second;
    // Same rule as in Read: declared but not yet set is VOID, undeclared is an error.
    if ((*instance)->script && (*instance)->script->Declares(name)) return Void{};
    Fail("the behaviour has no property " + name);
  }
  if (const ListRef* list = std::get_if<ListRef>(&object)) {
    // Tested before the keys, so count gives the number of items even when a property list has a
    // key #count.
    if (name == "count") return static_cast<int32_t>((*list)->values.size());
    if ((*list)->property) {
      // The name after the dot becomes a symbol, so list.x looks up the key #x.
      std::vector<Value> args{object, Symbol{name}};
      bool known = true;
      return ListFunction("getaprop", args, &known);
    }
  }
  if (const PointValue* point = std::get_if<PointValue>(&object)) {
    if (name == "loch") return point->h;
    if (name == "locv") return point->v;
  }
  Fail("#" + IlkName(object) + " has no property " + name);
}

// Sets properties of sprites, behaviours and property lists. Other objects, including plain lists,
// members and points, end at the failure at the bottom.
void Interpreter::SetPropertyOf(const Value& object, const std::string& name, Value value) {
  if (const SpriteValue* sprite = std::get_if<SpriteValue>(&object)) {
    world_.SetSpriteProperty(sprite->channel, name, value);
    return;
  }
  if (const InstanceRef* instance = std::get_if<InstanceRef>(&object)) {
    // Assigning from outside cannot add a property to a behaviour: the name must be declared by
    // its script or already be present.
    if ((*instance)->properties.count(name) == 0 &&
        !((*instance)->script && (*instance)->script->Declares(name))) {
      Fail("the behaviour has no property " + name);
    }
    (*instance)->properties[name] = std::move(value);
    return;
  }
  if (const ListRef* list = std::get_if<ListRef>(&object); list != nullptr && (*list)->property) {
    std::vector<Value> args{object, Symbol{name}, std::move(value)};
    bool known = true;
    ListFunction("setaprop", args, &known);
    return;
  }
  Fail("cannot set " + name + " of #" + IlkName(object));
}

Value Interpreter::MethodOf(const Value& object, const std::string& name, std::vector<Value> args,
                            Frame& frame) {
  if (const SpriteValue* sprite = std::get_if<SpriteValue>(&object)) {
    if (name == "setscriptlist") {
      if (args.empty()) Fail("setScriptList needs a list");
      const ListRef* list = std::get_if<ListRef>(&args[0]);
      if (list == nullptr || (*list)->property) {
        Fail("setScriptList needs a list of [member, properties] pairs");
      }
      // Collected first and handed over only after the whole list has been checked, so a bad pair
      // near the end leaves the sprite's scripts as they were.
      std::vector<MemberRef> scripts;
      for (const Value& item : (*list)->values) {
        const ListRef* pair = std::get_if<ListRef>(&item);
        if (pair == nullptr || (*pair)->property || (*pair)->values.size() != 2) {
          Fail("setScriptList needs [member, properties] pairs, not " + QuoteForMessage(Text(item)));
        }
        const MemberValue* member = std::get_if<MemberValue>(&(*pair)->values[0]);
        if (member == nullptr) Fail("setScriptList needs a member first in each pair");
        // The properties are where an author's values would go; this host keeps none, so only
        // the "no values" forms are taken rather than quietly dropping values.
        const Value& properties = (*pair)->values[1];
        if (!Equal(properties, 0) && !Equal(properties, std::string())) {
          Fail("setScriptList: property values are not kept by this host");
        }
        scripts.push_back(member->ref);
      }
      world_.SetScriptList(sprite->channel, scripts);
      return Void{};
    }
    // Any other name is a message to the sprite's behaviours.
    args.insert(args.begin(), Symbol{name});
    // After both insertions the order is sprite, message, arguments: sprite(3).foo(7) is sent as
    // [sprite 3, #foo, 7].
    args.insert(args.begin(), object);
    return SendSprite(args);
  }
  if (const InstanceRef* instance = std::get_if<InstanceRef>(&object)) {
    bool answered = false;
    Value result = CallOn(*instance, name, std::move(args), &answered);
    // A behaviour must handle what it is called with directly; the flag separates a missing
    // handler from one that returned VOID.
    if (!answered) Fail("the behaviour has no handler " + name);
    return result;
  }
  // For other objects, x.f(2) is tried as the built-in f(x, 2). Handlers written in scripts are
  // not searched on this path.
  args.insert(args.begin(), object);
  Value result;
  if (Builtin(name, args, frame, &result)) return result;
  Fail("#" + IlkName(object) + " has no handler " + name);
}

}  // namespace hostsim::norvo
