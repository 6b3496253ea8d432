// Pages for the scanner's tests: a text put into a stream the way the import run opens its HTML
// file, and an HtmlDocument loaded from it over a TestHandleAllocator.
#pragma once

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "scanner/html_document.h"
#include "support/test_handle_allocator.h"

// A binary stream holding `text`, positioned at its start; the caller closes it.
inline std::FILE* OpenPageStream(std::string_view text) {
  std::FILE* stream = std::tmpfile();
  if (stream != nullptr && !text.empty()) {
    std::fwrite(text.data(), 1, text.size(), stream);
  }
  if (stream != nullptr) {
    std::rewind(stream);
  }
  return stream;
}

// A stream that reads `raw` as a Windows text-mode stream does: each carriage return before a line
// feed is dropped, while seeking and the position at the end count the file's raw bytes.
inline std::FILE* OpenTextModeStream(std::string_view raw) {
  struct Cookie {
    std::string raw;
    size_t position = 0;
  };
  cookie_io_functions_t functions{};
  functions.read = [](void* cookie, char* buffer, size_t size) -> ssize_t {
    auto* c = static_cast<Cookie*>(cookie);
    size_t delivered = 0;
    while (delivered < size && c->position < c->raw.size()) {
      if (c->raw[c->position] == '\r' && c->position + 1 < c->raw.size() &&
          c->raw[c->position + 1] == '\n') {
        ++c->position;
        continue;
      }
      buffer[delivered++] = c->raw[c->position++];
    }
    return static_cast<ssize_t>(delivered);
  };
  functions.seek = [](void* cookie, off64_t* offset, int whence) -> int {
    auto* c = static_cast<Cookie*>(cookie);
    off64_t base = whence == SEEK_SET ? 0
                   : whence == SEEK_CUR ? static_cast<off64_t>(c->position)
                                        : static_cast<off64_t>(c->raw.size());
    off64_t target = base + *offset;
    if (target < 0) {
      return -1;
    }
    c->position = static_cast<size_t>(target);
    *offset = target;
    return 0;
  };
  functions.close = [](void* cookie) -> int {
    delete static_cast<Cookie*>(cookie);
    return 0;
  };
  return fopencookie(new Cookie{std::string(raw), 0}, "r", functions);
}

// A binary stream over `text` whose reads deliver its first `failAfter` bytes and then fail with
// an I/O error, as a page on a failing disk or a dropped network share reads; with `canSeek`
// false, every seek fails too. The caller closes it.
inline std::FILE* OpenFailingStream(std::string_view text, size_t failAfter, bool canSeek = true) {
  struct Cookie {
    std::string text;
    size_t failAfter;
    size_t position = 0;
  };
  cookie_io_functions_t functions{};
  functions.read = [](void* cookie, char* buffer, size_t size) -> ssize_t {
    auto* c = static_cast<Cookie*>(cookie);
    const size_t end = std::min(c->failAfter, c->text.size());
    if (c->position >= end) {
      if (c->position >= c->text.size()) return 0;  // the real end reads as the end
      errno = EIO;
      return -1;
    }
    const size_t delivered = std::min(size, end - c->position);
    std::memcpy(buffer, c->text.data() + c->position, delivered);
    c->position += delivered;
    return static_cast<ssize_t>(delivered);
  };
  if (canSeek) {
    functions.seek = [](void* cookie, off64_t* offset, int whence) -> int {
      auto* c = static_cast<Cookie*>(cookie);
      const off64_t base = whence == SEEK_SET ? 0
                           : whence == SEEK_CUR ? static_cast<off64_t>(c->position)
                                                : static_cast<off64_t>(c->text.size());
      const off64_t target = base + *offset;
      if (target < 0) return -1;
      c->position = static_cast<size_t>(target);
      *offset = target;
      return 0;
    };
  }
  functions.close = [](void* cookie) -> int {
    delete static_cast<Cookie*>(cookie);
    return 0;
  };
  return fopencookie(new Cookie{std::string(text), failAfter}, "r", functions);
}

// A document over `text`, with the allocator whose counts the tests read.
struct LoadedPage {
  explicit LoadedPage(std::string_view text) {
    std::FILE* stream = OpenPageStream(text);
    document = std::make_unique<HtmlDocument>(stream, allocator.get());
    std::fclose(stream);
  }
  TestHandleAllocator allocator;
  std::unique_ptr<HtmlDocument> document;
};
