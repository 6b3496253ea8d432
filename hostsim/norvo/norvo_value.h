// The values a Norvo script works with while it runs: VOID, integers, texts, symbols, points,
// members, sprites, behaviour instances and the two kinds of list. Lists and instances are objects
// shared by everyone who holds them; everything else is a plain value. The rules every operator
// and built-in function agrees on (what equals what, what a condition is, how a value prints) live
// here, one function each, so that the interpreter and the player cannot disagree about them.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "host/abi.h"
#include "hostsim/text/names.h"

namespace hostsim::norvo {

struct Void {};
// Symbols keep the spelling they were first written with but compare without regard to case.
struct Symbol {
  std::string name;
};
struct MemberValue {
  MemberRef ref;  // castLib 0 / member 0: an empty channel's member
};
struct SpriteValue {
  int32_t channel;
};
struct PointValue {
  int32_t h;
  int32_t v;
};
struct List;
struct Instance;
using ListRef = std::shared_ptr<List>;
using InstanceRef = std::shared_ptr<Instance>;

using Value = std::variant<Void, int32_t, std::string, Symbol, PointValue, MemberValue, SpriteValue,
                           ListRef, InstanceRef>;

// A linear list keeps only `values`; a property list keeps `keys` beside them, one per value.
// Lists and instances holding each other any number deep are freed without recursion: the last
// holder's destructor takes apart, one by one, every list and instance that only it held.
struct List {
  List() = default;
  ~List();
  List(const List&) = delete;
  List& operator=(const List&) = delete;

  bool property = false;
  std::vector<Value> keys;
  std::vector<Value> values;
};

struct Script;
// One behaviour attached to one sprite (or to the frame-script channel, spriteNum 0). Its
// properties are held by lower-case name; a declared property that was never set reads as VOID.
struct Instance {
  Instance() = default;
  ~Instance();
  Instance(const Instance&) = delete;
  Instance& operator=(const Instance&) = delete;

  std::shared_ptr<const Script> script;
  MemberRef member;  // the script member it was made from, for error reports
  std::map<std::string, Value> properties;
  int32_t spriteNum = 0;
};

// A script error. The interpreter adds the member, the handler and the line as it unwinds.
struct Failure {
  std::string text;
};
[[noreturn]] void Fail(std::string text);

// Symbols of the kind of a value: #void, #integer, #string, #symbol, #point, #member, #sprite,
// #list, #propList, #instance.
std::string IlkName(const Value& value);
// What `=` answers: VOID equals VOID and 0; texts and symbols compare without regard to case;
// lists and instances by identity; members, sprites and points by what they name; any other pair
// of kinds is unequal.
bool Equal(const Value& a, const Value& b);
// A condition: an integer is true when not 0, VOID is false; anything else is a script error.
bool Truth(const Value& value);
// The integer a value holds, or a script error naming `what`.
int32_t IntegerOf(const Value& value, const char* what);
// The text of a value as `&` and `string()` write it; inside lists texts are quoted.
std::string Text(const Value& value);

}  // namespace hostsim::norvo
