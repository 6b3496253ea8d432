// lumora-import: imports an exported HTML page into a movie the way the author does it in the
// application: the stand-in host loads the importer module, hands its instance the preference
// store and the asset callback, and calls RunImport; the open-file dialog is answered by the
// simulated user from the command line's options. Afterwards it prints what the import left
// (a short summary, or the movie document with --json) and can save the movie for a later run.
//
// Exit status: 0 when the import answers 0, 1 when it answers an error code (or the module cannot
// be brought in), 2 for a usage error.
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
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
#include "tools/common/png_file.h"
#include "account/import_run.h"
#include "account/page_check.h"
#include "account/report.h"
#include "account/summary.h"
#include "account/update_summary.h"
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
  request.linkedPages = options.linkedPages;
  request.dialogPicture = !options.dialogPicturePath.empty();
  request.failCall = options.failCall;
  request.failOperation = options.failOperation;
  request.faultCode = kHostErrRefused;
  return request;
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

// The report is written as it is made, never held whole.
bool WriteReport(const std::string& path, const ReportInputs& inputs, std::string* error) {
  return ReplaceFileWith(
      path, [&inputs](const TextPut& put, std::string*) { return WriteImportReport(inputs, put); },
      error);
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
                  const ReportInputs* report, const desktop::Report& seen,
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
         if (report == nullptr) {
           *error = "not written: the page could not be accounted for";
           return false;
         }
         return WriteReport(path, *report, error);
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

// Answers the exit status when the run ends before the import answers: a usage error when the
// movie cannot be loaded, a failure when the module cannot be brought in. When --save names the
// file --movie loads, *loaded gets its stamp from before it was loaded.
std::optional<int> StartImport(const Options& options, ImportRun* run,
                               std::optional<MovieStamp>* loaded = nullptr) {
  desktop::Reset();
  Faults::Clear();
  StandardHost& standard = run->standard.emplace(HostOptions(options));
  MovieModel& movie = standard.movie();
  if (loaded != nullptr && !options.savePath.empty() && !options.moviePath.empty() &&
      SameFile(options.moviePath, options.savePath)) {
    std::string problem;
    *loaded = StampOf(options.moviePath, &problem);
    if (!*loaded) {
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

// lumora-import --check: the import run in memory as for an import, then the account of the page
// drawn from the module's readers and from what the host saw; nothing is written.
int RunCheck(const Options& options) {
  ImportRun run;
  if (const std::optional<int> ended = StartImport(options, &run)) return *ended;
  // --check --update runs the update's checks: the account says what it refused or updated.
  std::optional<UpdateFindings> updated;
  if (options.update == true) updated = ResultsOf(options, run, std::cerr).updated;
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
    const ReportInputs report{*account, run.standard->movie(), run.pageBytes, true,
                              updated ? &*updated : nullptr};
    if (std::string problem; !WriteReport(options.reportPath, report, &problem)) {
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
  std::optional<MovieStamp> loaded;
  if (const std::optional<int> ended = StartImport(options, &started, &loaded)) return *ended;
  StandardHost& standard = *started.standard;
  MovieModel& movie = standard.movie();
  const ImportOutcome& outcome = started.outcome;
  // Made once: the summary and the report both read them.
  const ImportResults results = ResultsOf(options, started, std::cerr);
  const RunRecord& run = results.run;
  const std::optional<UpdateFindings>& updated = results.updated;
  SummaryFacts facts = SummaryFactsOf(options, started, results);
  LetGoOfTheModule(standard, outcome, &facts);

  // The document is made only when it is written: for a long score it costs more than the import.
  const bool wantDocument = options.json || !options.savePath.empty();
  // With --save, both name media files as the saved document does: relative to its folder.
  const std::string folder = options.savePath.empty() ? "" : DocumentFolderOf(options.savePath);
  const std::string document =
      wantDocument ? DocumentToJson(movie, run, folder).dump(2) + "\n" : "";
  int exitCode = run.result == kOk ? 0 : kExitImportFailed;
  // The report tells the page's layers from what the import made of them, as --check does.
  std::optional<PageAccount> account;
  std::optional<ReportInputs> report;
  if (!options.reportPath.empty()) {
    std::string error;
    if ((account = AccountOf(options, started, &error, updated ? &*updated : nullptr))) {
      report.emplace(ReportInputs{*account, movie, started.pageBytes, false,
                                  updated ? &*updated : nullptr});
    } else {
      std::cerr << "--report: " << error << "\n";
      exitCode = kExitImportFailed;
    }
  }
  // A preference store that could not be written fails the run. One whose lock another process
  // held past the wait leaves the author's options unstored, so nothing of the movie is written.
  const PreferenceStoreObject* store = standard.preferences();
  if (store != nullptr && store->saveFailed()) exitCode = kExitImportFailed;
  const bool lockGaveUp = store != nullptr && store->lockGaveUp();
  Options writing = options;
  if (lockGaveUp) {
    std::cerr << "lumora-import: the movie's outputs are not written, since the options could "
                 "not be stored\n";
    writing.savePath.clear();
    writing.renderPath.clear();
    writing.reportPath.clear();
  }
  const Withheld withheld =
      WithheldOutputs(options, updated.has_value(), loaded.has_value(), run.result);
  if (!WriteOutputs(writing, movie, document, report ? &*report : nullptr, outcome.desktop,
                    loaded, withheld,
                    &facts.written)) {
    exitCode = kExitImportFailed;
  }
  if (options.json && !lockGaveUp) std::cout << document;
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
