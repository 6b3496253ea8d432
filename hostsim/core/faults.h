// Fault injection and the call trace. Every host operation the module calls (all but add-reference
// and release) passes through CallGate with its name, "Interface.Operation". A test can make the
// N-th call of the whole run, or the N-th call of one named operation, answer an error code, and
// can read the trace of calls made. The module's releases are traced apart ("Kind.Release"), in
// one list with the calls, so that the order in which it gives things back can be checked without
// changing the numbering of the calls.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/abi.h"

namespace hostsim {

struct FaultRule {
  std::string operation;  // empty: any operation
  int64_t occurrence = 1; // 1-based among matching calls; 0: every matching call
  ResultCode code = 0;
};

class Faults {
 public:
  // Answers 0 to let the call proceed, or the injected code.
  static ResultCode CallGate(const char* operation);

  static void FailCall(int64_t callNumber, ResultCode code);  // N-th call of any operation
  static void FailOperation(const std::string& operation, ResultCode code, int64_t occurrence = 1);
  static void Clear();  // rules, counters and trace

  static int64_t CallCount();
  // The operations called so far, by name, in call order.
  static std::vector<std::string> Trace();
  // The calls that were answered with an injected code.
  static const std::vector<std::string>& Injected();

  // Notes a release the module made of an object of `kind`.
  static void NoteRelease(const std::string& kind);
  // The gated calls and the releases, in the order they were made.
  static std::vector<std::string> Events();
};

}  // namespace hostsim
