// The binary conventions shared by the module and its host: the calling convention of every
// operation, result codes, 16-byte ids, the host's point and member records, and the three
// operations that open every operation table. Both sides include this; it has no code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// Every export, callback and operation uses the COM calling convention on 32-bit Windows.
#if defined(_WIN32) && !defined(_WIN64)
#define HOSTCALL __stdcall
#else
#define HOSTCALL
#endif

// 0 is success; failures have the high bit set.
using ResultCode = int32_t;
constexpr ResultCode kOk = 0;

constexpr ResultCode Code(uint32_t bits) { return static_cast<ResultCode>(bits); }

// A class or interface id in the Windows in-memory layout.
struct Guid {
  uint32_t data1;
  uint16_t data2;
  uint16_t data3;
  uint8_t data4[8];
};
static_assert(sizeof(Guid) == 16);

inline bool GuidEqual(const Guid& a, const Guid& b) { return std::memcmp(&a, &b, sizeof(Guid)) == 0; }

// The host's point: vertical first. Positions are (top, left), sizes (height, width).
struct HostPoint {
  int32_t v;
  int32_t h;
};
static_assert(sizeof(HostPoint) == 8);

// A member named by cast library number, then member number.
struct MemberRef {
  int32_t castLib;
  int32_t member;
};
static_assert(sizeof(MemberRef) == 8);

// A relocatable block of host memory; opaque to the module.
using HostHandle = void*;

// A host symbol; opaque to the module.
using HostSymbol = uint32_t;

// A host value; opaque to the module, made and dropped through ValueUtilities.
struct HostValue {
  uint32_t kind;
  uint32_t data;
};
static_assert(sizeof(HostValue) == 8);

// An argument the module does not read; one machine word, as the host passes it.
using UnreadArg = uintptr_t;

// An operation position the module never calls: kept so later positions stay where the host
// has them.
using UnusedSlot = void*;

// Positions 0, 1 and 2 of every operation table: interface lookup, add-reference, release.
// Add-reference and release answer the new reference count.
#define LM_OBJECT_OPS(Self)                                                        \
  ResultCode(HOSTCALL* Lookup)(Self * self, const Guid* iid, void** out);          \
  uint32_t(HOSTCALL* AddRef)(Self * self);                                         \
  uint32_t(HOSTCALL* Release)(Self * self)

// The interface id of a host or module interface type, given beside the type's declaration:
//   template <> struct IidOf<Movie> { static constexpr Guid value = kMovieId; };
// A type without one cannot be asked for; a query's id and its out location's type are one.
template <class T>
struct IidOf;

namespace host_query_detail {
// The one place a typed out location becomes the untyped one the operations take.
template <class T>
void** OutLocation(T** out) {
  return reinterpret_cast<void**>(out);
}
}  // namespace host_query_detail

// Asks `object` (position 0 of its table) for its interface T, written to *out with one reference
// for the caller. Answers the object's code; on failure *out is none.
template <class T, class Object>
ResultCode Lookup(Object* object, T** out) {
  return object->ops->Lookup(object, &IidOf<T>::value, host_query_detail::OutLocation(out));
}

// Pins an operation to its position in the table.
#define LM_SLOT(Ops, Name, pos) \
  static_assert(offsetof(Ops, Name) == (pos) * sizeof(void*), #Ops "::" #Name " moved")

// Any reference-counted object, seen only through its first three operations.
struct HostObject;
struct HostObjectOps {
  LM_OBJECT_OPS(HostObject);
};
struct HostObject {
  const HostObjectOps* ops;
};
LM_SLOT(HostObjectOps, Lookup, 0);
LM_SLOT(HostObjectOps, AddRef, 1);
LM_SLOT(HostObjectOps, Release, 2);
