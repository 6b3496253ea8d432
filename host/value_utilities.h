// The host's value service: symbols, and values made from and read as integers, texts, symbols
// and points. Every value made or read is the caller's until DropValue.
#pragma once

#include "host/abi.h"

// {AC96CF89-0045-5879-0000-0040105023FB}
constexpr Guid kValueUtilitiesId = {0xAC96CF89, 0x0045, 0x5879,
                                    {0x00, 0x00, 0x00, 0x40, 0x10, 0x50, 0x23, 0xFB}};

struct ValueUtilities;
struct ValueUtilitiesOps {
  LM_OBJECT_OPS(ValueUtilities);
  UnusedSlot slot3, slot4, slot5, slot6, slot7;
  // Gives the symbol named by a NUL-terminated text. Symbols are not dropped.
  ResultCode(HOSTCALL* SymbolFromText)(ValueUtilities* self, const char* text, HostSymbol* out);
  UnusedSlot slot9, slot10, slot11;
  // Gives back a value; the value is void afterwards.
  ResultCode(HOSTCALL* DropValue)(ValueUtilities* self, HostValue* value);
  // The readers below read the caller's value, which stays the caller's, into the caller's *out.
  ResultCode(HOSTCALL* IntFromValue)(ValueUtilities* self, const HostValue* value, int32_t* out);
  UnusedSlot slot14, slot15, slot16;
  // Writes the value as text into `buffer`, at most `limit` characters and a NUL after them.
  ResultCode(HOSTCALL* TextFromValue)(ValueUtilities* self, const HostValue* value, char* buffer,
                                      int32_t limit);
  UnusedSlot slot18, slot19;
  ResultCode(HOSTCALL* PointFromValue)(ValueUtilities* self, const HostValue* value,
                                       HostPoint* out);
  UnusedSlot slot21;
  // The makers below give a new value in *out, the caller's to drop with DropValue; the text and
  // the point they are made from are read during the call and stay the caller's.
  ResultCode(HOSTCALL* ValueFromInt)(ValueUtilities* self, int32_t number, HostValue* out);
  ResultCode(HOSTCALL* ValueFromSymbol)(ValueUtilities* self, HostSymbol symbol, HostValue* out);
  UnusedSlot slot24;
  ResultCode(HOSTCALL* ValueFromText)(ValueUtilities* self, const char* text, HostValue* out);
  UnusedSlot slot26;
  ResultCode(HOSTCALL* ValueFromPoint)(ValueUtilities* self, const HostPoint* point,
                                       HostValue* out);
};
struct ValueUtilities {
  const ValueUtilitiesOps* ops;
};
LM_SLOT(ValueUtilitiesOps, SymbolFromText, 8);
LM_SLOT(ValueUtilitiesOps, DropValue, 12);
LM_SLOT(ValueUtilitiesOps, IntFromValue, 13);
LM_SLOT(ValueUtilitiesOps, TextFromValue, 17);
LM_SLOT(ValueUtilitiesOps, PointFromValue, 20);
LM_SLOT(ValueUtilitiesOps, ValueFromInt, 22);
LM_SLOT(ValueUtilitiesOps, ValueFromSymbol, 23);
LM_SLOT(ValueUtilitiesOps, ValueFromText, 25);
LM_SLOT(ValueUtilitiesOps, ValueFromPoint, 27);
template <>
struct IidOf<ValueUtilities> {
  static constexpr Guid value = kValueUtilitiesId;
};
