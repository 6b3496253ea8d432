// Positions 0 to 2 of a module operation table, typed for the table's own interface.
#pragma once

#include "module/interface_object.h"

template <class Self>
ResultCode HOSTCALL LookupOp(Self* self, const Guid* iid, void** out) {
  return InterfaceLookup(self, iid, out);
}
template <class Self>
uint32_t HOSTCALL AddRefOp(Self* self) {
  return InterfaceAddRef(self);
}
template <class Self>
uint32_t HOSTCALL ReleaseOp(Self* self) {
  return InterfaceRelease(self);
}

#define LM_MODULE_OBJECT_OPS(Self) LookupOp<Self>, AddRefOp<Self>, ReleaseOp<Self>
