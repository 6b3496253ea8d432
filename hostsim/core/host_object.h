// The base of every object the stand-in host hands to the module. The module sees a two-word head
// (operation table, owner); the host keeps the C++ object. References the module holds are
// counted per object and in the ledger; while the module holds any, the object keeps itself
// alive, so an object the host no longer needs lives exactly as long as the module's references.
//
// Conventions for operations: each is a member function of the object's class, named as its slot,
// bound into the table with operation_table.h. It first empties its out locations, then passes
// the fault gate (Faults::CallGate with "Interface.Operation"), then does its work. Add-reference
// and release are not gated; interface lookup is, as "<kind>.Lookup". The class behind host
// interface X is named XObject.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/abi.h"
#include "host/result_codes.h"
#include "hostsim/core/faults.h"

namespace hostsim {

class HostObjectBase : public std::enable_shared_from_this<HostObjectBase> {
 public:
  HostObjectBase(const void* operations, std::string kind);
  virtual ~HostObjectBase();
  HostObjectBase(const HostObjectBase&) = delete;
  HostObjectBase& operator=(const HostObjectBase&) = delete;

  // The pointer the module calls through, with one new reference for the module.
  template <class Abi = HostObject>
  Abi* Handout() {
    AddRef();
    return reinterpret_cast<Abi*>(&head_);
  }
  // The pointer without a new reference (for objects the module must not release).
  template <class Abi = HostObject>
  Abi* Borrow() {
    return reinterpret_cast<Abi*>(&head_);
  }

  uint32_t AddRef();
  uint32_t Release();
  int32_t references() const { return references_; }
  const std::string& kind() const { return kind_; }

  // Answers the object's other interfaces. The default knows none.
  virtual ResultCode Lookup(const Guid& iid, void** out);

  static HostObjectBase* FromAbi(const void* abi);
  template <class Object>
  static Object* As(const void* abi) {
    return static_cast<Object*>(FromAbi(abi));
  }

 protected:
  // For Lookup overrides: the object's own interface `own` with a new reference; ErrNoSuchInterface
  // for any other id.
  ResultCode LookupOwn(const Guid& own, const Guid& iid, void** out);

 private:
  struct Head {
    const void* operations;
    HostObjectBase* self;
  };
  Head head_;
  int32_t references_ = 0;
  std::string kind_;
  std::shared_ptr<HostObjectBase> keepAlive_;
};

template <class T, class... Args>
std::shared_ptr<T> MakeObject(Args&&... args) {
  return std::make_shared<T>(std::forward<Args>(args)...);
}

// Returns from the operation with the injected code, if the gate answers one.
#define HOSTSIM_GATE(name)                                              \
  do {                                                                  \
    if (ResultCode injected_ = ::hostsim::Faults::CallGate(name)) {     \
      return injected_;                                                 \
    }                                                                   \
  } while (0)

}  // namespace hostsim
