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
//
// Every text of the host (names, script texts, paths, statements, messages) is bytes and goes
// through the document byte for byte: as a JSON string where it is valid UTF-8, as the escaped
// form of core/text_bytes.h where it is not, so no text makes writing fail.
//
// A bitmap's "mediaFile" is written relative to the folder the document is saved in (with "/"
// between names on either system) when the file lies below that folder, and absolute otherwise,
// or always when no folder is given; a relative one is loaded against the document's folder.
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
// "mediaFile", relative to `documentFolder` where it lies below it (see above).
nlohmann::ordered_json MovieToJson(const MovieModel& model, const std::string& documentFolder = "");
// The whole document: "result" and "messages" first, then the movie, then "preferences" and
// "ledger".
nlohmann::ordered_json DocumentToJson(const MovieModel& model, const RunRecord& run,
                                      const std::string& documentFolder = "");
// The absolute folder of a document file, as MovieToJson and MovieFromJson take it: for
// `--save FILE`, the folder "mediaFile" is written relative to.
std::string DocumentFolderOf(const std::string& documentPath);

// Replaces `model`'s cast libraries, media, score and playhead with those of the document.
// Answers false with the reason, leaving `model` unchanged, when the document does not describe
// a movie. A relative "mediaFile" is taken against `documentFolder` when one is given.
bool MovieFromJson(const nlohmann::json& document, MovieModel& model, std::string* error,
                   const std::string& documentFolder = "");
// Parses a document's text within the loader's bounds (see LoadMovieFile); false with the reason,
// naming `name`, for text that is no JSON or costs too much.
bool ParseMovieText(const std::string& text, const std::string& name, nlohmann::json* document,
                    std::string* error);
// Reads a document file and loads it as MovieFromJson does. A file over 256 MiB, nested deeper
// than 64 levels, or whose parsed form would cost more than 16 times its text (1 GiB at most) is
// refused naming the file, before that memory is taken.
bool LoadMovieFile(const std::string& path, MovieModel& model, std::string* error);

}  // namespace hostsim
