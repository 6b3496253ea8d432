// Host values and symbols. A HostValue the module holds is {kind, slot}: the slot indexes this
// store, and the value stays counted until the module drops it. Symbols are case-insensitive
// names, as the host's language treats them.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "host/abi.h"

namespace hostsim {

struct SymbolValue {
  HostSymbol id;
};
struct MediaValue {
  int32_t media;  // index into the host's media table
};
// The score selection: ranges of [first channel, last channel, first frame, last frame].
struct SelectionValue {
  std::vector<std::array<int32_t, 4>> ranges;
};

using Value = std::variant<std::monostate, int32_t, std::string, SymbolValue, HostPoint, MemberRef,
                           MediaValue, SelectionValue>;

enum ValueKind : uint32_t {
  kVoidKind = 0,
  kIntKind,
  kTextKind,
  kSymbolKind,
  kPointKind,
  kMemberKind,
  kMediaKind,
  kSelectionKind,
};

class SymbolTable {
 public:
  HostSymbol Intern(const std::string& name);
  // The name as first interned; empty for an unknown id.
  std::string Name(HostSymbol id) const;
  // Whether `id` names `name` (case-insensitively).
  bool Is(HostSymbol id, const std::string& name) const;

 private:
  std::map<std::string, HostSymbol> ids_;  // lower-case name -> id
  std::vector<std::string> names_{""};     // id 0 is no symbol
};

class ValueStore {
 public:
  ValueStore();
  ~ValueStore();
  // A new value held for the module; it counts until dropped.
  HostValue Make(Value value);
  // The value behind a HostValue, or none for a dropped or unknown one.
  const Value* Get(const HostValue& value) const;
  // Drops a value and voids it; answers false for one that was not held.
  bool Drop(HostValue& value);
  int64_t Outstanding() const { return outstanding_; }

 private:
  std::vector<std::optional<Value>> slots_;
  std::vector<uint32_t> free_;
  int64_t outstanding_ = 0;
};

// Text of a value as the host's String() writes it.
std::string ValueText(const Value& value, const SymbolTable& symbols);

}  // namespace hostsim
