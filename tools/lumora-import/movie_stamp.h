// What lumora-import knows of the movie file it loaded, so that it replaces that file only when
// it is still the one it loaded: two runs that both load and save one movie would otherwise each
// write over the other's work without a word, the last one winning.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

struct MovieStamp {
  uintmax_t size = 0;
  std::filesystem::file_time_type modified{};
  std::string digest;  // of the file's bytes
  bool operator==(const MovieStamp&) const = default;
};

// The stamp of `path` as it is now; none with the reason in *problem when it cannot be read.
std::optional<MovieStamp> StampOf(const std::string& path, std::string* problem);

// Whether --movie and --save name one file (the same file through another name or a link too).
bool SameFile(const std::string& a, const std::string& b);

// Empty when `path` still has the stamp `loaded`; else why it is not replaced, naming the file.
std::string ChangedSince(const std::string& path, const MovieStamp& loaded);
