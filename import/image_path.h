// How the import names a layer's image to the host: the page's folder, one backslash, then the
// image source as the page wrote it with each "/" turned into a backslash. The import joins every
// image path with it, and whatever describes an import (the page's account) asks the same rule
// which paths the import cannot take.
#pragma once

#include <cstddef>
#include <cstring>

#include "support/import_limits.h"

namespace image_path {

// The joined path's length, without its NUL.
constexpr size_t JoinedLength(size_t folderLength, size_t sourceLength) {
  return folderLength + 1 + sourceLength;
}

// Whether the joined path and its NUL fit the import's buffer; a path that does not is dropped
// before any host call, since it cannot name a file the host can open.
constexpr bool Fits(size_t folderLength, size_t sourceLength) {
  return JoinedLength(folderLength, sourceLength) <
         static_cast<size_t>(import_limits::kJoinedPathSize);
}

// Writes the joined path and its NUL into `out`; answers false, and writes nothing, when it does
// not fit.
inline bool Join(const char* folder, const char* source,
                 char (&out)[import_limits::kJoinedPathSize]) {
  const size_t folderLength = std::strlen(folder);
  const size_t sourceLength = std::strlen(source);
  if (!Fits(folderLength, sourceLength)) return false;
  std::memcpy(out, folder, folderLength);
  out[folderLength] = '\\';
  for (size_t i = 0; i < sourceLength; ++i) {
    out[folderLength + 1 + i] = source[i] == '/' ? '\\' : source[i];
  }
  out[folderLength + 1 + sourceLength] = '\0';
  return true;
}

}  // namespace image_path
