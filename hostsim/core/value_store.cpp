/*
 * Turns symbol names into numbers and hands out host values as small pairs of kind and slot, while
 * the values themselves stay in the store. Make fills a slot, Get finds it again and checks the
 * kind, and Drop empties it and puts it on the free list for a later Make. The count of undropped
 * values reaches the ledger through a plain function, which needs the file-wide pointer to the
 * newest store.
 */
#include "hostsim/core/value_store.h"

#include "hostsim/core/ledger.h"
#include "hostsim/text/names.h"

namespace hostsim {
namespace {

const ValueStore* liveStore = nullptr;

int64_t LiveValues() { return liveStore ? liveStore->Outstanding() : 0; }

}  // namespace

HostSymbol SymbolTable::Intern(const std::string& name) {
  // Names are the same whatever their case, and the first spelling is kept: after Intern("Width"),
  // Intern("WIDTH") gives the same id and Name returns "Width".
  const std::string key = Lower(name);
  auto found = ids_.find(key);
  if (found != ids_.end()) return found->second;
  const HostSymbol id = static_cast<HostSymbol>(names_.size());
  names_.push_back(name);
  ids_.emplace(key, id);
  return id;
}

std::string SymbolTable::Name(HostSymbol id) const {
  return id < names_.size() ? names_[id] : std::string();
}

bool SymbolTable::Is(HostSymbol id, const std::string& name) const {
  auto found = ids_.find(Lower(name));
  return found != ids_.end() && found->second == id;
}

ValueStore::ValueStore() {
  liveStore = this;
  Ledger::SetValueCounter(LiveValues);
}

ValueStore::~ValueStore() {
  // A newer store may have taken the pointer; then it must stay.
  if (liveStore == this) liveStore = nullptr;
}

HostValue ValueStore::Make(Value value) {
  // The variant's index is the kind, so reordering the alternatives of Value renumbers the kinds.
  const auto kind = static_cast<uint32_t>(value.index());
  uint32_t slot;
  if (!free_.empty()) {
    slot = free_.back();
    free_.pop_back();
    slots_[slot] = std::move(value);
  } else {
    slot = static_cast<uint32_t>(slots_.size());
    slots_.emplace_back(std::move(value));
  }
  ++outstanding_;
  // Slot numbers start at 1 so that a zeroed HostValue is always void.
  return HostValue{kind, slot + 1};
}

const Value* ValueStore::Get(const HostValue& value) const {
  // Valid slot numbers run from 1 to slots_.size(): with two slots, data 0 and data 3 are both
  // refused.
  if (value.data == 0 || value.data > slots_.size()) return nullptr;
  const auto& slot = slots_[value.data - 1];
  if (!slot || slot->index() != value.kind) return nullptr;
  return &*slot;
}

bool ValueStore::Drop(HostValue& value) {
  if (Get(value) == nullptr) {
    value = HostValue{};
    return false;
  }
  // The slot is emptied before value is zeroed, since value.data names it.
  slots_[value.data - 1].reset();
  free_.push_back(value.data - 1);
  --outstanding_;
  value = HostValue{};
  return true;
}

std::string ValueText(const Value& value, const SymbolTable& symbols) {
  struct Visitor {
    const SymbolTable& symbols;
    std::string operator()(std::monostate) const { return "<Void>"; }
    std::string operator()(int32_t n) const { return std::to_string(n); }
    std::string operator()(const std::string& text) const { return text; }
    // An unknown id has an empty name and gives "#" alone.
    std::string operator()(SymbolValue s) const { return "#" + symbols.Name(s.id); }
    std::string operator()(HostPoint p) const {
      return "point(" + std::to_string(p.h) + ", " + std::to_string(p.v) + ")";
    }
    std::string operator()(MemberRef m) const {
      return "(member " + std::to_string(m.member) + " of castLib " + std::to_string(m.castLib) +
             ")";
    }
    std::string operator()(MediaValue) const { return "<media>"; }
    std::string operator()(const SelectionValue& s) const {
      std::string text = "[";
      for (size_t i = 0; i < s.ranges.size(); ++i) {
        if (i) text += ", ";
        const auto& r = s.ranges[i];
        text += "[" + std::to_string(r[0]) + ", " + std::to_string(r[1]) + ", " +
                std::to_string(r[2]) + ", " + std::to_string(r[3]) + "]";
      }
      return text + "]";
    }
  };
  return std::visit(Visitor{symbols}, value);
}

}  // namespace hostsim
