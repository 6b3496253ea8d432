#include "hostsim/values/value_utilities.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <variant>

#include "hostsim/core/host_codes.h"

namespace hostsim {
namespace {

using Self = ValueUtilities;

ValueUtilitiesObject* Impl(Self* self) { return HostObjectBase::As<ValueUtilitiesObject>(self); }

ResultCode HOSTCALL SymbolFromTextOp(Self* self, const char* text, HostSymbol* out) {
  if (out != nullptr) *out = 0;
  HOSTSIM_GATE("ValueUtilities.SymbolFromText");
  return Impl(self)->SymbolFromText(text, out);
}
ResultCode HOSTCALL DropValueOp(Self* self, HostValue* value) {
  HOSTSIM_GATE("ValueUtilities.DropValue");
  return Impl(self)->DropValue(value);
}
ResultCode HOSTCALL IntFromValueOp(Self* self, const HostValue* value, int32_t* out) {
  if (out != nullptr) *out = 0;
  HOSTSIM_GATE("ValueUtilities.IntFromValue");
  return Impl(self)->IntFromValue(value, out);
}
ResultCode HOSTCALL TextFromValueOp(Self* self, const HostValue* value, char* buffer,
                                    int32_t limit) {
  if (buffer != nullptr && limit >= 0) buffer[0] = '\0';
  HOSTSIM_GATE("ValueUtilities.TextFromValue");
  return Impl(self)->TextFromValue(value, buffer, limit);
}
ResultCode HOSTCALL PointFromValueOp(Self* self, const HostValue* value, HostPoint* out) {
  if (out != nullptr) *out = HostPoint{0, 0};
  HOSTSIM_GATE("ValueUtilities.PointFromValue");
  return Impl(self)->PointFromValue(value, out);
}
ResultCode HOSTCALL ValueFromIntOp(Self* self, int32_t number, HostValue* out) {
  if (out != nullptr) *out = HostValue{};
  HOSTSIM_GATE("ValueUtilities.ValueFromInt");
  return Impl(self)->ValueFromInt(number, out);
}
ResultCode HOSTCALL ValueFromSymbolOp(Self* self, HostSymbol symbol, HostValue* out) {
  if (out != nullptr) *out = HostValue{};
  HOSTSIM_GATE("ValueUtilities.ValueFromSymbol");
  return Impl(self)->ValueFromSymbol(symbol, out);
}
ResultCode HOSTCALL ValueFromTextOp(Self* self, const char* text, HostValue* out) {
  if (out != nullptr) *out = HostValue{};
  HOSTSIM_GATE("ValueUtilities.ValueFromText");
  return Impl(self)->ValueFromText(text, out);
}
ResultCode HOSTCALL ValueFromPointOp(Self* self, const HostPoint* point, HostValue* out) {
  if (out != nullptr) *out = HostValue{};
  HOSTSIM_GATE("ValueUtilities.ValueFromPoint");
  return Impl(self)->ValueFromPoint(point, out);
}

constexpr ValueUtilitiesOps kOps = {
    HOSTSIM_OBJECT_OPS(ValueUtilities),
    nullptr, nullptr, nullptr, nullptr, nullptr,  // 3-7
    SymbolFromTextOp,                             // 8
    nullptr, nullptr, nullptr,                    // 9-11
    DropValueOp,                                  // 12
    IntFromValueOp,                               // 13
    nullptr, nullptr, nullptr,                    // 14-16
    TextFromValueOp,                              // 17
    nullptr, nullptr,                             // 18-19
    PointFromValueOp,                             // 20
    nullptr,                                      // 21
    ValueFromIntOp,                               // 22
    ValueFromSymbolOp,                            // 23
    nullptr,                                      // 24
    ValueFromTextOp,                              // 25
    nullptr,                                      // 26
    ValueFromPointOp,                             // 27
};

}  // namespace

ValueUtilitiesObject::ValueUtilitiesObject(Host& host)
    : HostObjectBase(&kOps, "ValueUtilities"), host_(host) {}

ResultCode ValueUtilitiesObject::SymbolFromText(const char* text, HostSymbol* out) {
  if (text == nullptr || out == nullptr) return kHostErrBadArgument;
  // Symbol 0 means "no symbol"; an empty name cannot name anything.
  if (text[0] == '\0') return kHostErrUnknownName;
  *out = host_.symbols().Intern(text);
  return kOk;
}

ResultCode ValueUtilitiesObject::DropValue(HostValue* value) {
  if (value == nullptr) return kHostErrBadArgument;
  // A void value (all zero, as failed calls leave their out values) holds nothing to give back.
  if (value->kind == 0 && value->data == 0) return kOk;
  if (!host_.values().Drop(*value)) {
    ++doubleDrops_;
    return kHostErrBadValue;
  }
  return kOk;
}

ResultCode ValueUtilitiesObject::IntFromValue(const HostValue* value, int32_t* out) {
  if (value == nullptr || out == nullptr) return kHostErrBadArgument;
  const Value* held = host_.values().Get(*value);
  if (held == nullptr) return kHostErrBadValue;
  const int32_t* number = std::get_if<int32_t>(held);
  if (number == nullptr) return kHostErrWrongKind;
  *out = *number;
  return kOk;
}

ResultCode ValueUtilitiesObject::TextFromValue(const HostValue* value, char* buffer,
                                               int32_t limit) {
  if (value == nullptr || buffer == nullptr || limit < 0) return kHostErrBadArgument;
  const Value* held = host_.values().Get(*value);
  if (held == nullptr) return kHostErrBadValue;
  const std::string text = ValueText(*held, host_.symbols());
  const size_t count = std::min(text.size(), static_cast<size_t>(limit));
  std::memcpy(buffer, text.data(), count);
  buffer[count] = '\0';
  return kOk;
}

ResultCode ValueUtilitiesObject::PointFromValue(const HostValue* value, HostPoint* out) {
  if (value == nullptr || out == nullptr) return kHostErrBadArgument;
  const Value* held = host_.values().Get(*value);
  if (held == nullptr) return kHostErrBadValue;
  const HostPoint* point = std::get_if<HostPoint>(held);
  if (point == nullptr) return kHostErrWrongKind;
  *out = *point;
  return kOk;
}

ResultCode ValueUtilitiesObject::ValueFromInt(int32_t number, HostValue* out) {
  if (out == nullptr) return kHostErrBadArgument;
  *out = host_.values().Make(number);
  return kOk;
}

ResultCode ValueUtilitiesObject::ValueFromSymbol(HostSymbol symbol, HostValue* out) {
  if (out == nullptr) return kHostErrBadArgument;
  if (symbol == 0 || host_.symbols().Name(symbol).empty()) return kHostErrUnknownName;
  *out = host_.values().Make(SymbolValue{symbol});
  return kOk;
}

ResultCode ValueUtilitiesObject::ValueFromText(const char* text, HostValue* out) {
  if (text == nullptr || out == nullptr) return kHostErrBadArgument;
  *out = host_.values().Make(std::string(text));
  return kOk;
}

ResultCode ValueUtilitiesObject::ValueFromPoint(const HostPoint* point, HostValue* out) {
  if (point == nullptr || out == nullptr) return kHostErrBadArgument;
  *out = host_.values().Make(*point);
  return kOk;
}

}  // namespace hostsim
