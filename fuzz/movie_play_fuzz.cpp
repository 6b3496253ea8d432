// libFuzzer target over the player: a fuzzed movie document played for a few fuzzed events, the
// way lumora-play plays a saved movie. The input's first line names the events, one byte each
// (a frame, a press, a release or a move to a point taken from the byte); the rest is the movie
// document. A script error is an answer; a crash, a hang or a leak is a fault, and so is a step
// that reports a frame outside the score.
#include <cstddef>
#include <algorithm>
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "hostsim/movie/movie_document.h"
#include "hostsim/movie/movie_model.h"
#include "hostsim/player/player.h"

namespace {

constexpr size_t kMaxEvents = 8;

void Check(bool holds) {
  if (!holds) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const size_t lineEnd = input.find('\n');
  if (lineEnd == std::string::npos) return 0;
  const std::string events = input.substr(0, std::min(lineEnd, kMaxEvents));
  const nlohmann::json document = nlohmann::json::parse(input.substr(lineEnd + 1), nullptr, false);
  if (document.is_discarded()) return 0;
  hostsim::MovieModel movie;
  std::string error;
  if (!hostsim::MovieFromJson(document, movie, &error)) return 0;

  hostsim::Player player(movie, movie.frame);
  auto check = [&](const hostsim::PlayStep& step) {
    const int32_t last = std::max(movie.LastFrame(), movie.frame);
    Check(step.frame >= 1 && step.frame <= std::max(last, 1));
  };
  check(player.Start());
  for (const char event : events) {
    const auto byte = static_cast<unsigned char>(event);
    switch (byte % 4) {
      case 0:
        check(player.Frame());
        break;
      case 1:
        check(player.Down());
        break;
      case 2:
        check(player.Up());
        break;
      default:
        check(player.Move((byte * 7) % 512, (byte * 13) % 384));
        break;
    }
  }
  return 0;
}
