/*
 * Answers a module's calls on symbols and values through a table of operations bound to the
 * methods below. A method with an out parameter clears it first, then passes the gate, checks its
 * arguments and only then turns to the host's symbol table or value store. The ValueFrom methods
 * put a new value in the store, the FromValue methods look one up and copy its content out, and
 * DropValue gives it back.
 */
#include "hostsim/values/value_utilities.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <variant>

#include "hostsim/core/host_codes.h"
#include "hostsim/core/operation_table.h"

namespace hostsim {
namespace {

// Built at compile time and shared by all objects of the class; a new operation needs its own Bind
// line here.
constexpr ValueUtilitiesOps kValueUtilitiesOps = [] {
  ValueUtilitiesOps ops = OperationTable<ValueUtilitiesOps>();
  Bind<&ValueUtilitiesObject::SymbolFromText>(ops.SymbolFromText);
  Bind<&ValueUtilitiesObject::DropValue>(ops.DropValue);
  Bind<&ValueUtilitiesObject::IntFromValue>(ops.IntFromValue);
  Bind<&ValueUtilitiesObject::TextFromValue>(ops.TextFromValue);
  Bind<&ValueUtilitiesObject::PointFromValue>(ops.PointFromValue);
  Bind<&ValueUtilitiesObject::ValueFromInt>(ops.ValueFromInt);
  Bind<&ValueUtilitiesObject::ValueFromSymbol>(ops.ValueFromSymbol);
  Bind<&ValueUtilitiesObject::ValueFromText>(ops.ValueFromText);
  Bind<&ValueUtilitiesObject::ValueFromPoint>(ops.ValueFromPoint);
  return ops;
}();

}  // namespace

// The host is kept by reference, so it must outlive this object.
ValueUtilitiesObject::ValueUtilitiesObject(Host& host)
    : HostObjectBase(&kValueUtilitiesOps, "ValueUtilities"), host_(host) {}

ResultCode ValueUtilitiesObject::SymbolFromText(const char* text, HostSymbol* out) {
  // Clearing ahead of the gate and the checks means a failed call leaves 0, which is no symbol.
  if (out != nullptr) *out = 0;
  HOSTSIM_GATE("ValueUtilities.SymbolFromText");
  if (text == nullptr || out == nullptr) return kHostErrBadArgument;
  // Symbol 0 means "no symbol"; an empty name cannot name anything.
  if (text[0] == '\0') return kHostErrUnknownName;
  *out = host_.symbols().Intern(text);
  return kOk;
}

ResultCode ValueUtilitiesObject::DropValue(HostValue* value) {
  HOSTSIM_GATE("ValueUtilities.DropValue");
  if (value == nullptr) return kHostErrBadArgument;
  // A void value (all zero, as failed calls leave their out values) holds nothing to give back.
  if (value->kind == 0 && value->data == 0) return kOk;
  // Each refusal by the store is counted; a void value has already returned above and never
  // counts.
  if (!host_.values().Drop(*value)) {
    ++doubleDrops_;
    return kHostErrBadValue;
  }
  return kOk;
}

ResultCode ValueUtilitiesObject::IntFromValue(const HostValue* value, int32_t* out) {
  if (out != nullptr) *out = 0;
  HOSTSIM_GATE("ValueUtilities.IntFromValue");
  if (value == nullptr || out == nullptr) return kHostErrBadArgument;
  const Value* held = host_.values().Get(*value);
  if (held == nullptr) return kHostErrBadValue;
  // The kind must match exactly, with no conversion: a text "12" answers kHostErrWrongKind, not
  // 12.
  const int32_t* number = std::get_if<int32_t>(held);
  if (number == nullptr) return kHostErrWrongKind;
  *out = *number;
  return kOk;
}

ResultCode ValueUtilitiesObject::TextFromValue(const HostValue* value, char* buffer,
                                               int32_t limit) {
  // `limit` leaves out the NUL, so the buffer needs limit + 1 bytes; even a limit of 0 writes one.
  if (buffer != nullptr && limit >= 0) buffer[0] = '\0';
  HOSTSIM_GATE("ValueUtilities.TextFromValue");
  if (value == nullptr || buffer == nullptr || limit < 0) return kHostErrBadArgument;
  const Value* held = host_.values().Get(*value);
  if (held == nullptr) return kHostErrBadValue;
  const std::string text = ValueText(*held, host_.symbols());
  // Longer text is cut without an error: "hello" with limit 3 gives "hel", the NUL at buffer[3]
  // and kOk. The cut counts bytes, so it can split a UTF-8 sequence.
  const size_t count = std::min(text.size(), static_cast<size_t>(limit));
  std::memcpy(buffer, text.data(), count);
  buffer[count] = '\0';
  return kOk;
}

ResultCode ValueUtilitiesObject::PointFromValue(const HostValue* value, HostPoint* out) {
  // A failed read leaves (0, 0), which is also a valid point, so only the result code tells them
  // apart.
  if (out != nullptr) *out = HostPoint{0, 0};
  HOSTSIM_GATE("ValueUtilities.PointFromValue");
  if (value == nullptr || out == nullptr) return kHostErrBadArgument;
  const Value* held = host_.values().Get(*value);
  if (held == nullptr) return kHostErrBadValue;
  const HostPoint* point = std::get_if<HostPoint>(held);
  if (point == nullptr) return kHostErrWrongKind;
  *out = *point;
  return kOk;
}

ResultCode ValueUtilitiesObject::ValueFromInt(int32_t number, HostValue* out) {
  // A value still held in `out` is overwritten, not dropped; the caller must drop it first.
  if (out != nullptr) *out = HostValue{};
  HOSTSIM_GATE("ValueUtilities.ValueFromInt");
  if (out == nullptr) return kHostErrBadArgument;
  *out = host_.values().Make(number);
  return kOk;
}

ResultCode ValueUtilitiesObject::ValueFromSymbol(HostSymbol symbol, HostValue* out) {
  if (out != nullptr) *out = HostValue{};
  HOSTSIM_GATE("ValueUtilities.ValueFromSymbol");
  if (out == nullptr) return kHostErrBadArgument;
  // A symbol the table has no name for is refused, so no value is made from a made-up number.
  if (symbol == 0 || host_.symbols().Name(symbol).empty()) return kHostErrUnknownName;
  *out = host_.values().Make(SymbolValue{symbol});
  return kOk;
}

ResultCode ValueUtilitiesObject::ValueFromText(const char* text, HostValue* out) {
  if (out != nullptr) *out = HostValue{};
  HOSTSIM_GATE("ValueUtilities.ValueFromText");
  // Empty text is accepted here, unlike in SymbolFromText.
  if (text == nullptr || out == nullptr) return kHostErrBadArgument;
  *out = host_.values().Make(std::string(text));
  return kOk;
}

ResultCode ValueUtilitiesObject::ValueFromPoint(const HostPoint* point, HostValue* out) {
  if (out != nullptr) *out = HostValue{};
  HOSTSIM_GATE("ValueUtilities.ValueFromPoint");
  // A null point still leaves `out` void, which DropValue takes as nothing to give back.
  if (point == nullptr || out == nullptr) return kHostErrBadArgument;
  *out = host_.values().Make(*point);
  return kOk;
}

}  // namespace hostsim
