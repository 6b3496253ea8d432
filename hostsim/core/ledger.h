// What the module holds of the host at any moment: references on host objects, relocatable
// handles, undropped values and Windows global memory blocks and their locks. After an import all
// must be zero.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace hostsim {

class HostObjectBase;

struct LedgerSnapshot {
  int64_t references = 0;    // references the module holds on host objects
  int64_t handles = 0;       // HandleAllocator handles not freed (those given to the host excluded)
  int64_t lockedHandles = 0; // locks not given back
  int64_t values = 0;        // values made or read and not dropped
  int64_t globalBlocks = 0;  // Windows global memory blocks not freed
  int64_t globalLocks = 0;   // locks of global blocks not given back (of blocks not freed)
  int64_t overReleases = 0;  // releases of an object the module held no reference on
  bool Clean() const {
    return references == 0 && handles == 0 && lockedHandles == 0 && values == 0 &&
           globalBlocks == 0 && globalLocks == 0 && overReleases == 0;
  }
};

class Ledger {
 public:
  static void Register(HostObjectBase* object);
  static void Unregister(HostObjectBase* object);
  static void NoteOverRelease(const std::string& kind);

  // Counters kept by the services that own them.
  static void SetHandleCounters(int64_t (*handles)(), int64_t (*locked)());
  static void SetValueCounter(int64_t (*values)());

  static LedgerSnapshot Snapshot();
  // "kind: n" for every object the module holds references on, for failure messages.
  static std::vector<std::string> Holders();
  static void ResetOverReleases();
};

}  // namespace hostsim
