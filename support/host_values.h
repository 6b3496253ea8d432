// Owners for what the module makes or takes of the host besides references: host values, which
// are dropped once used, and relocatable host handles, which are unlocked before they are freed
// unless the host has taken them. The import run, layout, score writing and the behaviour members
// all set properties the same way: make the value, hand it to the setter, drop it.
#pragma once

#include "host/handle_allocator.h"
#include "host/movie.h"
#include "host/value_utilities.h"

// The symbol named by `text`; symbols are not dropped. None (0) when the host gives none.
inline HostSymbol Symbol(ValueUtilities* values, const char* text) {
  HostSymbol symbol = 0;
  values->ops->SymbolFromText(values, text, &symbol);
  return symbol;
}

// One host value, dropped at scope end whatever the call that made or read it answered: a call
// that fails leaves the value empty, and dropping an empty value gives back nothing.
class ScopedValue {
 public:
  explicit ScopedValue(ValueUtilities* values) : values_(values) {}
  ScopedValue(const ScopedValue&) = delete;
  ScopedValue& operator=(const ScopedValue&) = delete;
  ~ScopedValue() { values_->ops->DropValue(values_, &value_); }

  // The out location for a call that makes or reads a value.
  HostValue* Out() { return &value_; }
  const HostValue* get() const { return &value_; }

 private:
  ValueUtilities* values_;
  HostValue value_{};
};

// The property setters of the host objects the module writes.
inline ResultCode StoreProp(CastMember* member, HostSymbol name, const HostValue* value) {
  return member->ops->SetMemberProp(member, name, value);
}
inline ResultCode StoreProp(ScoreSprite* sprite, HostSymbol name, const HostValue* value) {
  return sprite->ops->SetSpriteProp(sprite, name, value);
}
inline ResultCode StoreProp(Movie* movie, HostSymbol name, const HostValue* value) {
  return movie->ops->SetMovieProp(movie, name, value);
}

// Sets property `name` of `object` to the value `make` makes into its out location, when it makes
// one, and drops the value. Answers the code of the make or of the setter.
template <class Object, class Make>
ResultCode SetHostProp(ValueUtilities* values, Object* object, HostSymbol name, Make make) {
  ScopedValue value(values);
  const ResultCode made = make(value.Out());
  if (made != kOk) return made;
  return StoreProp(object, name, value.get());
}

// Makers for SetHostProp.
inline auto IntValue(ValueUtilities* values, int32_t number) {
  return [values, number](HostValue* out) { return values->ops->ValueFromInt(values, number, out); };
}
inline auto TextValue(ValueUtilities* values, const char* text) {
  return [values, text](HostValue* out) { return values->ops->ValueFromText(values, text, out); };
}
inline auto PointValue(ValueUtilities* values, HostPoint point) {
  return [values, point](HostValue* out) {
    return values->ops->ValueFromPoint(values, &point, out);
  };
}
inline auto SymbolValue(ValueUtilities* values, HostSymbol symbol) {
  return [values, symbol](HostValue* out) {
    return values->ops->ValueFromSymbol(values, symbol, out);
  };
}

// One relocatable host handle: locked for the length of one operation, unlocked before it is
// freed, and freed at scope end unless handed to the host with Release.
class ScopedHandle {
 public:
  explicit ScopedHandle(HandleAllocator* handles) : handles_(handles) {}
  ScopedHandle(const ScopedHandle&) = delete;
  ScopedHandle& operator=(const ScopedHandle&) = delete;
  ~ScopedHandle() { Free(); }

  // A new handle of `size` bytes in place of the one held; false when the host gives none.
  bool New(int32_t size) {
    Free();
    if (handles_->ops->HandleNew(handles_, size, &handle_) != kOk || handle_ == nullptr) {
      handle_ = nullptr;
      return false;
    }
    return true;
  }
  // Locks the handle; the address is none when the host gives none.
  ResultCode Lock(void** address) {
    *address = nullptr;
    const ResultCode code = handles_->ops->HandleLock(handles_, handle_, address);
    if (code == kOk) locked_ = true;
    return code;
  }
  void Unlock() {
    if (!locked_) return;
    locked_ = false;
    handles_->ops->HandleUnlock(handles_, handle_);
  }
  void Free() {
    if (handle_ == nullptr) return;
    Unlock();
    handles_->ops->HandleFree(handles_, handle_);
    handle_ = nullptr;
  }
  // Gives the handle up to the host, which owns it from now on.
  HostHandle Release() {
    HostHandle given = handle_;
    handle_ = nullptr;
    locked_ = false;
    return given;
  }
  HostHandle get() const { return handle_; }

 private:
  HandleAllocator* handles_;
  HostHandle handle_ = nullptr;
  bool locked_ = false;
};
