// Reading the values and symbols the module passes to the movie's host objects: a value the host
// holds, a value of one kind, a symbol of one name. A value the module no longer holds reads as
// none, so each operation answers it as a bad value instead of reading freed data.
#pragma once

#include <variant>

#include "host/abi.h"
#include "hostsim/core/host.h"

namespace hostsim {

inline const Value* ValueOf(Host& host, const HostValue* value) {
  return value == nullptr ? nullptr : host.values().Get(*value);
}

template <class T>
const T* ValueAs(Host& host, const HostValue* value) {
  const Value* held = ValueOf(host, value);
  return held ? std::get_if<T>(held) : nullptr;
}

inline bool Named(Host& host, HostSymbol symbol, const char* name) {
  return host.symbols().Is(symbol, name);
}

}  // namespace hostsim
