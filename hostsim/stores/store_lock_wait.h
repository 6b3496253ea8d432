// The wait both systems' locks share: one attempt without blocking, repeated until it takes the
// lock, fails, or the wait's limit is reached.
#pragma once

#include <functional>
#include <string>

#include "hostsim/stores/store_lock.h"

namespace hostsim {

enum class LockAttempt { kTaken, kHeld, kFailed };

// kTaken, or kFailed with *error set by the attempt, or kHeld when the limit passed with the lock
// still held elsewhere (then *error says so, naming `path`).
LockAttempt WaitForLock(const std::string& path, const LockWait& wait,
                        const std::function<LockAttempt()>& attempt, std::string* error);

}  // namespace hostsim
