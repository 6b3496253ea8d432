// A small in-test stand-in for the host's value service, one cast library and its members, for
// the module's own unit tests. It records every member property write in order, keeps each
// member's current properties, counts the member references handed out and not given back, and
// counts values made and not dropped. Faults: a member number the cast refuses to give, and
// members whose properties cannot be read.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "host/movie.h"
#include "host/value_utilities.h"

namespace fake {

// Stands in for the host by filling its callback tables with static functions, which cast the
// interface pointer back to its wrapper to reach the Host that owns the state. Texts, symbols and
// points become entries in a table of live values under a fresh id; the module gets a handle with
// that id and has to give it back through DropValue. A property write copies the live value into
// the member, so the handle can be dropped straight afterwards. Tests add members and set faults
// first, run the module's code, then read the writes, the reference total, the live values and the
// bad drops.
enum class Kind { kVoid, kInt, kSymbol, kText, kPoint };

// A value as the fake host keeps it; symbols and texts both carry their text.
struct Value {
  Kind kind = Kind::kVoid;
  int32_t number = 0;
  std::string text;
  HostPoint point{0, 0};
};

struct PropWrite {
  std::string name;
  Value value;
};

struct Member {
  int32_t number = 0;
  std::string type;
  std::vector<PropWrite> writes;          // every SetMemberProp, in call order
  std::map<std::string, Value> props;     // current values
  int32_t references = 0;                 // handed out by GetMember and not released
};

class Host;

// One handed-out reference. Each successful GetMember makes a new object, so two pointers to the
// same member can differ while both change the one count in its Member.
struct MemberObject {
  CastMember iface;
  Host* host;
  // The member is found again by number on each call, so the object holds no pointer into the
  // cast.
  int32_t number;
};

struct ValuesObject {
  ValueUtilities iface;
  Host* host;
};

struct CastObject {
  CastLibrary iface;
  Host* host;
};

class Host {
 public:
  Host() {
    values_.iface.ops = &kValueOps;
    values_.host = this;
    cast_.iface.ops = &kCastOps;
    cast_.host = this;
  }
  // The wrappers point back at this Host; a copy would carry those pointers along, and calls
  // through it would change the first Host's state.
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  ValueUtilities* values() { return &values_.iface; }
  CastLibrary* castLib() { return &cast_.iface; }

  // Puts a member into the cast without going through CreateMember.
  Member& AddMember(int32_t number, const std::string& type) {
    // For a number already in the cast only the type changes; its writes, properties and
    // references stay. The map does not move its entries, so the returned reference outlives later
    // additions.
    Member& m = members_[number];
    m.number = number;
    m.type = type;
    return m;
  }
  Member* FindMember(int32_t number) {
    auto found = members_.find(number);
    return found == members_.end() ? nullptr : &found->second;
  }
  const std::map<int32_t, Member>& members() const { return members_; }

  // A reference of the caller's own on a member, as the import run holds one while recording.
  CastMember* TakeMember(int32_t number) {
    // Stays null when the number is missing or refused. A success is counted like the module's own
    // references, so the caller has to release it before checking for zero.
    CastMember* out = nullptr;
    GetMember(&cast_.iface, number, &out);
    return out;
  }

  int32_t OutstandingReferences() const {
    int32_t total = 0;
    for (const auto& entry : members_) total += entry.second.references;
    return total;
  }
  // Values made by GetMemberProp count here too, not just those built from text, symbols or
  // points.
  size_t LiveValues() const { return live_.size(); }
  int32_t BadDrops() const { return badDrops_; }

  std::set<int32_t> refuseMember;   // GetMember gives none for these numbers
  bool failGetMemberProp = false;   // GetMemberProp answers an error and no value

 private:
  static constexpr ResultCode kFailed = Code(0x80049999u);

  // The first value is {1, 1}, the next {1, 2}. A dropped id is not handed out again at once, so a
  // stale handle does not reach a newer value.
  HostValue Make(Value v) {
    uint32_t id = nextValue_++;
    live_[id] = std::move(v);
    return HostValue{1, id};
  }
  // Gives null for a null pointer, a void value or an id already dropped. The pointer leads into
  // live_ and ends with that entry.
  const Value* Read(const HostValue* value) const {
    if (value == nullptr || value->kind != 1) return nullptr;
    auto found = live_.find(value->data);
    return found == live_.end() ? nullptr : &found->second;
  }
  // A symbol is the text's position plus one: "a" gives 1, "b" gives 2, and "a" again gives 1.
  // Zero therefore stands for no text.
  HostSymbol Intern(const std::string& text) {
    for (size_t i = 0; i < symbols_.size(); ++i) {
      if (symbols_[i] == text) return static_cast<HostSymbol>(i + 1);
    }
    symbols_.push_back(text);
    return static_cast<HostSymbol>(symbols_.size());
  }
  std::string SymbolText(HostSymbol symbol) const {
    if (symbol == 0 || symbol > symbols_.size()) return "<bad symbol>";
    return symbols_[symbol - 1];
  }

  // These casts hold only while iface is the first field of its wrapper, so that both share one
  // address.
  static Host* Of(ValueUtilities* self) { return reinterpret_cast<ValuesObject*>(self)->host; }
  static Host* Of(CastLibrary* self) { return reinterpret_cast<CastObject*>(self)->host; }
  static MemberObject* Of(CastMember* self) { return reinterpret_cast<MemberObject*>(self); }

  static ResultCode HOSTCALL NoLookup(ValueUtilities*, const Guid*, void** out) {
    *out = nullptr;
    return kFailed;
  }
  // The service is a field of Host with nothing to free, so its references are not counted.
  static uint32_t HOSTCALL Fixed(ValueUtilities*) { return 1; }
  static ResultCode HOSTCALL SymbolFromText(ValueUtilities* self, const char* text,
                                            HostSymbol* out) {
    *out = Of(self)->Intern(text);
    return kOk;
  }
  static ResultCode HOSTCALL DropValue(ValueUtilities* self, HostValue* value) {
    Host* host = Of(self);
    if (value->kind == 0) return kOk;  // void: nothing was made
    // An unknown id counts as a bad drop. The handle is then made void, so dropping the same
    // variable twice is harmless, while dropping a copy of it the second time is counted.
    if (host->live_.erase(value->data) == 0) ++host->badDrops_;
    *value = HostValue{};
    return kOk;
  }
  static ResultCode HOSTCALL PointFromValue(ValueUtilities* self, const HostValue* value,
                                            HostPoint* out) {
    const Value* v = Of(self)->Read(value);
    // A symbol or text does not convert to a point; on failure the output is left as it was.
    if (v == nullptr || v->kind != Kind::kPoint) return kFailed;
    *out = v->point;
    return kOk;
  }
  static ResultCode HOSTCALL ValueFromSymbol(ValueUtilities* self, HostSymbol symbol,
                                             HostValue* out) {
    Value v;
    v.kind = Kind::kSymbol;
    // Keeps the text rather than the number, so tests compare names. An unknown symbol still
    // succeeds, with the text "<bad symbol>".
    v.text = Of(self)->SymbolText(symbol);
    *out = Of(self)->Make(v);
    return kOk;
  }
  static ResultCode HOSTCALL ValueFromText(ValueUtilities* self, const char* text,
                                           HostValue* out) {
    Value v;
    v.kind = Kind::kText;
    v.text = text;
    *out = Of(self)->Make(v);
    return kOk;
  }
  static ResultCode HOSTCALL ValueFromPoint(ValueUtilities* self, const HostPoint* point,
                                            HostValue* out) {
    Value v;
    v.kind = Kind::kPoint;
    v.point = *point;
    *out = Of(self)->Make(v);
    return kOk;
  }

  static ResultCode HOSTCALL CastLookup(CastLibrary*, const Guid*, void** out) {
    *out = nullptr;
    return kFailed;
  }
  static uint32_t HOSTCALL CastFixed(CastLibrary*) { return 1; }
  static ResultCode HOSTCALL GetMember(CastLibrary* self, int32_t number, CastMember** out) {
    Host* host = Of(self);
    *out = nullptr;
    Member* m = host->FindMember(number);
    // Fails before the count is raised, so a refused member leaves no reference to give back.
    if (m == nullptr || host->refuseMember.count(number) != 0) return kFailed;
    // Allocated on its own because the caller keeps the address while objects_ grows and moves its
    // elements.
    auto object = std::make_unique<MemberObject>();
    object->iface.ops = &kMemberOps;
    object->host = host;
    object->number = number;
    *out = &object->iface;
    host->objects_.push_back(std::move(object));
    m->references += 1;
    return kOk;
  }
  static ResultCode HOSTCALL CreateMember(CastLibrary* self, int32_t number, HostSymbol type) {
    Host* host = Of(self);
    // The symbol must come from SymbolFromText of this same Host, or the type becomes "<bad
    // symbol>".
    host->AddMember(number, host->SymbolText(type));
    return kOk;
  }

  static ResultCode HOSTCALL MemberLookup(CastMember*, const Guid*, void** out) {
    *out = nullptr;
    return kFailed;
  }
  static uint32_t HOSTCALL MemberAddRef(CastMember* self) {
    MemberObject* object = Of(self);
    // The lookup succeeds because GetMember checked the number and members are not removed from
    // the cast.
    return static_cast<uint32_t>(++object->host->FindMember(object->number)->references);
  }
  static uint32_t HOSTCALL MemberRelease(CastMember* self) {
    MemberObject* object = Of(self);
    // Only the count falls. The object lives until the Host goes, so a release too many shows as a
    // negative count.
    return static_cast<uint32_t>(--object->host->FindMember(object->number)->references);
  }
  static ResultCode HOSTCALL GetMemberProp(CastMember* self, HostSymbol name, HostValue* out) {
    MemberObject* object = Of(self);
    Host* host = object->host;
    *out = HostValue{};
    // The output was made void first, so a caller that drops it after a failure does no bad drop.
    if (host->failGetMemberProp) return kFailed;
    Member* m = host->FindMember(object->number);
    auto found = m->props.find(host->SymbolText(name));
    // A property not yet written is a failure, not a void value.
    if (found == m->props.end()) return kFailed;
    *out = host->Make(found->second);
    return kOk;
  }
  static ResultCode HOSTCALL SetMemberProp(CastMember* self, HostSymbol name,
                                           const HostValue* value) {
    MemberObject* object = Of(self);
    Host* host = object->host;
    const Value* v = host->Read(value);
    // A void or already dropped value is refused and leaves no trace in the writes.
    if (v == nullptr) return kFailed;
    Member* m = host->FindMember(object->number);
    std::string key = host->SymbolText(name);
    // Writing one name twice gives two entries here but one in props, holding the later value.
    m->writes.push_back(PropWrite{key, *v});
    m->props[key] = *v;
    return kOk;
  }

  // The empty braces leave null whatever entry is not set below; setting entries by name keeps the
  // table independent of their order.
  static inline const ValueUtilitiesOps kValueOps = [] {
    ValueUtilitiesOps ops{};
    ops.Lookup = &NoLookup;
    ops.AddRef = &Fixed;
    ops.Release = &Fixed;
    ops.SymbolFromText = &SymbolFromText;
    ops.DropValue = &DropValue;
    ops.PointFromValue = &PointFromValue;
    ops.ValueFromSymbol = &ValueFromSymbol;
    ops.ValueFromText = &ValueFromText;
    ops.ValueFromPoint = &ValueFromPoint;
    return ops;
  }();
  static inline const CastLibraryOps kCastOps = [] {
    CastLibraryOps ops{};
    ops.Lookup = &CastLookup;
    ops.AddRef = &CastFixed;
    ops.Release = &CastFixed;
    ops.GetMember = &GetMember;
    ops.CreateMember = &CreateMember;
    return ops;
  }();
  static inline const CastMemberOps kMemberOps = [] {
    CastMemberOps ops{};
    ops.Lookup = &MemberLookup;
    ops.AddRef = &MemberAddRef;
    ops.Release = &MemberRelease;
    ops.GetMemberProp = &GetMemberProp;
    ops.SetMemberProp = &SetMemberProp;
    return ops;
  }();

  ValuesObject values_{};
  CastObject cast_{};
  std::map<int32_t, Member> members_;
  std::vector<std::unique_ptr<MemberObject>> objects_;
  std::vector<std::string> symbols_;
  std::map<uint32_t, Value> live_;
  uint32_t nextValue_ = 1;
  int32_t badDrops_ = 0;
};

}  // namespace fake
