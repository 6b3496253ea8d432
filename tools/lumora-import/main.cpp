// lumora-import: imports an exported HTML page into a movie the way the author does it in the
// application: the stand-in host loads the importer module, hands its instance the preference
// store and the asset callback, and calls RunImport; the open-file dialog is answered by the
// simulated user from the command line's options. Afterwards it prints what the import left
// (a short summary, or the movie document with --json) and can save the movie for a later run.
//
// Exit status: 0 when the import answers 0, 1 when it answers an error code (or the module cannot
// be brought in), 2 for a usage error.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "hostsim/core/faults.h"
#include "hostsim/core/host_codes.h"
#include "hostsim/desktop/desktop.h"
#include "hostsim/files/replace_file.h"
#include "hostsim/movie/movie_document.h"
#include "hostsim/movie/movie_model.h"
#include "hostsim/session/import_session.h"
#include "hostsim/session/standard_host.h"
#include "resources/resource_ids.h"
#include "tools/common/png_file.h"
#include "importer/preferences.h"
#include "inspect/page_check.h"
#include "inspect/report.h"
#include "inspect/skipped_images.h"
#include "inspect/summary.h"
#include "inspect/update_summary.h"
#include "command_line.h"
#include "dialog_report.h"
#include "movie_stamp.h"
#include "render.h"

namespace fs = std::filesystem;
using namespace hostsim;

namespace {

// The items of the dialog's two lists, as the author picks them.
const std::map<std::string, int> kRegistrationItems = {{"default", 0}, {"center", 1}, {"top-left", 2}};
const std::map<std::string, int> kColorItems = {{"32", 0}, {"24", 1}, {"16", 2}};

StandardHostOptions HostOptions(const Options& options) {
  StandardHostOptions host;
  host.readers = options.readers;
  host.preferenceStore = !options.noPrefs;
  if (!options.prefsPath.empty()) host.preferencesFile = options.prefsPath;
  return host;
}

// The movie as the author has it open before choosing the menu entry. Answers false with the
// reason when the saved movie cannot be loaded.
bool PrepareMovie(const Options& options, MovieModel& movie, std::string* error) {
  if (!options.moviePath.empty() && !LoadMovieFile(options.moviePath, movie, error)) {
    *error = "--movie: " + *error;
    return false;
  }
  if (options.frame) movie.frame = *options.frame;
  if (options.selection) {
    SelectionValue selection;
    // Text that is no selection list is given back by "String" as it stands.
    if (ParseSelection(*options.selection, &selection)) {
      movie.scoreSelection = selection;
    } else {
      movie.scoreSelection = *options.selection;
    }
  }
  movie.insertAt = options.insertAt;
  movie.EnsureCastLib(options.castLib);
  movie.activeCastLib = options.castLib;
  return true;
}

// The simulated author: sets what the command line asked for, leaves the rest as the dialog
// shows it, then chooses the page or cancels.
ImportRequest BuildRequest(const Options& options) {
  ImportRequest request;
  request.modulePath = options.modulePath;
  request.page = options.page;
  request.cancel = options.cancel;
  if (!options.registration.empty()) request.registrationItem = kRegistrationItems.at(options.registration);
  if (!options.color.empty()) request.colorItem = kColorItems.at(options.color);
  request.toScore = options.score;
  request.rolloverBehaviours = options.behaviours;
  request.updateMembers = options.update;
  request.dialogPicture = !options.dialogPicturePath.empty();
  request.failCall = options.failCall;
  request.failOperation = options.failOperation;
  request.faultCode = kHostErrRefused;
  return request;
}

RunRecord RecordOf(StandardHost& standard, const ImportOutcome& outcome) {
  RunRecord run;
  run.result = *outcome.result;
  run.messages = outcome.messages;
  if (PreferenceStoreObject* store = standard.preferences()) {
    for (const auto& [key, record] : store->records()) run.preferences[key] = record.bytes;
    if (!store->saveProblem().empty()) std::cerr << "--prefs: " << store->saveProblem() << "\n";
  }
  run.ledger = outcome.ledger;
  return run;
}

// The application lets go of the module when the import is done; it may do so only once
// DllCanUnloadNow answers 0, and the loader notes it when the answer is otherwise.
void LetGoOfTheModule(StandardHost& standard, const ImportOutcome& outcome, SummaryFacts* facts) {
  ModuleLoader& loader = standard.loader();
  facts->unloaded = loader.loaded() && loader.Unload() == kOk && !loader.loaded();
  facts->problems = loader.problems();
  for (const std::string& problem : outcome.desktop.problems) {
    facts->problems.push_back("dialog: " + problem);
  }
}

// `updated`: the members an update gave new media, whose images are no more skipped than the
// members an import creates.
std::vector<SkippedImage> SkippedOf(const Options& options, const MovieModel& movie,
                                    const std::set<MemberKey>& before,
                                    const ImportOutcome& outcome,
                                    const std::vector<UpdatedMember>& updated) {
  if (options.cancel) return {};
  std::vector<std::string> newNames;
  for (const UpdatedMember& member : updated) newNames.push_back(member.name);
  for (const auto& [lib, data] : movie.castLibs) {
    for (const auto& [number, member] : data.members) {
      if (!before.count({lib, number}) && member.type == "bitmap" && member.name) {
        newNames.push_back(*member.name);
      }
    }
  }
  // The session hands the dialog the page's absolute path.
  return SkippedImages(outcome.images, fs::absolute(options.page).string(), newNames);
}

// A check box of the dialog as the author left it: the command line's answer, else the state it
// opened with; none when the dialog did not show.
std::optional<bool> CheckBoxLeft(const desktop::Report& seen, int id, std::optional<bool> answer) {
  if (!seen.dialogShown) return std::nullopt;
  if (answer) return answer;
  for (const desktop::DialogControl& control : seen.controls) {
    if (control.id == id) return control.check != 0;
  }
  return std::nullopt;
}

// One file the run writes when its option names it.
struct Output {
  const char* option;
  const std::string& path;
  const char* what;  // how the summary names what was written there
  std::function<bool(const std::string& path, std::string* error)> write;
};

// What the run must not write, by option, and why: the movie of a run that ended with an error
// would replace the saved one with a half-done or refused result.
using Withheld = std::map<std::string, std::string>;

Withheld WithheldOutputs(const Options& options, bool update, bool intoLoadedFile,
                         ResultCode result) {
  Withheld withheld;
  if (result == kOk) return withheld;
  const std::string file = options.savePath.empty() ? "" : " \"" + options.savePath + "\"";
  if (update && result == ErrUpdateRefused) {
    withheld["--save"] = "not written: the update was refused, so nothing of the movie is saved" +
                         std::string(intoLoadedFile ? " and" + file + " is as it was" : "");
    withheld["--render"] = "not drawn: the update was refused, and the movie is as it was";
  } else if (update) {
    withheld["--save"] = "not written: the update ended with an error, and a movie updated in "
                         "part is not saved" +
                         std::string(intoLoadedFile ? ";" + file + " is as it was" : "");
    withheld["--render"] = "not drawn: the update ended with an error";
  } else if (intoLoadedFile) {
    withheld["--save"] = "not written: the import ended with an error, and" + file +
                         " is as it was";
  }
  return withheld;
}

// Writes every output asked for, noting each written in *written; answers false when one could
// not be written (each said on standard error, and the others still written). An output in
// `withheld` is not written and its reason said; --save replaces the movie loaded with --movie
// only while that file is still the one loaded (`loaded`).
bool WriteOutputs(const Options& options, const MovieModel& movie, const std::string& document,
                  const std::string& report, const desktop::Report& seen,
                  const std::optional<MovieStamp>& loaded, const Withheld& withheld,
                  std::vector<std::string>* written) {
  const Output outputs[] = {
      {"--save", options.savePath, "movie saved to ",
       [&](const std::string& path, std::string* error) {
         if (loaded) {
           if (std::string changed = ChangedSince(path, *loaded); !changed.empty()) {
             *error = std::move(changed);
             return false;
           }
         }
         return ReplaceFileContents(path, document, error);
       }},
      {"--dialog-report", options.dialogReportPath, "dialog report written to ",
       [&](const std::string& path, std::string* error) {
         // A path the dialog showed may be in any bytes: shown, not thrown.
         return ReplaceFileContents(
             path,
             DialogReportJson(seen).dump(2, ' ', false, nlohmann::json::error_handler_t::replace) +
                 "\n",
             error);
       }},
      {"--dialog-picture", options.dialogPicturePath, "dialog picture written to ",
       [&](const std::string& path, std::string* error) {
         if (seen.pictureRgb.empty()) {
           *error = "no picture of the dialog was taken";
           return false;
         }
         return WritePngFile(path, seen.pictureRgb, seen.pictureWidth, seen.pictureHeight, error);
       }},
      {"--render", options.renderPath, "frame drawn to ",
       [&](const std::string& path, std::string* error) { return RenderFrame(movie, path, error); }},
      {"--report", options.reportPath, "report written to ",
       [&](const std::string& path, std::string* error) {
         if (report.empty()) {
           *error = "not written: the page could not be accounted for";
           return false;
         }
         return ReplaceFileContents(path, report, error);
       }},
  };
  bool allWritten = true;
  for (const Output& output : outputs) {
    if (output.path.empty()) continue;
    if (const auto reason = withheld.find(output.option); reason != withheld.end()) {
      std::cerr << output.option << ": " << reason->second << "\n";
      continue;
    }
    std::string error;
    if (output.write(output.path, &error)) {
      written->push_back(output.what + fs::absolute(output.path).string());
    } else {
      std::cerr << output.option << ": " << error << "\n";
      allWritten = false;
    }
  }
  return allWritten;
}

// The options the check ran the import with, one line each, and where each came from.
std::vector<std::string> AssumedOptions(const Options& options, const ImportOptions& chosen) {
  const auto from = [](bool given) { return given ? " (the command line)" : " (the importer's own)"; };
  const auto onOff = [](uint8_t on) { return on != 0 ? "on" : "off"; };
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
  if (options.selection) lines.push_back("score selection " + *options.selection);
  return lines;
}

// The options the import ran with, as the dialog stored them in the preference store; without
// a store, the importer's own as the command line changed them.
ImportOptions ChosenOptions(StandardHost& standard, const Options& options) {
  ImportOptions chosen{1, 0, 1, 0, 1, 0, 0, 1};
  if (PreferenceStoreObject* store = standard.preferences()) {
    const auto record = store->records().find(kOptionsKey);
    if (record != store->records().end() && record->second.bytes.size() == sizeof(chosen)) {
      std::memcpy(&chosen, record->second.bytes.data(), sizeof(chosen));
    }
    return chosen;
  }
  if (options.score) chosen.toScore = *options.score ? 1 : 0;
  if (options.behaviours) chosen.rolloverBehaviours = *options.behaviours ? 1 : 0;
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

// The page's bytes for the report; the page was found a regular file of a size the import reads.
std::string PageText(const std::string& page) {
  std::ifstream in(page, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// What both runs start from: the host made afresh as the command line sets it up, the movie as
// the author has it open, its members (and, for an import, its look) before, and the import as
// the author chose it from the menu.
struct ImportRun {
  std::optional<StandardHost> standard;
  std::set<MemberKey> before;
  MovieLook lookBefore;  // taken for an import only: --check lists no update
  ImportOutcome outcome;
  // The file --movie loaded, when --save names it too: it is replaced only while it is unchanged.
  std::optional<MovieStamp> loaded;
};

// Answers the exit status when the run ends before the import answers: a usage error when the
// movie cannot be loaded, a failure when the module cannot be brought in.
std::optional<int> StartImport(const Options& options, ImportRun* run) {
  desktop::Reset();
  Faults::Clear();
  StandardHost& standard = run->standard.emplace(HostOptions(options));
  MovieModel& movie = standard.movie();
  if (!options.check && !options.savePath.empty() && !options.moviePath.empty() &&
      SameFile(options.moviePath, options.savePath)) {
    std::string problem;
    run->loaded = StampOf(options.moviePath, &problem);
    if (!run->loaded) {
      std::cerr << "--movie: \"" << options.moviePath << "\" cannot be read: " << problem << "\n";
      return kExitImportFailed;
    }
  }
  if (std::string error; !PrepareMovie(options, movie, &error)) {
    std::cerr << error << "\n";
    return kExitUsage;
  }
  if (PreferenceStoreObject* store = standard.preferences(); store && !store->loadProblem().empty()) {
    std::cerr << "--prefs: " << store->loadProblem() << "\n";
  }
  run->before = MemberKeys(movie);
  if (!options.check || options.update == true) run->lookBefore = LookOf(movie);
  run->outcome = RunImportSession(standard, BuildRequest(options));
  if (!run->outcome.result) {
    std::cerr << "lumora-import: " << run->outcome.error << "\n";
    return kExitImportFailed;
  }
  return std::nullopt;
}

// The account of the page the check prints and the report is drawn from; none with the reason
// in *error when the page cannot be read.
std::optional<PageAccount> AccountOf(const Options& options, ImportRun& run, std::string* error,
                                     const UpdateFindings* update) {
  const ImportOptions chosen = ChosenOptions(*run.standard, options);
  return BuildPageAccount(CheckInputs{fs::absolute(options.page).string(), run.standard->movie(),
                                      run.before, run.outcome, chosen,
                                      AssumedOptions(options, chosen), update},
                          error);
}

// lumora-import --check: the import run in memory as for an import, then the account of the page
// drawn from the module's readers and from what the host saw; nothing is written.
int RunCheck(const Options& options) {
  ImportRun run;
  if (const std::optional<int> ended = StartImport(options, &run)) return *ended;
  // --check --update runs the update's checks: the account says what it refused or updated.
  std::optional<UpdateFindings> updated;
  if (options.update == true) {
    updated = FindUpdates(run.standard->movie(), run.lookBefore,
                          RecordOf(*run.standard, run.outcome));
    AddUpdateContext(*updated, run.standard->movie(), run.outcome.images);
  }
  std::string error;
  const std::optional<PageAccount> account =
      AccountOf(options, run, &error, updated ? &*updated : nullptr);
  if (!account) {
    std::cerr << "lumora-import: " << error << "\n";
    return kExitImportFailed;
  }
  if (options.json) {
    std::cout << AccountJson(*account);
  } else {
    PrintAccountText(std::cout, *account);
  }
  if (!options.reportPath.empty()) {
    const std::string report = ImportReportHtml(ReportInputs{
        *account, run.standard->movie(), PageText(account->page), true, updated ? &*updated : nullptr});
    if (std::string problem; !ReplaceFileContents(options.reportPath, report, &problem)) {
      std::cerr << "--report: " << problem << "\n";
      return kExitImportFailed;
    }
  }
  return CheckExitStatus(*account);
}

}  // namespace

int Run(int argc, char** argv) {
  Options options;
  if (const std::optional<int> done = ParseCommandLine(argc, argv, &options)) return *done;
  if (const std::string problem = PathProblem(options); !problem.empty()) {
    std::cerr << "lumora-import: " << problem << "\n";
    return kExitUsage;
  }
  if (options.check) return RunCheck(options);

  ImportRun started;
  if (const std::optional<int> ended = StartImport(options, &started)) return *ended;
  StandardHost& standard = *started.standard;
  MovieModel& movie = standard.movie();
  const std::set<MemberKey>& before = started.before;
  const ImportOutcome& outcome = started.outcome;
  const RunRecord run = RecordOf(standard, outcome);
  SummaryFacts facts{movie, before, run, {}, {}, false, options.verbose, options.cancel, {}, {}, {},
                     {}};
  LetGoOfTheModule(standard, outcome, &facts);
  const bool update = CheckBoxLeft(outcome.desktop, IDC_UPDATE_MEMBERS, options.update) == true;
  // Made once: the summary and the report both read it.
  std::optional<UpdateFindings> updated =
      update ? std::optional(FindUpdates(movie, started.lookBefore, run)) : std::nullopt;
  if (updated) AddUpdateContext(*updated, movie, outcome.images);
  facts.skipped =
      SkippedOf(options, movie, before, outcome,
                updated ? updated->members : std::vector<UpdatedMember>{});
  if (update && run.result == ErrUpdateRefused) {
    // A refused update makes nothing of any image: only the images the host refused are news.
    std::erase_if(facts.skipped, [](const SkippedImage& image) { return !image.failed; });
  }
  facts.toScore = CheckBoxLeft(outcome.desktop, IDC_IMPORT_TO_SCORE, options.score);
  facts.behaviours = CheckBoxLeft(outcome.desktop, IDC_ROLLOVER_BEHAVIOURS, options.behaviours);
  if (update) {
    facts.printUpdate = [&updated](std::ostream& out) { PrintUpdate(out, *updated); };
  }

  // The document is made only when it is written: for a long score it costs more than the import.
  const bool wantDocument = options.json || !options.savePath.empty();
  // With --save, both name media files as the saved document does: relative to its folder.
  const std::string folder = options.savePath.empty() ? "" : DocumentFolderOf(options.savePath);
  const std::string document =
      wantDocument ? DocumentToJson(movie, run, folder).dump(2) + "\n" : "";
  int exitCode = run.result == kOk ? 0 : kExitImportFailed;
  // The report tells the page's layers from what the import made of them, as --check does.
  std::string report;
  if (!options.reportPath.empty()) {
    std::string error;
    if (const std::optional<PageAccount> account =
            AccountOf(options, started, &error, updated ? &*updated : nullptr)) {
      report = ImportReportHtml(ReportInputs{*account, movie, PageText(account->page), false,
                                             updated ? &*updated : nullptr});
    } else {
      std::cerr << "--report: " << error << "\n";
      exitCode = kExitImportFailed;
    }
  }
  const Withheld withheld =
      WithheldOutputs(options, update, started.loaded.has_value(), run.result);
  if (!WriteOutputs(options, movie, document, report, outcome.desktop, started.loaded, withheld,
                    &facts.written)) {
    exitCode = kExitImportFailed;
  }
  if (options.json) std::cout << document;
  PrintSummary(options.json ? std::cerr : std::cout, facts);
  return exitCode;
}

// No exception leaves the program: whatever escapes is said as a message, and the run failed.
int main(int argc, char** argv) {
  try {
    return Run(argc, argv);
  } catch (const std::exception& e) {
    std::cerr << "lumora-import: " << e.what() << "\n";
  } catch (...) {
    std::cerr << "lumora-import: an unexpected error\n";
  }
  return kExitImportFailed;
}
