/*
 * Turns a non-blocking lock attempt into a bounded wait by polling with growing sleeps, and reads
 * the bounds from the environment. The attempt comes from the caller, so the loop holds no
 * system-specific code.
 */
#include "hostsim/stores/store_lock.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <thread>

#include "hostsim/stores/store_lock_wait.h"

namespace hostsim {

LockWait LockWait::Default() {
  LockWait wait;
  wait.notice = [](const std::string& text) { std::cerr << text << "\n" << std::flush; };
  const char* given = std::getenv("LM_PREFS_LOCK_WAIT_MS");
  // At most six digits means at most 999999, so the sum below cannot overflow a 32-bit long.
  if (given == nullptr || *given == '\0' || std::strlen(given) > 6) return wait;
  long milliseconds = 0;
  for (const char* c = given; *c != '\0'; ++c) {
    if (*c < '0' || *c > '9') return wait;
    milliseconds = milliseconds * 10 + (*c - '0');
  }
  // A larger value is dropped, not clamped.
  if (milliseconds > wait.limit.count()) return wait;
  wait.limit = std::chrono::milliseconds(milliseconds);
  // A limit of 500 moves the notice to 250 ms; a limit of 5000 leaves it at 1000.
  wait.noticeAfter = std::min(wait.noticeAfter, wait.limit / 2);
  return wait;
}

namespace {

std::string Seconds(std::chrono::milliseconds span) {
  const long long ms = span.count();
  std::string text = std::to_string(ms / 1000);
  if (ms % 1000 != 0) {
    // Adding 1000 keeps leading zeros: 1050 ms leaves 50, then "1050", "050" and "05", giving
    // "1.05 s".
    std::string fraction = std::to_string(1000 + ms % 1000).substr(1);
    while (fraction.back() == '0') fraction.pop_back();
    text += "." + fraction;
  }
  return text + " s";
}

}  // namespace

LockAttempt WaitForLock(const std::string& path, const LockWait& wait,
                        const std::function<LockAttempt()>& attempt, std::string* error) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point start = Clock::now();
  bool told = false;
  // Short naps at first, since a writer holds the lock only for one small file's rename.
  std::chrono::milliseconds nap{2};
  for (;;) {
    // Trying before checking the time means even a zero limit gets one attempt.
    const LockAttempt result = attempt();
    if (result != LockAttempt::kHeld) return result;
    const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
    if (waited >= wait.limit) {
      *error = "gave up waiting for the lock " + path + " after " + Seconds(wait.limit) +
               ": another process holds it, so the preferences are not stored";
      return LockAttempt::kHeld;
    }
    if (!told && waited >= wait.noticeAfter && wait.notice) {
      told = true;
      wait.notice("waiting for the lock " + path + ", which another process holds (at most " +
                  Seconds(wait.limit) + ")");
    }
    // The nap is cut to the time left, so a last attempt follows close upon the limit. Naps run 2,
    // 4, 8, 16, 32, then 50 ms.
    std::this_thread::sleep_for(std::min(nap, wait.limit - waited));
    nap = std::min(nap * 2, std::chrono::milliseconds{50});
  }
}

}  // namespace hostsim
