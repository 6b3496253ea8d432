// Writing a file so that an interrupted run never leaves half of it: the text goes into a new
// file in the target's own folder, which is then renamed over the target. Used by
// `lumora-import --save`, the preference store and the pictures the tools write.
//
// On Linux the new file has no name while it is written (O_TMPFILE): a run ended by any signal,
// SIGKILL included, leaves nothing of it. It is named, uniquely, only for the instant of the
// rename, with SIGINT, SIGTERM and SIGHUP held off meanwhile. Where the file system has no unnamed
// files, and on Windows, it is a temporary with a unique name beside the target
// (".NAME.XXXXXX"), removed when SIGINT, SIGTERM or SIGHUP (on Windows the console's break and
// close events) end the run during the write. Only a SIGKILL, a crash or a power cut during such
// a write can leave that temporary behind; the target is as it was either way.
//
// Only a regular file (or a path where nothing is yet) is replaced this way. A symbolic link is
// followed to its target, which is replaced and the link kept (the rule for a file the user
// named); a device, a FIFO, a folder or a socket is refused with a clear error and left alone,
// so that no special file is ever swapped for a plain one. A link in a folder that every user may
// write to and that is sticky (/tmp) is followed only when this user or the folder's owner made
// it, as the kernel's protected_symlinks rule has it; one planted by anyone else is refused, and
// the error says so.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace hostsim {

enum class LinkRule {
  kFollow,       // a link is followed and its target replaced: for a file the user named
  kReplaceLink,  // a link is itself replaced by the new file, and nothing is written through it:
                 // for predictable names in a folder others may write to (a render folder)
};

// Answers false with the reason in *error (naming the file) when the file was not replaced;
// the target is then as it was.
bool ReplaceFileContents(const std::string& path, std::string_view contents, std::string* error,
                         LinkRule links = LinkRule::kFollow);

// A text too large to hold whole (a report of many pictures) is written as it is made: the
// writer hands each piece in turn to `put`, which answers false when the piece could not be
// written, and then the writer gives up. The writer answers false when the text cannot be made,
// with the reason in *why (none needed after a put that failed); an exception it throws counts
// as such a failure. It may be called a second time, from the start, for a second new file when
// the first cannot be named; what it gives then is what the target gets.
using TextPut = std::function<bool(std::string_view piece)>;
using TextWriter = std::function<bool(const TextPut& put, std::string* why)>;

// ReplaceFileContents for a text made by `write`, under the same rules: the target is replaced
// only once the whole text is written, and is as it was when the writer fails.
bool ReplaceFileWith(const std::string& path, const TextWriter& write, std::string* error,
                     LinkRule links = LinkRule::kFollow);

// For tests only: how the next writes of this process behave.
namespace replace_file_testing {
// Called once in the middle of each write, after half of the text is on its way; none when null.
void SetMidWriteHook(void (*hook)());
// Writes through the named temporary even where the system offers an unnamed file.
void SetNamedTemporaryOnly(bool named);
}  // namespace replace_file_testing

}  // namespace hostsim
