// What one lumora-import run says about itself once the import has answered: the record the
// movie document carries, the options the import ran with as the account lists them, the page's
// account, and the facts the summary prints. The tool starts the run (the host, the movie, the
// request) and writes the outputs; everything said about the page and the movie is made here.
#pragma once

#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "support/import_options.h"
#include "hostsim/desktop/desktop.h"
#include "hostsim/movie/movie_document.h"
#include "hostsim/movie/movie_model.h"
#include "hostsim/session/import_session.h"
#include "hostsim/session/standard_host.h"
#include "page_check.h"
#include "run_options.h"
#include "skipped_images.h"
#include "summary.h"
#include "update_summary.h"

// What both runs start from: the host made afresh as the command line sets it up, the movie as
// the author has it open, its members (and, for an import, its look) before, and the import as
// the author chose it from the menu.
struct ImportRun {
  std::optional<hostsim::StandardHost> standard;
  std::set<MemberKey> before;
  MovieLook lookBefore;  // taken for an import, and for a check of an update
  hostsim::ImportOutcome outcome;
  // The page's bytes, read once after the import by whichever of the summary, the account and
  // the report asks first (PageBytesOf), and what that read found.
  std::string pageBytes;
  bool pageBytesRead = false;
  std::string pageProblem;  // why the page could not be read; empty when it was
};

// The run's one read of the page (ReadPageBytes below), made when first asked for; false with the
// reason in *error when the page could not be read.
bool PageBytesOf(const std::string& page, ImportRun& run, std::string* error);

// Reads the page's bytes once for everything the run says about it, by the rules for files from
// outside: a regular file only, opened without blocking (a page swapped for a FIFO during the
// import cannot hold the run), in binary on both systems, no more than it held when opened and no
// more than the import reads (a link to a device cannot make the read endless). False with the
// reason, naming the page, otherwise. The module's own read of the page is its own.
bool ReadPageBytes(const std::string& path, std::string* bytes, std::string* error);

// The record the movie document carries of the run; a preference store that could not be saved
// is said on `warnings`.
hostsim::RunRecord RecordOf(hostsim::StandardHost& standard, const hostsim::ImportOutcome& outcome,
                            std::ostream& warnings);

// `updated`: the members an update gave new media, whose images are no more skipped than the
// members an import creates.
std::vector<SkippedImage> SkippedOf(const Options& options, const hostsim::MovieModel& movie,
                                    const std::set<MemberKey>& before,
                                    const hostsim::ImportOutcome& outcome,
                                    const std::vector<UpdatedMember>& updated);

// A check box of the dialog as the author left it: the command line's answer, else the state it
// opened with; none when the dialog did not show.
std::optional<bool> CheckBoxLeft(const hostsim::desktop::Report& seen, int id,
                                 std::optional<bool> answer);

// The options the check ran the import with, one line each, and where each came from.
std::vector<std::string> AssumedOptions(const Options& options, const ImportOptions& chosen);

// The options the import ran with, as the dialog stored them in the preference store; without
// a store, the importer's own as the command line changed them.
ImportOptions ChosenOptions(hostsim::StandardHost& standard, const Options& options);

// The account of the page the check prints and the report is drawn from, of the page's bytes read
// once into run.pageBytes; none with the reason in *error when the page cannot be read.
// `update`: what the run did as an update, whose layers are accounted for by the members it
// updated; none for an import (made here when the run was an update).
std::optional<PageAccount> AccountOf(const Options& options, ImportRun& run, std::string* error,
                                     const UpdateFindings* update = nullptr);

// What an import (not a check) left, made once so that the summary and the report read the same:
// its record and, after an update, what the update did.
struct ImportResults {
  hostsim::RunRecord run;
  std::optional<UpdateFindings> updated;  // none when the run was no update
};

ImportResults ResultsOf(const Options& options, ImportRun& run, std::ostream& warnings);

// The summary's facts of an import, all but the module's unloading and the files written, which
// the tool adds. They refer to `run` and `results`, which must outlive them.
SummaryFacts SummaryFactsOf(const Options& options, ImportRun& run,
                            const ImportResults& results);
