// lumora-import's summary of one import: the members it created, the images that did not become
// members, the statements, what the score could not take, the module's messages and what the host
// noticed. Each line says only what the host side knows of the run: the module reports nothing
// beyond its message box, and the tool reads the images no more and the page only to tell whether
// it can be read to its end (page_read.h).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "hostsim/movie/movie_document.h"
#include "hostsim/movie/movie_model.h"
#include "account/page_read.h"
#include "skipped_images.h"

struct MemberKey {
  int32_t castLib;
  int32_t member;
  bool operator<(const MemberKey& o) const {
    return castLib != o.castLib ? castLib < o.castLib : member < o.member;
  }
};

// Every member the movie holds, so that a summary can tell the ones an import added.
std::set<MemberKey> MemberKeys(const hostsim::MovieModel& model);

struct SummaryFacts {
  const hostsim::MovieModel& movie;  // after the import
  const std::set<MemberKey>& before;  // the movie's members before it
  const hostsim::RunRecord& run;
  std::vector<SkippedImage> skipped;
  std::vector<std::string> problems;  // what the loader and the dialog objected to
  bool unloaded = false;              // the module let itself be unloaded
  bool verbose = false;               // say the unloading too
  bool cancelled = false;             // the author cancelled the dialog
  // The dialog's two check boxes as the author left them; none when the dialog did not show.
  std::optional<bool> toScore;
  std::optional<bool> behaviours;
  std::vector<std::string> written;  // one line for each file the run wrote
  // Set for an update (update_summary.h): prints what it did in place of the members created and
  // what the score got, since an update creates no member and leaves the score alone.
  std::function<void(std::ostream&)> printUpdate;
  // Set for a linked-pages import (linked_site.h): its pages, shared members and links, after
  // the score.
  std::function<void(std::ostream&)> printSite;
  // The tool's own read of the page after the run: the module does not say whether its read of
  // the page reached the end.
  PageRead pageRead;
};

void PrintSummary(std::ostream& out, const SummaryFacts& facts);
