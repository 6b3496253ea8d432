// The system side of replace_file.cpp: a file written beside its target that no one sees under
// any name until it is complete, then renamed over the target. On Linux it is an unnamed file
// (O_TMPFILE) in the target's folder, named only for the instant of the rename, with the signals
// that end a run held off meanwhile; where the file system has no unnamed files, and on Windows,
// it is a temporary with a unique name that is removed when SIGINT, SIGTERM or SIGHUP (on
// Windows the console's break and close events) end the run in the middle of the write.
// pending_file_linux.cpp and pending_file_windows.cpp implement it; pending_file.cpp holds the
// write both share.
#pragma once

#include <string>
#include <string_view>

#include "hostsim/files/replace_file.h"

namespace hostsim::pending_file {

struct Options {
  bool namedOnly = false;            // a test's: the named temporary even where unnamed files exist
  void (*midWrite)() = nullptr;      // a test's: called once, after half of the text is written
};

// Writes the text `write` makes to a new file in `folder` with `permissions` (the mode bits),
// flushed to the disk, and renames it over `target`. Answers false with the reason (naming
// `shownPath`) when the target was not replaced; nothing is then left beside it.
bool WriteAndRename(const std::string& folder, const std::string& target,
                    const std::string& shownPath, const TextWriter& write, unsigned permissions,
                    const Options& options, std::string* error);

// For the two systems' files. Writes all of the text `write` makes to `descriptor` and flushes it
// to the disk, calling `options.midWrite` once, when half of the first piece is written; false on
// a failure: with errno set when a write failed, with the writer's reason in *why when the text
// could not be made.
bool WriteAll(int descriptor, const TextWriter& write, const Options& options, std::string* why);
// What a failed WriteAll gives as its reason.
std::string WriteFailure(const std::string& why, int code);
// Each system's: writes up to `size` bytes, answering how many were written, or 0 or less on a
// failure (errno set); and flushes a descriptor to the disk.
long WriteSome(int descriptor, const char* data, size_t size);
bool Flush(int descriptor);

}  // namespace hostsim::pending_file
