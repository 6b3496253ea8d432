// Writing a file so that an interrupted run never leaves half of it: the text goes into a
// temporary file with a unique name in the target's own folder, which is then renamed over the
// target. Used by `lumora-import --save` and by the preference store.
//
// Only a regular file (or a path where nothing is yet) is replaced this way. A symbolic link is
// followed to its target, which is replaced and the link kept; a device, a FIFO, a folder or a
// socket is refused with a clear error and left alone, so that no special file is ever swapped
// for a plain one. The temporary file never stays behind.
#pragma once

#include <string>
#include <string_view>

namespace hostsim {

// What becomes of a symbolic link at the path. Following it suits a file the user named (--save);
// in a folder of predictable names (--render-each) another user may have planted the link, so
// there the link itself is replaced and nothing is written through it into another folder.
enum class LinkAtPath { kFollow, kReplace };

// Answers false with the reason in *error (naming the file) when the file was not replaced;
// the target is then as it was.
bool ReplaceFileContents(const std::string& path, std::string_view contents, std::string* error,
                         LinkAtPath link = LinkAtPath::kFollow);

}  // namespace hostsim
