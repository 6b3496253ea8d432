/*
 * Gives the value kinds their shared behaviour: teardown of lists and instances, kind names,
 * equality, conditions and text. Both destructors hand what they hold to Release, which works
 * through a stack on the heap instead of recursing through shared pointers. The functions that
 * check a kind report a wrong one by throwing Failure through Fail, so they return only for input
 * they accept. Text starts a recursive writer with one allowance of room that the nested levels
 * draw on together.
 */
#include "hostsim/norvo/norvo_value.h"

namespace hostsim::norvo {

void Fail(std::string text) { throw Failure{std::move(text)}; }

namespace {

// Frees `pending` and everything only it holds, a level at a time.
void Release(std::vector<Value>& pending) {
  while (!pending.empty()) {
    Value next = std::move(pending.back());
    pending.pop_back();
    // A count of 1 means `next` is the last holder, so the children can be taken out; otherwise
    // dropping `next` just lowers the count. A list held only by two entries of `pending` is
    // passed over the first time and taken apart the second.
    if (ListRef* list = std::get_if<ListRef>(&next); list && *list && list->use_count() == 1) {
      for (Value& v : (*list)->values) pending.push_back(std::move(v));
      for (Value& v : (*list)->keys) pending.push_back(std::move(v));
      (*list)->values.clear();
      (*list)->keys.clear();
    } else if (InstanceRef* instance = std::get_if<InstanceRef>(&next);
               instance && *instance && instance->use_count() == 1) {
      for (auto& [name, v] : (*instance)->properties) pending.push_back(std::move(v));
      (*instance)->properties.clear();
    }
  }  // `next` goes with nothing left in it
}

}  // namespace

List::~List() {
  std::vector<Value> pending = std::move(values);
  for (Value& v : keys) pending.push_back(std::move(v));
  Release(pending);
}

Instance::~Instance() {
  std::vector<Value> pending;
  for (auto& [name, v] : properties) pending.push_back(std::move(v));
  Release(pending);
}

std::string IlkName(const Value& value) {
  struct Visitor {
    std::string operator()(const Void&) const { return "void"; }
    std::string operator()(int32_t) const { return "integer"; }
    std::string operator()(const std::string&) const { return "string"; }
    std::string operator()(const Symbol&) const { return "symbol"; }
    std::string operator()(const PointValue&) const { return "point"; }
    std::string operator()(const MemberValue&) const { return "member"; }
    std::string operator()(const SpriteValue&) const { return "sprite"; }
    std::string operator()(const ListRef& list) const {
      return list->property ? "propList" : "list";
    }
    std::string operator()(const InstanceRef&) const { return "instance"; }
  };
  return std::visit(Visitor{}, value);
}

bool Equal(const Value& a, const Value& b) {
  const bool aVoid = std::holds_alternative<Void>(a);
  const bool bVoid = std::holds_alternative<Void>(b);
  // VOID is settled first because it is the one kind that can equal a value of another: VOID = 0
  // holds, VOID = "" does not.
  if (aVoid || bVoid) {
    const Value& other = aVoid ? b : a;
    if (std::holds_alternative<Void>(other)) return true;
    const int32_t* number = std::get_if<int32_t>(&other);
    return number != nullptr && *number == 0;
  }
  // From here both sides hold the same kind, so the std::get calls on `b` cannot throw.
  if (a.index() != b.index()) return false;
  if (auto x = std::get_if<int32_t>(&a)) return *x == std::get<int32_t>(b);
  if (auto x = std::get_if<std::string>(&a)) return SameName(*x, std::get<std::string>(b));
  if (auto x = std::get_if<Symbol>(&a)) return SameName(x->name, std::get<Symbol>(b).name);
  if (auto x = std::get_if<PointValue>(&a)) {
    const PointValue& y = std::get<PointValue>(b);
    return x->h == y.h && x->v == y.v;
  }
  if (auto x = std::get_if<MemberValue>(&a)) {
    const MemberValue& y = std::get<MemberValue>(b);
    return x->ref.castLib == y.ref.castLib && x->ref.member == y.ref.member;
  }
  if (auto x = std::get_if<SpriteValue>(&a)) return x->channel == std::get<SpriteValue>(b).channel;
  // Compares pointers: two lists made apart are unequal even when both are [1, 2].
  if (auto x = std::get_if<ListRef>(&a)) return *x == std::get<ListRef>(b);
  return std::get<InstanceRef>(a) == std::get<InstanceRef>(b);
}

bool Truth(const Value& value) {
  if (std::holds_alternative<Void>(value)) return false;
  if (auto number = std::get_if<int32_t>(&value)) return *number != 0;
  Fail("a condition must be an integer, not #" + IlkName(value));
}

// VOID is not read as 0 here, unlike in Equal: it fails with "must be an integer, not #void".
int32_t IntegerOf(const Value& value, const char* what) {
  if (auto number = std::get_if<int32_t>(&value)) return *number;
  Fail(std::string(what) + " must be an integer, not #" + IlkName(value));
}

namespace {

// Lists may hold each other round in a circle, or one list many times over; past this depth, or
// once the text has grown this long, the rest is written as "...", so writing a value stays
// bounded in time and memory.
constexpr int kTextDepth = 32;
constexpr size_t kTextRoom = 1u << 20;

// `room` is shared by the whole recursion and lowered by each finished piece. A nested piece
// counts again in the list around it: for [[1, 2]] the inner list takes 1 and 1, then the outer
// takes 6 for `[1, 2]`, 8 in all. Only pieces of lists are counted, so a lone text is written
// whole whatever its length.
std::string TextIn(const Value& value, bool quoted, int depth, size_t& room) {
  if (std::holds_alternative<Void>(value)) return "<Void>";
  if (auto x = std::get_if<int32_t>(&value)) return std::to_string(*x);
  if (auto x = std::get_if<std::string>(&value)) return quoted ? "\"" + *x + "\"" : *x;
  if (auto x = std::get_if<Symbol>(&value)) return "#" + x->name;
  if (auto x = std::get_if<PointValue>(&value)) {
    return "point(" + std::to_string(x->h) + ", " + std::to_string(x->v) + ")";
  }
  if (auto x = std::get_if<MemberValue>(&value)) {
    return "(member " + std::to_string(x->ref.member) + " of castLib " +
           std::to_string(x->ref.castLib) + ")";
  }
  if (auto x = std::get_if<SpriteValue>(&value))
    return "(sprite " + std::to_string(x->channel) + ")";
  if (auto x = std::get_if<InstanceRef>(&value)) {
    return "<script instance of member " + std::to_string((*x)->member.member) + " of castLib " +
           std::to_string((*x)->member.castLib) + ">";
  }
  const List& list = *std::get<ListRef>(value);
  // A list holding itself is written through depths 0 to 32 and shows as [...] at depth 33.
  if (depth > kTextDepth || room == 0) return "[...]";
  // Keeps an empty property list apart from an empty linear one, which prints as [].
  if (list.property && list.values.empty()) return "[:]";
  std::string out = "[";
  for (size_t i = 0; i < list.values.size(); ++i) {
    if (i > 0) out += ", ";
    if (room == 0) return out + "...]";
    auto add = [&](std::string piece) {
      room = piece.size() >= room ? 0 : room - piece.size();
      out += piece;
    };
    if (list.property) add(TextIn(list.keys[i], true, depth + 1, room) + ": ");
    add(TextIn(list.values[i], true, depth + 1, room));
  }
  return out + "]";
}

}  // namespace

std::string Text(const Value& value) {
  size_t room = kTextRoom;
  return TextIn(value, false, 0, room);
}

}  // namespace hostsim::norvo
