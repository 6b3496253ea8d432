/*
 * Derives from a finished ImportRun its record, the page's account and the summary's facts,
 * combining the command line's answers with what the dialog showed. CheckBoxLeft decides whether
 * the run counts as an update or a linked-pages import, and AccountOf, ResultsOf and
 * SummaryFactsOf branch on its answer. The page's bytes, or the reason they could not be read, are
 * kept in the ImportRun, so the account and the summary describe the same read. ResultsOf comes
 * before SummaryFactsOf, which takes its results; AccountOf can be given the same update findings
 * and otherwise makes them itself.
 */
#include "import_run.h"

#include <cstring>
#include <filesystem>
#include <sstream>

#include "hostsim/core/text_bytes.h"
#include "hostsim/files/regular_file.h"
#include "importer/importer_lifecycle.h"
#include "importer/preferences.h"
#include "linked_site.h"
#include "support/import_limits.h"
#include "resources/resource_ids.h"

namespace fs = std::filesystem;
using namespace hostsim;

RunRecord RecordOf(StandardHost& standard, const ImportOutcome& outcome, std::ostream& warnings) {
  RunRecord run;
  // The import must have answered by now: the optional result is dereferenced without a test.
  run.result = *outcome.result;
  run.messages = outcome.messages;
  if (PreferenceStoreObject* store = standard.preferences()) {
    for (const auto& [key, record] : store->records()) run.preferences[key] = record.bytes;
    if (!store->saveProblem().empty()) warnings << "--prefs: " << store->saveProblem() << "\n";
  }
  run.ledger = outcome.ledger;
  return run;
}

std::vector<SkippedImage> SkippedOf(const Options& options, const MovieModel& movie,
                                    const std::set<MemberKey>& before,
                                    const ImportOutcome& outcome,
                                    const std::vector<UpdatedMember>& updated) {
  // A cancelled run reports no image as skipped, whatever the outcome lists.
  if (options.cancel) return {};
  std::vector<std::string> newNames;
  for (const UpdatedMember& member : updated) newNames.push_back(member.name);
  for (const auto& [lib, data] : movie.castLibs) {
    for (const auto& [number, member] : data.members) {
      // New means that the pair of library and number was not there before the import. A member
      // that was there and got new media reaches the list through `updated` instead.
      if (!before.count({lib, number}) && member.type == "bitmap" && member.name) {
        newNames.push_back(*member.name);
      }
    }
  }
  // The session hands the dialog the page's absolute path.
  return SkippedImages(outcome.images, fs::absolute(options.page).string(), newNames);
}

std::optional<bool> CheckBoxLeft(const desktop::Report& seen, int id, std::optional<bool> answer) {
  // This test comes before the command line's answer on purpose: an answer of true with no dialog
  // shown still gives none, so the callers that compare with true take the box as off.
  if (!seen.dialogShown) return std::nullopt;
  if (answer) return answer;
  for (const desktop::DialogControl& control : seen.controls) {
    if (control.id == id) return control.check != 0;
  }
  return std::nullopt;
}

// The origin shown after a value depends on whether the option was given, not on its value: an
// option given with the importer's own value is still credited to the command line.
std::vector<std::string> AssumedOptions(const Options& options, const ImportOptions& chosen) {
  const auto from = [](bool given) { return given ? " (the command line)" : " (the importer's own)"; };
  const auto onOff = [](uint8_t on) { return on != 0 ? "on" : "off"; };
  // The flags are tried in order and center is what remains, so regCenter itself is not consulted;
  // with all three at zero the line says center. The color below falls back to 32 in the same way.
  const char* registration = chosen.regDefault != 0   ? "default"
                             : chosen.regTopLeft != 0 ? "top-left"
                                                      : "center";
  const char* color = chosen.color24 != 0 ? "24" : chosen.color16 != 0 ? "16" : "32";
  std::string readers;
  for (const std::string& name : options.readers) readers += (readers.empty() ? "" : ",") + name;
  std::vector<std::string> lines = {
      std::string("registration ") + registration + from(!options.registration.empty()),
      std::string("color ") + color + from(!options.color.empty()),
      std::string("Import to Score ") + onOff(chosen.toScore) + from(options.score.has_value()),
      std::string("Import Rollover Behaviors as Norvo ") + onOff(chosen.rolloverBehaviours) +
          from(options.behaviours.has_value()),
      "readers " + (readers.empty() ? std::string("none") : readers),
      options.moviePath.empty() ? std::string("a new movie") : "the movie " + options.moviePath,
      "cast library " + std::to_string(options.castLib),
      !options.check           ? std::string(options.noPrefs ? "no preference store"
                                                  : options.prefsPath.empty()
                                                      ? "a preference store in memory for this run"
                                                      : "the preference store " + options.prefsPath)
                               : std::string("no preference store is read or written"),
  };
  // The eight lines above are in every list; from here on a line appears only when its option was
  // given, so the list's length varies.
  if (options.frame) lines.push_back("playhead frame " + std::to_string(*options.frame));
  if (options.insertAt) {
    lines.push_back((options.update == true ? "the earlier import's members from "
                                            : "new members from ") +
                    std::to_string(*options.insertAt));
  }
  if (options.update == true) {
    lines.push_back("Update Members of an Earlier Import on (the command line): the page's "
                    "images go into the earlier import's members, for this run only");
  }
  if (options.linkedPages == true) {
    lines.push_back("Import Linked Pages on (the command line): the page and the pages its "
                    "layers link to, at most " +
                    std::to_string(import_limits::kMostLinkedPages));
  }
  if (options.selection) lines.push_back("score selection " + *options.selection);
  return lines;
}

// A preference store takes precedence as a whole: once there is one, the command line's options
// are not applied here, even when it holds no usable record.
ImportOptions ChosenOptions(StandardHost& standard, const Options& options) {
  ImportOptions chosen = kInitialOptions;
  if (PreferenceStoreObject* store = standard.preferences()) {
    const auto record = store->records().find(kOptionsKey);
    // The record is copied as raw bytes over the struct, so its size must match exactly; a record
    // one byte short is ignored and the initial options stand.
    if (record != store->records().end() && record->second.bytes.size() == sizeof(chosen)) {
      std::memcpy(&chosen, record->second.bytes.data(), sizeof(chosen));
    }
    return chosen;
  }
  if (options.score) chosen.toScore = *options.score ? 1 : 0;
  if (options.behaviours) chosen.rolloverBehaviours = *options.behaviours ? 1 : 0;
  // All three flags are written together so that choosing one clears the others: "top-left" gives
  // 0, 0, 1. An empty option leaves the initial flags as they are.
  if (!options.registration.empty()) {
    chosen.regDefault = options.registration == "default";
    chosen.regCenter = options.registration == "center";
    chosen.regTopLeft = options.registration == "top-left";
  }
  if (!options.color.empty()) {
    chosen.color32Alpha = options.color == "32";
    chosen.color24 = options.color == "24";
    chosen.color16 = options.color == "16";
  }
  return chosen;
}

bool ReadPageBytes(const std::string& path, std::string* bytes, std::string* error) {
  std::string problem;
  // One byte more than the limit is asked for, so that a page of exactly the limit passes while a
  // longer one shows itself by the extra byte.
  if (!ReadRegularFileStart(path, static_cast<size_t>(import_limits::kLargestPageBytes) + 1, bytes,
                            &problem)) {
    *error = "the page \"" + TerminalText(path) + "\" cannot be read: it " + problem;
    return false;
  }
  if (bytes->size() > static_cast<size_t>(import_limits::kLargestPageBytes)) {
    // The cut-off start of the page is dropped, so the summary counts 0 bytes delivered for a page
    // that is too large.
    bytes->clear();
    *error = "the page \"" + TerminalText(path) + "\" is larger than the import reads";
    return false;
  }
  return true;
}

bool PageBytesOf(const std::string& page, ImportRun& run, std::string* error) {
  if (!run.pageBytesRead) {
    // Set before the read and whatever its result, so a failure is remembered too: later calls
    // repeat the same reason and do not open the page again. The path therefore matters only on
    // the first call.
    run.pageBytesRead = true;
    ReadPageBytes(page, &run.pageBytes, &run.pageProblem);
  }
  if (!run.pageProblem.empty()) *error = run.pageProblem;
  return run.pageProblem.empty();
}

std::optional<PageAccount> AccountOf(const Options& options, ImportRun& run, std::string* error,
                                     const UpdateFindings* update) {
  const std::string page = fs::absolute(options.page).string();
  if (!PageBytesOf(page, run, error)) return std::nullopt;
  const ImportOptions chosen = ChosenOptions(*run.standard, options);
  // An update's layers are accounted for by the members it updated: what it did is made here
  // when the caller has not made it.
  std::optional<UpdateFindings> made;
  // Findings handed in by the caller are used as they are; they are made here only for a run whose
  // update box was left on.
  if (update == nullptr &&
      CheckBoxLeft(run.outcome.desktop, IDC_UPDATE_MEMBERS, options.update) == true) {
    std::ostringstream warnings;  // said already by the run's own record
    made = ResultsOf(options, run, warnings).updated;
    // `made` is declared outside this block because `update` points into it until the account is
    // built.
    if (made) update = &*made;
  }
  std::optional<PageAccount> account =
      BuildPageAccount(CheckInputs{page, run.pageBytes, run.standard->movie(), run.before,
                                   run.outcome, chosen, AssumedOptions(options, chosen), update},
                       error);
  // The site comes after the account is built, because AddSiteToAccount looks up the places of
  // links in the account's layers.
  if (account && CheckBoxLeft(run.outcome.desktop, IDC_LINKED_PAGES, options.linkedPages) == true) {
    AddSiteToAccount(ReadSite(page), run.standard->movie(), run.before, &*account);
  }
  return account;
}

ImportResults ResultsOf(const Options& options, ImportRun& run, std::ostream& warnings) {
  ImportResults results;
  // The record is made first because FindUpdates reads it. Each call makes it anew and so writes a
  // store's save problem to `warnings` again.
  results.run = RecordOf(*run.standard, run.outcome, warnings);
  const bool update = CheckBoxLeft(run.outcome.desktop, IDC_UPDATE_MEMBERS, options.update) == true;
  if (update) {
    results.updated = FindUpdates(run.standard->movie(), run.lookBefore, results.run);
    AddUpdateContext(*results.updated, run.standard->movie(), run.outcome.images);
  }
  return results;
}

SummaryFacts SummaryFactsOf(const Options& options, ImportRun& run,
                            const ImportResults& results) {
  const MovieModel& movie = run.standard->movie();
  const ImportOutcome& outcome = run.outcome;
  const std::optional<UpdateFindings>& updated = results.updated;
  // The values are matched to the members of SummaryFacts by position, so a change to their order
  // there must be followed here. The empty ones are filled in below where they apply.
  SummaryFacts facts{movie, run.before, results.run, {}, {}, false, options.verbose, options.cancel,
                     {}, {}, {}, {}, {}, {}};
  facts.skipped =
      SkippedOf(options, movie, run.before, outcome,
                updated ? updated->members : std::vector<UpdatedMember>{});
  if (updated && results.run.result == ErrUpdateRefused) {
    // A refused update makes nothing of any image: only the images the host refused are news.
    std::erase_if(facts.skipped, [](const SkippedImage& image) { return !image.failed; });
  }
  facts.toScore = CheckBoxLeft(outcome.desktop, IDC_IMPORT_TO_SCORE, options.score);
  facts.behaviours = CheckBoxLeft(outcome.desktop, IDC_ROLLOVER_BEHAVIOURS, options.behaviours);
  // Whether the page can be read to its end, from the run's one read of it: a second open with
  // the C library would wait for ever on a page swapped for a FIFO during the import.
  if (!options.cancel) {
    // PageBytesOf writes the reason only on failure, so this stays empty for a page that was read.
    std::string problem;
    facts.pageRead.failed = !PageBytesOf(fs::absolute(options.page).string(), run, &problem);
    facts.pageRead.delivered = run.pageBytes.size();
    facts.pageRead.error = problem;
  }
  if (updated) {
    // The capture refers to results.updated itself, not to a copy, so `results` must still exist
    // when the summary calls this.
    facts.printUpdate = [&updated](std::ostream& out) { PrintUpdate(out, *updated); };
  }
  const bool linked =
      CheckBoxLeft(outcome.desktop, IDC_LINKED_PAGES, options.linkedPages) == true;
  if (linked && !options.cancel && results.run.result == kOk) {
    // A box with no known state counts as on here: none and true give navigation, while a false
    // for either one takes it away.
    const bool navigation = facts.behaviours != false && facts.toScore != false;
    // The site is read now and stored in the function, so printing later does not touch the disk;
    // the movie and the members before are only referred to.
    facts.printSite = [site = ReadSite(options.page), &movie, &before = run.before, navigation](
                          std::ostream& out) { PrintSite(out, site, movie, before, navigation); };
  }
  return facts;
}
