// The functions of the language that are not handlers of a script: lists, kinds of values,
// messages to behaviours, `do`, `go` and the stage. A function given fewer arguments than it
// needs sees VOID for the rest; extra arguments are ignored.
#include <algorithm>

#include "hostsim/norvo/interpreter.h"
#include "hostsim/norvo/lexer.h"

namespace hostsim::norvo {
namespace {

// The static VOID lets a missing argument be returned by reference. A reference to a present
// argument holds only as long as args is not resized.
const Value& Arg(const std::vector<Value>& args, size_t i) {
  static const Value kVoid;
  return i < args.size() ? args[i] : kVoid;
}

// Returns the list itself and not a copy, so a change made through it is seen by every value that
// refers to the same list. With `property` false both kinds of list are accepted.
List& ListArg(const std::vector<Value>& args, const std::string& function, bool property) {
  const ListRef* list = std::get_if<ListRef>(&Arg(args, 0));
  if (list == nullptr) {
    Fail(function + " needs a list, not #" + IlkName(Arg(args, 0)));
  }
  if (property && !(*list)->property) Fail(function + " needs a property list");
  return **list;
}

// A position in a list, 1-based, checked against the list's length.
size_t Position(const List& list, const Value& value, const std::string& function) {
  const int32_t i = IntegerOf(value, (function + ": the position").c_str());
  // The test for less than 1 comes first, so a negative number never reaches the cast to size_t.
  // In a list of three, position 3 becomes index 2 while 0 and 4 fail; an empty list refuses every
  // position.
  if (i < 1 || static_cast<size_t>(i) > list.values.size()) {
    Fail(function + ": position " + std::to_string(i) + " is outside 1.." +
         std::to_string(list.values.size()));
  }
  return static_cast<size_t>(i - 1);
}

// Keys of a property list are found with `=`, so symbols and texts match without regard to case.
std::optional<size_t> FindKey(const List& list, const Value& key) {
  // The first equal key wins, so a later duplicate made by addProp is hidden from lookups by key.
  for (size_t i = 0; i < list.keys.size(); ++i) {
    if (Equal(list.keys[i], key)) return i;
  }
  return std::nullopt;
}

}  // namespace

// A search of a list compares the key with every item: charged as if it went to the end.
void Interpreter::ChargeSearch(const List& list, const Value& key) {
  const size_t items = list.property ? list.keys.size() : list.values.size();
  ChargeItems(items);
  if (const std::string* text = std::get_if<std::string>(&key)) {
    // A text key also costs its length for each item: 10 characters against 200 items charge 2000
    // bytes. The two caps hold the product to at most 2 to the power 44, which cannot overflow a
    // 64-bit size_t.
    ChargeBytes(std::min(text->size(), size_t{1} << 24) * std::min(items, size_t{1} << 20));
  }
}

void Interpreter::CheckLength(size_t length, size_t limit, const char* what) {
  if (length > limit) Fail(std::string(what) + " longer than " + std::to_string(limit));
}

// Tries `name` as a list function. Many of these answer VOID, so `known` and not the result tells
// the caller whether the name was found; it is set to false only at the very end. In a property
// list, keys and values run in parallel, and each branch that adds or removes an item must do so
// in both.
Value Interpreter::ListFunction(const std::string& name, std::vector<Value>& args, bool* known) {
  *known = true;
  if (name == "count") {
    // The count of a text is its size in bytes.
    if (const std::string* text = std::get_if<std::string>(&Arg(args, 0))) {
      return static_cast<int32_t>(text->size());
    }
    return static_cast<int32_t>(ListArg(args, name, false).values.size());
  }
  if (name == "getat") {
    List& list = ListArg(args, name, false);
    return list.values[Position(list, Arg(args, 1), name)];
  }
  if (name == "setat") {
    List& list = ListArg(args, name, false);
    Stored(Arg(args, 2));
    list.values[Position(list, Arg(args, 1), name)] = Arg(args, 2);
    return Void{};
  }
  if (name == "deleteat") {
    List& list = ListArg(args, name, false);
    const size_t i = Position(list, Arg(args, 1), name);
    // The index is 0-based, so deleting position 2 of 5 charges 4: the erased item and the three
    // behind it.
    ChargeItems(list.values.size() - i);  // the items after it move down
    list.values.erase(list.values.begin() + static_cast<std::ptrdiff_t>(i));
    if (list.property) list.keys.erase(list.keys.begin() + static_cast<std::ptrdiff_t>(i));
    return Void{};
  }
  if (name == "add" || name == "append") {
    List& list = ListArg(args, name, false);
    if (list.property) Fail(name + " needs a linear list; use addProp");
    CheckLength(list.values.size() + 1, kMaxListLength, "list");
    Stored(Arg(args, 1));
    list.values.push_back(Arg(args, 1));
    return Void{};
  }
  if (name == "getprop" || name == "getaprop") {
    List& list = ListArg(args, name, false);
    if (!list.property) {
      // On a linear list these read by position; getaProp answers VOID past the end.
      const int32_t* i = std::get_if<int32_t>(&Arg(args, 1));
      // Positions below 1 answer VOID as well. In a list of three, getaProp with 0 or 4 gives VOID
      // where getProp fails; a position that is not an integer fails in both.
      if (name == "getaprop" &&
          (i == nullptr || *i < 1 || static_cast<size_t>(*i) > list.values.size())) {
        if (i == nullptr) Fail("getaProp on a linear list needs a position");
        return Void{};
      }
      return list.values[Position(list, Arg(args, 1), name)];
    }
    std::optional<size_t> at = FindKey(list, Arg(args, 1));
    ChargeSearch(list, Arg(args, 1));
    if (at) return list.values[*at];
    // A key that is present with the value VOID gives this same answer, so getaProp alone cannot
    // tell whether a key exists.
    if (name == "getaprop") return Void{};
    Fail("getProp: the list has no property " + QuoteForMessage(Text(Arg(args, 1))));
  }
  if (name == "addprop") {
    List& list = ListArg(args, name, true);
    // The length check and both Stored calls come before the first push, so a failure in them
    // cannot leave a key without its value.
    CheckLength(list.values.size() + 1, kMaxListLength, "list");
    Stored(Arg(args, 1));
    Stored(Arg(args, 2));
    // No search is made for an equal key. After adding #a with 1 and then #a with 2, the list has
    // two items: getProp for #a gives 1, and getAt reaches the 2 at position 2.
    list.keys.push_back(Arg(args, 1));
    list.values.push_back(Arg(args, 2));
    return Void{};
  }
  if (name == "setprop" || name == "setaprop") {
    List& list = ListArg(args, name, false);
    Stored(Arg(args, 2));
    // On a linear list both names set by position and neither extends it: one past the end fails,
    // even for setaProp.
    if (!list.property) {
      list.values[Position(list, Arg(args, 1), name)] = Arg(args, 2);
      return Void{};
    }
    std::optional<size_t> at = FindKey(list, Arg(args, 1));
    ChargeSearch(list, Arg(args, 1));
    if (at) {
      // Only the first matching key gets the new value. When there is none, setaProp adds the pair
      // and setProp fails.
      list.values[*at] = Arg(args, 2);
    } else if (name == "setaprop") {
      CheckLength(list.values.size() + 1, kMaxListLength, "list");
      Stored(Arg(args, 1));
      list.keys.push_back(Arg(args, 1));
      list.values.push_back(Arg(args, 2));
    } else {
      Fail("setProp: the list has no property " + QuoteForMessage(Text(Arg(args, 1))));
    }
    return Void{};
  }
  if (name == "getpos") {
    List& list = ListArg(args, name, false);
    ChargeSearch(list, Arg(args, 1));
    // Compares the values, also in a property list, and gives the first match as a 1-based
    // position. That leaves 0 free to mean not found.
    for (size_t i = 0; i < list.values.size(); ++i) {
      if (Equal(list.values[i], Arg(args, 1))) return static_cast<int32_t>(i + 1);
    }
    return 0;
  }
  *known = false;
  return Void{};
}

// Only a symbol will do: a text that spells the same name is refused.
std::string Interpreter::MessageName(const Value& value) {
  if (const Symbol* symbol = std::get_if<Symbol>(&value)) return symbol->name;
  Fail("a message is named by a symbol, not #" + IlkName(value));
}

Value Interpreter::SendSprite(std::vector<Value>& args) {
  const int32_t channel = ChannelOf(Arg(args, 0));
  const std::string message = MessageName(Arg(args, 1));
  std::vector<Value> rest(args.begin() + std::min<size_t>(2, args.size()), args.end());
  Value result;
  bool answered = false;
  for (const InstanceRef& behaviour : world_.Behaviours(channel)) {
    result = CallOn(behaviour, message, rest, &answered);
  }
  return result;
}

Value Interpreter::SendAllSprites(std::vector<Value>& args) {
  const std::string message = MessageName(Arg(args, 0));
  std::vector<Value> rest(args.begin() + std::min<size_t>(1, args.size()), args.end());
  Value result;
  bool answered = false;
  // Channels and Behaviours return their lists by value, so a handler that changes the movie does
  // not disturb the loops. The channels are read once at the start, each channel's behaviours when
  // its turn comes.
  for (int32_t channel : world_.Channels()) {
    for (const InstanceRef& behaviour : world_.Behaviours(channel)) {
      ChargeItems(1);
      bool thisAnswered = false;
      Value answer = CallOn(behaviour, message, rest, &thisAnswered);
      // The last behaviour that answered decides the result; one that did not answer leaves the
      // earlier result in place.
      if (thisAnswered) result = std::move(answer);
      answered = answered || thisAnswered;
    }
  }
  // The world hears of the message only when no behaviour on any channel answered it.
  if (!answered) world_.Unanswered(message);
  return result;
}

Value Interpreter::CallFunction(std::vector<Value>& args) {
  const std::string message = MessageName(Arg(args, 0));
  std::vector<Value> targets;
  const Value& target = Arg(args, 1);
  // Only a linear list is spread into targets. A property list becomes a single target and is then
  // refused as not being a behaviour; an empty linear list calls nothing and gives VOID.
  if (const ListRef* list = std::get_if<ListRef>(&target); list != nullptr && !(*list)->property) {
    ChargeItems((*list)->values.size());
    targets = (*list)->values;  // a copy: the handlers may change the list
  } else {
    targets.push_back(target);
  }
  // The min matters when only a message was given: with one argument, begin() + 2 would lie beyond
  // the end. The rest is then empty, and the VOID target fails in the loop.
  std::vector<Value> rest(args.begin() + std::min<size_t>(2, args.size()), args.end());
  Value result;
  // Targets are checked one at a time, so behaviours ahead of a wrong item have already run their
  // handlers when the error comes.
  for (const Value& each : targets) {
    const InstanceRef* behaviour = std::get_if<InstanceRef>(&each);
    if (behaviour == nullptr)
      Fail("call needs a behaviour or a list of them, not #" + IlkName(each));
    bool answered = false;
    Value answer = CallOn(*behaviour, message, rest, &answered);
    if (answered) result = std::move(answer);
  }
  return result;
}

// List functions are tried first. A return of false means that the name is no builtin, and *result
// is then VOID, as ListFunction left it.
bool Interpreter::Builtin(const std::string& name, std::vector<Value>& args, Frame& frame,
                          Value* result) {
  bool known = false;
  *result = ListFunction(name, args, &known);
  if (known) return true;
  known = true;
  // Refers into args or to the static VOID, so the branches below must not resize args while they
  // still use it.
  const Value& first = Arg(args, 0);
  if (name == "ilk") {
    *result = Symbol{IlkName(first)};
  } else if (name == "listp") {
    *result = std::holds_alternative<ListRef>(first) ? 1 : 0;
  } else if (name == "voidp") {
    *result = std::holds_alternative<Void>(first) ? 1 : 0;
  } else if (name == "integerp") {
    *result = std::holds_alternative<int32_t>(first) ? 1 : 0;
  } else if (name == "stringp") {
    *result = std::holds_alternative<std::string>(first) ? 1 : 0;
  } else if (name == "symbolp") {
    *result = std::holds_alternative<Symbol>(first) ? 1 : 0;
  } else if (name == "objectp") {
    *result = std::holds_alternative<InstanceRef>(first) || std::holds_alternative<ListRef>(first)
                  ? 1
                  : 0;
  } else if (name == "string") {
    *result = Text(first);
  } else if (name == "point") {
    *result = PointValue{IntegerOf(first, "point's h"), IntegerOf(Arg(args, 1), "point's v")};
  } else if (name == "list") {
    CheckLength(args.size(), kMaxListLength, "list");
    ListRef list = MakeList(false);
    // Every argument passes Stored before the new list takes its copy of them.
    for (const Value& arg : args) Stored(arg);
    list->values = args;
    *result = list;
  } else if (name == "sendsprite") {
    *result = SendSprite(args);
  } else if (name == "sendallsprites") {
    *result = SendAllSprites(args);
  } else if (name == "call") {
    *result = CallFunction(args);
  } else if (name == "do") {
    // The text runs with the caller's frame handed on to RunDoText, and its result becomes the
    // value of `do`.
    const std::string* text = std::get_if<std::string>(&first);
    if (text == nullptr) Fail("do needs a text, not #" + IlkName(first));
    *result = RunDoText(*text, frame);
  } else if (name == "go") {
    // The range of frames is the world's to check; here the argument only has to be an integer.
    world_.Go(IntegerOf(first, "the frame to go to"));
    *result = Void{};
  } else if (name == "updatestage") {
    world_.UpdateStage();
    *result = Void{};
  } else if (name == "nothing") {
    *result = Void{};
  } else {
    known = false;
  }
  return known;
}

}  // namespace hostsim::norvo
