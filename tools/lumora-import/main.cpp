// lumora-import: imports an exported HTML page into a movie the way the author does it in the
// application: the stand-in host loads the importer module, hands its instance the preference
// store and the asset callback, and calls RunImport; the open-file dialog is answered by the
// simulated user from the command line's options. Afterwards it prints what the import left
// (a short summary, or the movie document with --json) and can save the movie for a later run.
//
// Exit status: 0 when the import answers 0, 1 when it answers an error code (or the module cannot
// be brought in), 2 for a usage error.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "host/plugin_abi.h"
#include "hostsim/core/faults.h"
#include "hostsim/core/host_codes.h"
#include "hostsim/session/import_session.h"
#include "hostsim/core/ledger.h"
#include "hostsim/desktop/desktop.h"
#include "hostsim/files/regular_file.h"
#include "hostsim/files/replace_file.h"
#include "hostsim/platform/platform.h"
#include "hostsim/movie/movie_document.h"
#include "hostsim/movie/movie_model.h"
#include "hostsim/session/standard_host.h"
#include "../common/png_file.h"
#include "dialog_report.h"
#include "render.h"
#include "skipped_images.h"

namespace fs = std::filesystem;
using namespace hostsim;

namespace {

// The items of the dialog's two lists, as the author picks them.
const std::map<std::string, int> kRegistrationItems = {{"default", 0}, {"center", 1}, {"top-left", 2}};
const std::map<std::string, int> kColorItems = {{"32", 0}, {"24", 1}, {"16", 2}};

constexpr int kExitImportFailed = 1;
constexpr int kExitUsage = 2;
// The import's own bound on the layers it takes from one page.
constexpr int kMostImageLayers = 98;
// The longest page path the import's file dialog holds (its buffer less the NUL).
constexpr size_t kLongestPagePath = 1023;

struct Options {
  std::string page;
  std::string moviePath;
  std::string savePath;
  bool json = false;
  std::string renderPath;
  std::string registration;
  std::string color;
  bool score = false;
  bool behaviours = false;
  bool cancel = false;
  std::optional<int32_t> frame;
  std::optional<std::string> selection;
  std::optional<int32_t> insertAt;
  int32_t castLib = 1;
  std::string prefsPath;
  bool noPrefs = false;
  std::string readers = "png,gif,jpeg";
  // Beside the program, unless the build names the folder it puts the module in.
  std::string modulePath =
      *LM_DEFAULT_MODULE_DIR ? std::string(LM_DEFAULT_MODULE_DIR) : platform::ProgramFolder();
  std::string dialogReportPath;
  std::string dialogPicturePath;
  int64_t failCall = 0;
  std::string failOperation;
};

std::vector<std::string> SplitReaders(const std::string& list) {
  std::vector<std::string> names;
  std::stringstream in(list);
  std::string name;
  while (std::getline(in, name, ',')) {
    if (!name.empty()) names.push_back(name);
  }
  return names;
}

// The simulated author: sets what the command line asked for, leaves the rest as the dialog
// shows it, then chooses the page or cancels.

struct MemberKey {
  int32_t castLib;
  int32_t member;
  bool operator<(const MemberKey& o) const {
    return castLib != o.castLib ? castLib < o.castLib : member < o.member;
  }
};

std::set<MemberKey> MemberKeys(const MovieModel& model) {
  std::set<MemberKey> keys;
  for (const auto& [lib, data] : model.castLibs) {
    for (const auto& [number, member] : data.members) keys.insert({lib, number});
  }
  return keys;
}

// "channel 1001" or "channels 1001 to 1004".
std::string Span(const std::string& noun, const std::set<int32_t>& numbers) {
  if (numbers.size() == 1) return noun + " " + std::to_string(*numbers.begin());
  return noun + "s " + std::to_string(*numbers.begin()) + " to " + std::to_string(*numbers.rbegin());
}

void PrintSummary(std::ostream& out, const MovieModel& model, const std::set<MemberKey>& before,
                  const RunRecord& run, const std::vector<SkippedImage>& skipped,
                  const std::vector<std::string>& problems, bool unloaded) {
  std::vector<std::string> created;
  std::vector<std::string> names;
  for (const auto& [lib, data] : model.castLibs) {
    for (const auto& [number, member] : data.members) {
      if (before.count({lib, number})) continue;
      std::string line = "  member " + std::to_string(number) + " of castLib " +
                         std::to_string(lib) + ": " + member.type;
      if (member.name) line += " \"" + *member.name + "\"";
      if (const MediaRecord* media = model.media->Get(member.media)) {
        line += " " + media->format + " " + std::to_string(media->width) + "x" +
                std::to_string(media->height) + ", depth " + std::to_string(media->depth);
      }
      created.push_back(line);
    }
  }
  out << "members created: " << created.size() << "\n";
  for (const std::string& line : created) out << line << "\n";
  int bitmaps = 0;
  for (const auto& [lib, data] : model.castLibs) {
    for (const auto& [number, member] : data.members) {
      bitmaps += !before.count({lib, number}) && member.type == "bitmap" ? 1 : 0;
    }
  }
  if (bitmaps >= kMostImageLayers) {
    out << "the import takes at most " << kMostImageLayers
        << " image layers: the page was not read further\n";
  }
  if (!skipped.empty()) {
    out << "images not imported: " << skipped.size() << "\n";
    for (const SkippedImage& image : skipped) {
      out << "  " << image.source << ": " << image.reason << "\n";
    }
  }
  int failed = 0;
  for (const StatementRecord& s : model.statements) failed += s.ok ? 0 : 1;
  if (!model.statements.empty()) {
    out << "statements run: " << model.statements.size();
    if (failed) out << " (" << failed << " failed)";
    out << "\n";
  }
  for (const StatementRecord& s : model.statements) {
    if (!s.ok) out << "  failed: " << s.text << " (" << s.reason << ")\n";
  }
  if (!model.refusedChannels.empty()) {
    out << "sprites not placed: the score has no " << Span("channel", model.refusedChannels)
        << " (its last channel is " << model.maxChannels << ")\n";
  }
  if (!model.refusedFrames.empty()) {
    out << "sprites not placed: the score refused to store " << Span("frame", model.refusedFrames)
        << " (its last frame is " << model.maxFrames << ")\n";
  }
  if (run.messages.empty()) {
    out << "message: none\n";
  } else {
    for (const std::string& message : run.messages) out << "message: " << message << "\n";
  }
  if (!run.ledger.Clean()) {
    out << "ledger: " << run.ledger.references << " references, " << run.ledger.handles
        << " handles, " << run.ledger.globalBlocks << " global blocks, " << run.ledger.values
        << " values still held\n";
  }
  for (const std::string& problem : problems) out << "host: " << problem << "\n";
  if (unloaded) out << "module: unloaded, DllCanUnloadNow answered 0\n";
  out << "result: " << ResultText(run.result) << "\n";
}


}  // namespace

// Paths are taken in the form the caller's system writes them (a Linux path under Wine too).
const CLI::Validator kPath(
    [](std::string& path) {
      path = platform::PathFromCommandLine(path);
      return std::string();
    },
    "PATH");

int Run(int argc, char** argv) {
  Options options;
  CLI::App app{"Imports an exported HTML page into a movie, as the author does with "
               "\"Images from Lumora HTML...\"."};
  // Paths begin with a slash on Linux; they are no "/option" on Windows either.
  app.allow_windows_style_options(false);
  app.add_option("PAGE.html", options.page, "the exported page")->required()->transform(kPath);
  app.add_option("--movie", options.moviePath, "import into the movie saved in FILE")
      ->transform(kPath)
      ->check(CLI::ExistingFile);
  app.add_option("--save", options.savePath, "write the movie after the import (JSON)")
      ->transform(kPath);
  app.add_flag("--json", options.json, "print the movie document on standard output only");
  app.add_option("--render", options.renderPath,
                 "draw the playhead's frame of the score into PNG")
      ->transform(kPath);
  app.add_option("--registration", options.registration, "registration mode")
      ->check(CLI::IsMember({"default", "center", "top-left"}));
  app.add_option("--color", options.color, "colour depth of the new members")
      ->check(CLI::IsMember({"32", "24", "16"}));
  CLI::Option* score =
      app.add_flag("--score,!--no-score", options.score, "Import to Score on or off");
  CLI::Option* behaviours = app.add_flag("--behaviours,!--no-behaviours", options.behaviours,
                                         "Import Rollover Behaviors as Norvo on or off");
  app.add_flag("--cancel", options.cancel, "cancel the dialog");
  app.add_option("--frame", options.frame, "playhead frame before the import")
      ->check(CLI::Range(1, 32000));
  app.add_option("--selection", options.selection, "the score selection as String gives it");
  app.add_option("--insert-at", options.insertAt, "member number of the insertion point")
      ->check(CLI::Range(1, 32000));
  app.add_option("--cast-lib", options.castLib, "the movie's activeCastLib")
      ->check(CLI::Range(1, 1000));
  CLI::Option* prefs =
      app.add_option("--prefs", options.prefsPath, "the preference store's file")->transform(kPath);
  app.add_flag("--no-prefs", options.noPrefs, "no preference store at all")->excludes(prefs);
  app.add_option("--readers", options.readers, "installed readers, a subset of png,gif,jpeg");
  app.add_option("--module", options.modulePath, "the importer library or its plug-in folder")
      ->transform(kPath);
  app.add_option("--dialog-report", options.dialogReportPath,
                 "write the dialog's controls and the message boxes as the author saw them (JSON)")
      ->transform(kPath);
#if defined(_WIN32)
  app.add_option("--dialog-picture", options.dialogPicturePath,
                 "save a picture of the open-file dialog as it opened (PNG)")
      ->transform(kPath);
#endif
  app.add_option("--fail-call", options.failCall, "make the N-th host call answer an error")
      ->check(CLI::PositiveNumber);
  app.add_option("--fail-op", options.failOperation,
                 "make the first call of Interface.Operation answer an error");
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    const int code = app.exit(e);
    return code == 0 ? 0 : kExitUsage;
  }
  // The page is opened by the module with the standard library, which would wait for ever on a
  // FIFO and reads a folder as an empty page: only a regular file goes to the import.
  if (const std::string problem = RegularFileProblem(options.page); !problem.empty()) {
    std::cerr << "lumora-import: the page \"" << options.page << "\" " << problem << "\n";
    return kExitUsage;
  }
  if (const size_t length = fs::absolute(options.page).string().size(); length > kLongestPagePath) {
    std::cerr << "lumora-import: the page \"" << options.page << "\" has a path of " << length
              << " characters, more than the " << kLongestPagePath
              << " the import's file dialog takes\n";
    return kExitUsage;
  }

  StandardHostOptions hostOptions;
  hostOptions.readers.clear();
  for (const std::string& name : SplitReaders(options.readers)) {
    if (ReaderFormatId(name) == 0) {
      std::cerr << "--readers: unknown reader \"" << name << "\" (png, gif, jpeg)\n";
      return kExitUsage;
    }
    hostOptions.readers.push_back(name);
  }
  hostOptions.preferenceStore = !options.noPrefs;
  if (!options.prefsPath.empty()) hostOptions.preferencesFile = options.prefsPath;

  desktop::Reset();
  Faults::Clear();
  StandardHost standard(hostOptions);
  MovieModel& movie = standard.movie();

  if (!options.moviePath.empty()) {
    std::string error;
    if (!LoadMovieFile(options.moviePath, movie, &error)) {
      std::cerr << "--movie: " << error << "\n";
      return kExitUsage;
    }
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
  if (PreferenceStoreObject* store = standard.preferences(); store && !store->loadProblem().empty()) {
    std::cerr << "--prefs: " << store->loadProblem() << "\n";
  }

  ImportRequest request;
  request.modulePath = options.modulePath;
  request.page = options.page;
  request.cancel = options.cancel;
  if (!options.registration.empty()) request.registrationItem = kRegistrationItems.at(options.registration);
  if (!options.color.empty()) request.colorItem = kColorItems.at(options.color);
  if (score->count() > 0) request.toScore = options.score;
  if (behaviours->count() > 0) request.rolloverBehaviours = options.behaviours;
  request.dialogPicture = !options.dialogPicturePath.empty();
  request.failCall = options.failCall;
  request.failOperation = options.failOperation;
  request.faultCode = kHostErrRefused;

  const std::set<MemberKey> before = MemberKeys(movie);
  const ImportOutcome outcome = RunImportSession(standard, request);
  if (!outcome.result) {
    std::cerr << "lumora-import: " << outcome.error << "\n";
    return kExitImportFailed;
  }

  std::string error;
  RunRecord run;
  run.result = *outcome.result;
  run.messages = outcome.messages;
  if (PreferenceStoreObject* store = standard.preferences()) {
    for (const auto& [key, record] : store->records()) run.preferences[key] = record.bytes;
    if (!store->saveProblem().empty()) std::cerr << "--prefs: " << store->saveProblem() << "\n";
  }
  run.ledger = outcome.ledger;

  // The application lets go of the module when the import is done; it may do so only once
  // DllCanUnloadNow answers 0, and the loader notes it when the answer is otherwise.
  ModuleLoader& loader = standard.loader();
  const bool unloaded = loader.loaded() && loader.Unload() == kOk && !loader.loaded();
  std::vector<std::string> problems = loader.problems();
  for (const std::string& problem : outcome.desktop.problems) {
    problems.push_back("dialog: " + problem);
  }
  std::vector<SkippedImage> skipped;
  if (!options.cancel) {
    std::vector<std::string> newNames;
    for (const auto& [lib, data] : movie.castLibs) {
      for (const auto& [number, member] : data.members) {
        if (!before.count({lib, number}) && member.type == "bitmap" && member.name) {
          newNames.push_back(*member.name);
        }
      }
    }
    skipped = SkippedImages(outcome.images, fs::absolute(options.page).parent_path().string(),
                            newNames);
  }

  // The document is made only when it is written: for a long score it costs more than the import.
  const bool wantDocument = options.json || !options.savePath.empty();
  // With --save, both name media files as the saved document does: relative to its folder.
  const std::string folder = options.savePath.empty() ? "" : DocumentFolderOf(options.savePath);
  const std::string document =
      wantDocument ? DocumentToJson(movie, run, folder).dump(2) + "\n" : "";
  int exitCode = run.result == kOk ? 0 : kExitImportFailed;
  if (!options.savePath.empty() && !ReplaceFileContents(options.savePath, document, &error)) {
    std::cerr << "--save: " << error << "\n";
    exitCode = kExitImportFailed;
  }
  if (!options.dialogReportPath.empty() &&
      !ReplaceFileContents(options.dialogReportPath,
                           // A path the dialog showed may be in any bytes: shown, not thrown.
                           DialogReportJson(outcome.desktop)
                                   .dump(2, ' ', false, nlohmann::json::error_handler_t::replace) +
                               "\n",
                           &error)) {
    std::cerr << "--dialog-report: " << error << "\n";
    exitCode = kExitImportFailed;
  }
  if (!options.dialogPicturePath.empty()) {
    const desktop::Report& seen = outcome.desktop;
    if (seen.pictureRgb.empty()) {
      std::cerr << "--dialog-picture: no picture of the dialog was taken\n";
      exitCode = kExitImportFailed;
    } else if (!WritePngFile(options.dialogPicturePath, seen.pictureRgb, seen.pictureWidth,
                             seen.pictureHeight, &error)) {
      std::cerr << "--dialog-picture: " << error << "\n";
      exitCode = kExitImportFailed;
    }
  }
  if (!options.renderPath.empty()) {
    if (!RenderFrame(movie, options.renderPath, &error)) {
      std::cerr << "--render: " << error << "\n";
      exitCode = kExitImportFailed;
    }
  }
  if (options.json) {
    std::cout << document;
    PrintSummary(std::cerr, movie, before, run, skipped, problems, unloaded);
  } else {
    PrintSummary(std::cout, movie, before, run, skipped, problems, unloaded);
  }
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
