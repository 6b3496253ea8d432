// libFuzzer target over the movie document loader (what --movie reads): fuzzed text parsed as
// JSON and loaded into a movie. A document it refuses must leave the movie as it was; one it
// takes must be saved and loaded again to the same document, numbers within the movie's limits.
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "hostsim/movie/movie_document.h"
#include "hostsim/movie/movie_model.h"

namespace {

void Check(bool holds) {
  if (!holds) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const nlohmann::json document = nlohmann::json::parse(text, nullptr, false);
  if (document.is_discarded()) return 0;

  hostsim::MovieModel movie;
  const nlohmann::ordered_json empty = hostsim::MovieToJson(movie);
  std::string error;
  if (!hostsim::MovieFromJson(document, movie, &error)) {
    Check(!error.empty());
    Check(hostsim::MovieToJson(movie) == empty);
    return 0;
  }
  Check(movie.frame >= 1 && movie.frame <= movie.maxFrames);
  const nlohmann::ordered_json saved = hostsim::MovieToJson(movie);
  hostsim::MovieModel again;
  Check(hostsim::MovieFromJson(nlohmann::json::parse(saved.dump()), again, &error));
  Check(hostsim::MovieToJson(again) == saved);
  return 0;
}
