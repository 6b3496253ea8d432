#include "movie_stamp.h"

#include <vector>

#include "hostsim/files/regular_file.h"
#include "hostsim/files/content_digest.h"

namespace fs = std::filesystem;

namespace {
constexpr uintmax_t kLargestMovieBytes = uintmax_t{256} << 20;
}  // namespace

std::optional<MovieStamp> StampOf(const std::string& path, std::string* problem) {
  MovieStamp stamp;
  std::error_code error;
  stamp.modified = fs::last_write_time(path, error);
  if (!error) stamp.size = fs::file_size(path, error);
  if (error) {
    *problem = error.message();
    return std::nullopt;
  }
  // No more than the movie loader reads (it refuses a larger document): a stamp of a larger file
  // is taken without its bytes, and the load then fails before anything is saved.
  if (stamp.size > kLargestMovieBytes) return stamp;
  // The size and the time alone miss a rewrite within the clock's step to the same size.
  std::vector<uint8_t> bytes;
  if (!hostsim::ReadRegularFile(path, &bytes, problem)) return std::nullopt;
  if (bytes.size() != stamp.size) {
    *problem = "it changed while it was read";
    return std::nullopt;
  }
  stamp.digest = hostsim::ContentDigest(bytes.data(), bytes.size());
  return stamp;
}

bool SameFile(const std::string& a, const std::string& b) {
  std::error_code error;
  return fs::equivalent(a, b, error) && !error;
}

std::string ChangedSince(const std::string& path, const MovieStamp& loaded) {
  std::string problem;
  const std::optional<MovieStamp> now = StampOf(path, &problem);
  const std::string named = "not written: \"" + path + "\" ";
  if (!now) return named + "cannot be read again to see that it is the movie loaded: " + problem;
  if (*now == loaded) return "";
  return named +
         "changed while the import ran (another run may have saved it): its movie is left as "
         "that run wrote it; load it again with --movie to import into it";
}
