// The simulated application: its symbols and values, and the registry of services (GetService)
// and object classes (CreateObject) that the HostCallback answers from. The parts of the stand-in
// (memory, imaging, files, stores, movie) install themselves into a Host.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <utility>

#include "host/abi.h"
#include "hostsim/core/value_store.h"

namespace hostsim {

class Host {
 public:
  // Gives the ABI pointer of a service or new object with one reference for the caller.
  using Maker = std::function<ResultCode(void** out)>;

  Host() = default;
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  SymbolTable& symbols() { return symbols_; }
  ValueStore& values() { return values_; }

  void AddService(const Guid& id, Maker maker);
  void RemoveService(const Guid& id);
  void AddClass(const Guid& classId, const Guid& iid, Maker maker);

  // Answers ErrNoSuchInterface (service) or ErrNoSuchClass (class) for what is not installed.
  ResultCode GetService(const Guid& id, void** out);
  ResultCode CreateObject(const Guid& classId, const Guid& iid, void** out);

 private:
  struct GuidLess {
    bool operator()(const Guid& a, const Guid& b) const;
  };
  SymbolTable symbols_;
  ValueStore values_;
  std::map<Guid, Maker, GuidLess> services_;
  std::map<std::pair<Guid, Guid>, Maker,
           bool (*)(const std::pair<Guid, Guid>&, const std::pair<Guid, Guid>&)>
      classes_{&PairLess};
  static bool PairLess(const std::pair<Guid, Guid>& a, const std::pair<Guid, Guid>& b);
};

}  // namespace hostsim
