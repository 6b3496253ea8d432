// How every host object of the stand-in gets its operation table. The table is the ABI struct of
// host/ (MovieOps, FileAccessorOps, ...); OperationTable fills positions 0 to 2, and Bind points
// one further slot at a member function of the C++ class behind the interface:
//
//   constexpr MovieOps kMovieOps = [] {
//     MovieOps ops = OperationTable<MovieOps>();
//     Bind<&MovieObject::GetMovieProp>(ops.GetMovieProp);
//     return ops;
//   }();
//
// The slot's own type gives the thunk its calling convention, its ABI self type and its
// arguments; a member whose parameters differ from the slot's does not build, and neither does a
// slot that is not a HOSTCALL operation. Slots nobody binds stay empty.
//
// The member does the operation's whole work in the order of host_object.h: empty its out
// locations, pass the fault gate under "Interface.Operation", then act. The thunk adds nothing,
// so the call trace and the fault tests see exactly what the member does.
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>

#include "host/abi.h"
#include "hostsim/core/faults.h"
#include "hostsim/core/host_codes.h"
#include "hostsim/core/host_object.h"

namespace hostsim {
namespace operation_table_detail {

// The class a member function belongs to.
template <class Member>
struct ClassOf;
template <class Object, class... Args>
struct ClassOf<ResultCode (Object::*)(Args...)> {
  using type = Object;
};
template <class Object, class... Args>
struct ClassOf<ResultCode (Object::*)(Args...) const> {
  using type = Object;
};

// Left undefined for anything but a HOSTCALL operation taking its object first.
template <auto Operation, class Slot>
struct OperationThunk;
template <auto Operation, class Abi, class... Args>
struct OperationThunk<Operation, ResultCode(HOSTCALL*)(Abi*, Args...)> {
  using Object = typename ClassOf<decltype(Operation)>::type;
  static_assert(std::is_same_v<decltype(Operation), ResultCode (Object::*)(Args...)> ||
                    std::is_same_v<decltype(Operation), ResultCode (Object::*)(Args...) const>,
                "the member's parameters must be the slot's, type for type");

  static ResultCode HOSTCALL Call(Abi* self, Args... args) {
    return (HostObjectBase::As<Object>(self)->*Operation)(args...);
  }
};

// The ABI self type of a table, read from its add-reference slot.
template <class Slot>
struct SelfOf;
template <class Abi>
struct SelfOf<uint32_t(HOSTCALL*)(Abi*)> {
  using type = Abi;
};

template <class Abi>
struct ObjectThunks {
  // Gated as "<kind>.Lookup"; add-reference and release are not gated.
  static ResultCode HOSTCALL Lookup(Abi* self, const Guid* iid, void** out) {
    if (out != nullptr) *out = nullptr;
    HostObjectBase* object = HostObjectBase::FromAbi(self);
    const std::string name = object->kind() + ".Lookup";
    if (ResultCode injected = Faults::CallGate(name.c_str())) return injected;
    if (iid == nullptr || out == nullptr) return kHostErrBadArgument;
    return object->Lookup(*iid, out);
  }
  static uint32_t HOSTCALL AddRef(Abi* self) { return HostObjectBase::FromAbi(self)->AddRef(); }
  // Traced among the calls (Faults::Events), so tests can check the order of releases.
  static uint32_t HOSTCALL Release(Abi* self) {
    HostObjectBase* object = HostObjectBase::FromAbi(self);
    Faults::NoteRelease(object->kind());
    return object->Release();
  }
};

}  // namespace operation_table_detail

// Points `slot` at `Operation`, a member function of the object's class.
template <auto Operation, class Slot>
constexpr void Bind(Slot& slot) {
  slot = &operation_table_detail::OperationThunk<Operation, Slot>::Call;
}

// Positions 0 to 2 of every host table: interface lookup (HostObjectBase::Lookup), add-reference
// and release; every other slot empty.
template <class Ops>
constexpr Ops OperationTable() {
  using Abi = typename operation_table_detail::SelfOf<decltype(Ops::AddRef)>::type;
  using Thunks = operation_table_detail::ObjectThunks<Abi>;
  Ops ops{};
  ops.AddRef = &Thunks::AddRef;
  ops.Release = &Thunks::Release;
  if constexpr (requires(Ops table) { table.Lookup; }) ops.Lookup = &Thunks::Lookup;
  return ops;
}

}  // namespace hostsim
