#include "hostsim/core/faults.h"

#include <string>
#include <unordered_map>
#include <utility>

namespace hostsim {
namespace {

// A long import makes millions of gated calls (a whole-score selection makes several per cell), so
// the trace keeps one small number per call: the operation's place in a table of the names seen.
struct FaultState {
  std::vector<FaultRule> rules;
  std::unordered_map<std::string, uint32_t> operationIds;
  std::vector<std::string> operationNames;  // by id
  std::vector<int64_t> perOperation;        // calls so far, by id
  int64_t calls = 0;
  std::vector<uint32_t> trace;              // ids, in call order
  std::vector<std::string> injected;
  // Each release with the number of calls made before it; the calls themselves are the trace.
  std::vector<std::pair<size_t, std::string>> releases;

  uint32_t IdOf(const char* operation) {
    auto [entry, added] =
        operationIds.try_emplace(operation, static_cast<uint32_t>(operationNames.size()));
    if (added) {
      operationNames.push_back(entry->first);
      perOperation.push_back(0);
    }
    return entry->second;
  }
  std::vector<std::string> Names(size_t from, size_t to) const {
    std::vector<std::string> names;
    names.reserve(to - from);
    for (size_t call = from; call < to; ++call) names.push_back(operationNames[trace[call]]);
    return names;
  }
};

FaultState& State() {
  static FaultState state;
  return state;
}

}  // namespace

ResultCode Faults::CallGate(const char* operation) {
  FaultState& state = State();
  const int64_t callNumber = ++state.calls;
  const uint32_t id = state.IdOf(operation);
  const int64_t nthOfOperation = ++state.perOperation[id];
  state.trace.push_back(id);
  for (const FaultRule& rule : state.rules) {
    const bool anyOperation = rule.operation.empty();
    if (!anyOperation && rule.operation != operation) {
      continue;
    }
    const int64_t n = anyOperation ? callNumber : nthOfOperation;
    if (rule.occurrence == 0 || rule.occurrence == n) {
      state.injected.emplace_back(operation);
      return rule.code;
    }
  }
  return 0;
}

void Faults::FailCall(int64_t callNumber, ResultCode code) {
  State().rules.push_back(FaultRule{"", callNumber, code});
}

void Faults::FailOperation(const std::string& operation, ResultCode code, int64_t occurrence) {
  State().rules.push_back(FaultRule{operation, occurrence, code});
}

void Faults::Clear() { State() = FaultState{}; }

int64_t Faults::CallCount() { return State().calls; }

std::vector<std::string> Faults::Trace() {
  const FaultState& state = State();
  return state.Names(0, state.trace.size());
}


const std::vector<std::string>& Faults::Injected() { return State().injected; }

void Faults::NoteRelease(const std::string& kind) {
  FaultState& state = State();
  state.releases.emplace_back(state.trace.size(), kind + ".Release");
}

std::vector<std::string> Faults::Events() {
  const FaultState& state = State();
  std::vector<std::string> events;
  events.reserve(state.trace.size() + state.releases.size());
  size_t call = 0;
  for (const auto& [callsBefore, release] : state.releases) {
    for (; call < callsBefore; ++call) events.push_back(state.operationNames[state.trace[call]]);
    events.push_back(release);
  }
  for (; call < state.trace.size(); ++call) {
    events.push_back(state.operationNames[state.trace[call]]);
  }
  return events;
}

}  // namespace hostsim
