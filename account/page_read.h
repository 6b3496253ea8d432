// Whether the page can be read to its end, as lumora-import finds when it reads the page itself.
// The import reads the page with the C library as the tool does and, by rule, takes what a failing
// read delivered for the whole page, telling the host nothing (an update stops instead); the
// module's answer cannot say it, so the tool reads the page once more to tell the author.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

struct PageRead {
  uint64_t delivered = 0;  // bytes read before the end or the failure
  bool failed = false;     // the page could not be opened, or a read failed before its end
  std::string error;       // the system's words for the failure
};

// Reads `stream` from where it stands to its end, in steps of a fixed buffer, keeping nothing; it
// stops, as read whole, past `limit` bytes, since the import reads no page larger than that.
PageRead ReadToEnd(std::FILE* stream, uint64_t limit = UINT64_MAX);
// Opens `path` as the import opens the page and reads it to its end, or past the largest page the
// import reads.
PageRead ReadPageToEnd(const std::string& path);
// The summary's line for a page not read to its end; empty when it was read whole.
std::string PageReadLine(const PageRead& read);
