// The movie as a JSON document: what `lumora-import --json` prints and `--save` writes, and what
// `--movie` loads back. The document carries the movie (playhead, cast libraries with their
// members, the score with its frame-script cells and script lists) and, around it, what one import
// left: its result code, the messages shown, the statements the movie ran, the stored preferences
// and the reference ledger.
//
// Loading takes the movie part only: a saved movie comes back with its members (their media as
// the recorded format, depth, size and file path, without the file bytes), its score, its
// playhead and its active cast library; the
// statements, messages and ledger of the earlier run describe that run and are not carried over.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/abi.h"
#include "hostsim/core/host_codes.h"
#include "hostsim/core/ledger.h"
#include "hostsim/movie/movie_model.h"

namespace hostsim {

// What an import run adds to the document besides the movie.
struct RunRecord {
  ResultCode result = 0;
  std::vector<std::string> messages;                          // message box texts, in order
  std::map<std::string, std::vector<uint8_t>> preferences;   // key -> stored bytes
  LedgerSnapshot ledger;
};

// The movie's keys only: "frame", "activeCastLib", "castLibs", "score", "statements" (and
// "failedStatements"). A bitmap member whose media came from a file keeps its path as
// "mediaFile", and a digest of the file's bytes as "mediaDigest".
nlohmann::ordered_json MovieToJson(const MovieModel& model);
// The whole document: "result" and "messages" first, then the movie, then "preferences" and
// "ledger".
nlohmann::ordered_json DocumentToJson(const MovieModel& model, const RunRecord& run);

// Replaces `model`'s cast libraries, media, score and playhead with those of the document.
// Answers false with the reason, leaving `model` unchanged, when the document does not describe
// a movie.
bool MovieFromJson(const nlohmann::json& document, MovieModel& model, std::string* error);
// Reads a document file and loads it as MovieFromJson does.
bool LoadMovieFile(const std::string& path, MovieModel& model, std::string* error);

}  // namespace hostsim
