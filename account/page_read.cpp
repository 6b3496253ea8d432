/*
 * Reads a page's bytes to the end and throws them away, to learn how many arrive and whether the
 * read fails; PageReadLine turns a failure into a sentence.
 */
#include "account/page_read.h"

#include <array>
#include <cerrno>
#include <cstring>

#include "support/import_limits.h"

PageRead ReadToEnd(std::FILE* stream, uint64_t limit) {
  PageRead read;
  std::array<char, 64 * 1024> buffer;
  errno = 0;
  for (;;) {
    const size_t got = std::fread(buffer.data(), 1, buffer.size(), stream);
    read.delivered += got;
    // A short count means either the end or an error, and ferror tells them apart after the loop;
    // passing the limit leaves without a failure.
    if (got < buffer.size() || read.delivered > limit) break;
  }
  if (std::ferror(stream) != 0) {
    read.failed = true;
    read.error = errno != 0 ? std::strerror(errno) : "read error";
  }
  return read;
}

PageRead ReadPageToEnd(const std::string& path) {
  // Cleared so that a leftover code is not reported as this call's reason.
  errno = 0;
  std::FILE* stream = std::fopen(path.c_str(), "r");
  if (stream == nullptr) {
    PageRead read;
    read.failed = true;
    read.error = errno != 0 ? std::strerror(errno) : "cannot be opened";
    return read;
  }
  PageRead read =
      ReadToEnd(stream, static_cast<uint64_t>(import_limits::kLargestPageBytes));
  std::fclose(stream);
  return read;
}

std::string PageReadLine(const PageRead& read) {
  if (!read.failed) return "";
  return "page: not read to its end: lumora-import's own read of it failed after " +
         std::to_string(read.delivered) + " bytes (" + read.error +
         "); the import takes what its read delivered for the page, and an update stops";
}
