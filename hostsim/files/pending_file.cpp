/*
 * Passes a writer's text to a descriptor piece by piece and keeps two failures apart: a write that
 * failed, told by errno, and a text that could not be made, told by *why.
 */
#include "hostsim/files/pending_file.h"

#include <cerrno>
#include <cstring>
#include <exception>

namespace hostsim::pending_file {

bool WriteAll(int descriptor, const TextWriter& write, const Options& options, std::string* why) {
  why->clear();
  bool hooked = options.midWrite == nullptr;
  int failure = 0;  // the errno of the write that failed
  const TextPut put = [&](std::string_view piece) {
    // A writer may ignore the false it got; later pieces are still refused, so none lands after a
    // gap.
    if (failure != 0) return false;
    const size_t half = piece.size() / 2;
    size_t done = 0;
    while (done < piece.size()) {
      if (!hooked && done >= half) {
        hooked = true;
        options.midWrite();
      }
      // Up to the half first, so that a test's hook finds half the text written.
      const size_t end = hooked ? piece.size() : half;
      const long count = WriteSome(descriptor, piece.data() + done, end - done);
      if (count <= 0) {
        failure = errno != 0 ? errno : EIO;
        return false;
      }
      done += static_cast<size_t>(count);
    }
    return true;
  };
  bool made = false;
  try {
    made = write(put, why);
  } catch (const std::exception& e) {
    *why = std::string("the text could not be made: ") + e.what();
  } catch (...) {
    *why = "the text could not be made";
  }
  // A failed write outranks the writer's own reason, and errno is put back because the writer ran
  // on after it.
  if (failure != 0) {
    why->clear();
    errno = failure;
    return false;
  }
  if (!made) {
    if (why->empty()) *why = "the text could not be made";
    return false;
  }
  // Reached unhooked only when no piece had any bytes; a one-byte piece has half 0 and calls the
  // hook before its byte.
  if (!hooked) options.midWrite();
  return Flush(descriptor);
}

std::string WriteFailure(const std::string& why, int code) {
  return why.empty() ? std::string(std::strerror(code)) : why;
}

}  // namespace hostsim::pending_file
