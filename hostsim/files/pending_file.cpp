#include "hostsim/files/pending_file.h"

namespace hostsim::pending_file {

bool WriteAll(int descriptor, std::string_view contents, const Options& options) {
  const size_t half = contents.size() / 2;
  size_t done = 0;
  bool hooked = options.midWrite == nullptr;
  while (done < contents.size()) {
    if (!hooked && done >= half) {
      hooked = true;
      options.midWrite();
    }
    // Up to the half first, so that a test's hook finds half the text written.
    const size_t end = hooked ? contents.size() : half;
    const long count = WriteSome(descriptor, contents.data() + done, end - done);
    if (count <= 0) return false;
    done += static_cast<size_t>(count);
  }
  if (!hooked) options.midWrite();
  return Flush(descriptor);
}

}  // namespace hostsim::pending_file
