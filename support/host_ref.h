// Small helpers for host references inside the module: give back a reference held in a field,
// and a scoped holder that gives back the reference it adopted when it goes out of scope.
#pragma once

#include "host/abi.h"

// Releases the reference held in `field`, if any, and empties the field.
template <class T>
void ReleaseField(T*& field) {
  if (field != nullptr) {
    T* held = field;
    field = nullptr;
    held->ops->Release(held);
  }
}

// Holds one reference, adopted from an out location, and releases it at scope end.
template <class T>
class HostRef {
 public:
  HostRef() = default;
  explicit HostRef(T* adopted) : object_(adopted) {}
  HostRef(const HostRef&) = delete;
  HostRef& operator=(const HostRef&) = delete;
  ~HostRef() { Reset(); }

  // The out location for a call that gives a reference; the holder must be empty.
  T** Out() {
    Reset();
    return &object_;
  }
  void Reset() { ReleaseField(object_); }
  T* get() const { return object_; }
  T* operator->() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }

 private:
  T* object_ = nullptr;
};
