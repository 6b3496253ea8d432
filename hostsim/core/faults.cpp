#include "hostsim/core/faults.h"

#include <map>
#include <utility>

namespace hostsim {
namespace {

struct FaultState {
  std::vector<FaultRule> rules;
  std::map<std::string, int64_t> perOperation;
  int64_t calls = 0;
  std::vector<std::string> trace;
  std::vector<std::string> injected;
  // Each release with the number of calls made before it; the calls themselves are the trace.
  std::vector<std::pair<size_t, std::string>> releases;
};

FaultState& State() {
  static FaultState state;
  return state;
}

}  // namespace

ResultCode Faults::CallGate(const char* operation) {
  FaultState& state = State();
  const int64_t callNumber = ++state.calls;
  const int64_t nthOfOperation = ++state.perOperation[operation];
  state.trace.emplace_back(operation);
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

const std::vector<std::string>& Faults::Trace() { return State().trace; }

std::vector<std::string> Faults::TakeTrace() { return std::exchange(State().trace, {}); }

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
    for (; call < callsBefore; ++call) events.push_back(state.trace[call]);
    events.push_back(release);
  }
  for (; call < state.trace.size(); ++call) events.push_back(state.trace[call]);
  return events;
}

}  // namespace hostsim
