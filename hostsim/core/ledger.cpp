/*
 * Gathers what is still held into one snapshot and a list of lines for messages. Host objects
 * enter and leave a shared set as they are built and destroyed, and their references are summed
 * only when asked for; handle and value counts come from functions set from outside, global memory
 * counts from the desktop part. Over-releases are events, so they are stored until reset.
 */
#include "hostsim/core/ledger.h"

#include <set>

#include "hostsim/core/host_object.h"
#include "hostsim/desktop/desktop.h"

namespace hostsim {
namespace {

struct LedgerState {
  std::set<HostObjectBase*> objects;
  int64_t overReleases = 0;
  std::vector<std::string> overReleased;
  int64_t (*handles)() = nullptr;
  int64_t (*locked)() = nullptr;
  int64_t (*values)() = nullptr;
};

LedgerState& State() {
  // Built at the first call, so an object made during static initialization can already register.
  static LedgerState state;
  return state;
}

}  // namespace

void Ledger::Register(HostObjectBase* object) { State().objects.insert(object); }
void Ledger::Unregister(HostObjectBase* object) { State().objects.erase(object); }

void Ledger::NoteOverRelease(const std::string& kind) {
  ++State().overReleases;
  State().overReleased.push_back(kind);
}

void Ledger::SetHandleCounters(int64_t (*handles)(), int64_t (*locked)()) {
  State().handles = handles;
  State().locked = locked;
}

void Ledger::SetValueCounter(int64_t (*values)()) { State().values = values; }

LedgerSnapshot Ledger::Snapshot() {
  LedgerState& state = State();
  LedgerSnapshot snapshot;
  for (HostObjectBase* object : state.objects) {
    snapshot.references += object->references();
  }
  // A counter nobody has set counts as 0.
  snapshot.handles = state.handles ? state.handles() : 0;
  snapshot.lockedHandles = state.locked ? state.locked() : 0;
  snapshot.values = state.values ? state.values() : 0;
  snapshot.globalBlocks = desktop::LiveGlobalBlocks();
  snapshot.globalLocks = desktop::LiveGlobalLocks();
  snapshot.overReleases = state.overReleases;
  return snapshot;
}

std::vector<std::string> Ledger::Holders() {
  std::vector<std::string> holders;
  for (HostObjectBase* object : State().objects) {
    if (object->references() != 0) {
      holders.push_back(object->kind() + ": " + std::to_string(object->references()));
    }
  }
  // One line per extra release, so a kind released twice too often appears twice.
  for (const std::string& kind : State().overReleased) {
    holders.push_back(kind + ": released once too often");
  }
  return holders;
}

void Ledger::ResetOverReleases() {
  State().overReleases = 0;
  State().overReleased.clear();
}

}  // namespace hostsim
