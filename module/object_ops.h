// Positions 0 to 2 of a module operation table, typed for the table's own interface, and the
// builder that binds a table's slots by name and checks that none is left empty.
#pragma once

#include <cstddef>
#include <type_traits>

#include "module/interface_object.h"

template <class Self>
ResultCode HOSTCALL LookupOp(Self* self, const Guid* iid, void** out) {
  return OwnerLookup(ObjectOf(self)->owner, iid, out);
}
template <class Self>
uint32_t HOSTCALL AddRefOp(Self* self) {
  InterfaceObject<Self>* object = ObjectOf(self);
  return ObjectAddRef(object->owner, object->refCount);
}
template <class Self>
uint32_t HOSTCALL ReleaseOp(Self* self) {
  InterfaceObject<Self>* object = ObjectOf(self);
  return ObjectRelease(object, object->owner, object->refCount);
}

namespace object_ops_detail {

// Stands for any one slot when counting a table's slots; never called.
struct AnySlot {
  template <class Slot>
  constexpr operator Slot() const noexcept {
    return Slot{};
  }
};

// The number of slots of an operation table: the most initialisers it takes.
template <class Ops, class... Slots>
constexpr size_t SlotCount() {
  if constexpr (requires { Ops{Slots{}..., AnySlot{}}; }) {
    return SlotCount<Ops, Slots..., AnySlot>();
  } else {
    return sizeof...(Slots);
  }
}

// The address of slot `index` of `ops`. Written out for the table sizes the module has; another
// size fails to build until it is added here.
template <class Ops>
constexpr const void* SlotAddress(const Ops& ops, size_t index) {
  constexpr size_t kSlots = SlotCount<Ops>();
  static_assert(kSlots * sizeof(void*) == sizeof(Ops), "a table holds slots and nothing else");
  if constexpr (kSlots == 4) {
    const auto& [s0, s1, s2, s3] = ops;
    const void* const at[] = {&s0, &s1, &s2, &s3};
    return at[index];
  } else if constexpr (kSlots == 9) {
    const auto& [s0, s1, s2, s3, s4, s5, s6, s7, s8] = ops;
    const void* const at[] = {&s0, &s1, &s2, &s3, &s4, &s5, &s6, &s7, &s8};
    return at[index];
  } else if constexpr (kSlots == 29) {
    const auto& [s0, s1, s2, s3, s4, s5, s6, s7, s8, s9, s10, s11, s12, s13, s14, s15, s16, s17,
                 s18, s19, s20, s21, s22, s23, s24, s25, s26, s27, s28] = ops;
    const void* const at[] = {&s0,  &s1,  &s2,  &s3,  &s4,  &s5,  &s6,  &s7,  &s8,  &s9,
                              &s10, &s11, &s12, &s13, &s14, &s15, &s16, &s17, &s18, &s19,
                              &s20, &s21, &s22, &s23, &s24, &s25, &s26, &s27, &s28};
    return at[index];
  } else {
    static_assert(kSlots == 4 || kSlots == 9 || kSlots == 29, "a table size not written out");
    return nullptr;
  }
}

}  // namespace object_ops_detail

// A module operation table built slot by slot, each slot named by its member, and the record of
// which were bound, so that a table with a slot left empty (or bound twice) fails its check:
//
//   constexpr auto kTable = ModuleTable<RegisterInterfaceOps>()
//                               .BindObjectOps<RegisterInterface>()
//                               .Bind(&RegisterInterfaceOps::WriteRegistryEntries, Write);
//   static_assert(kTable.Complete());
//
// The slot's own type is the function's: a function of another type does not build.
template <class Ops>
class ModuleTable {
 public:
  static constexpr size_t kSlots = object_ops_detail::SlotCount<Ops>();

  template <class Slot>
  constexpr ModuleTable& Bind(Slot Ops::*slot, std::type_identity_t<Slot> function) {
    ops_.*slot = function;
    const void* bound = &(ops_.*slot);
    for (size_t i = 0; i < kSlots; ++i) {
      if (object_ops_detail::SlotAddress(ops_, i) == bound) ++bindings_[i];
    }
    return *this;
  }

  // Positions 0 to 2, the same in every table of the module.
  template <class Self>
  constexpr ModuleTable& BindObjectOps() {
    return Bind(&Ops::Lookup, LookupOp<Self>)
        .Bind(&Ops::AddRef, AddRefOp<Self>)
        .Bind(&Ops::Release, ReleaseOp<Self>);
  }

  // True when every slot is bound exactly once.
  constexpr bool Complete() const {
    for (int count : bindings_) {
      if (count != 1) return false;
    }
    return true;
  }

  constexpr const Ops& ops() const { return ops_; }

 private:
  Ops ops_{};
  int bindings_[kSlots]{};
};
