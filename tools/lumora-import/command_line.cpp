#include "command_line.h"

#include <CLI/CLI.hpp>

#include <filesystem>
#include <iostream>
#include <sstream>

#include "host/import_limits.h"
#include "hostsim/files/regular_file.h"
#include "hostsim/platform/platform.h"
#include "hostsim/session/standard_host.h"

namespace fs = std::filesystem;

namespace {

// The longest page path the import's file dialog holds (its buffer less the NUL).
constexpr size_t kLongestPagePath = import_limits::kPagePathSize - 1;

// Paths are taken in the form the caller's system writes them (a Linux path under Wine too).
const CLI::Validator kPath(
    [](std::string& path) {
      path = hostsim::platform::PathFromCommandLine(path);
      return std::string();
    },
    "PATH");

std::vector<std::string> SplitReaders(const std::string& list) {
  std::vector<std::string> names;
  std::stringstream in(list);
  std::string name;
  while (std::getline(in, name, ',')) {
    if (!name.empty()) names.push_back(name);
  }
  return names;
}

}  // namespace

std::optional<int> ParseCommandLine(int argc, char** argv, Options* options) {
  Options& o = *options;
  o.modulePath = *LM_DEFAULT_MODULE_DIR ? std::string(LM_DEFAULT_MODULE_DIR)
                                        : hostsim::platform::ProgramFolder();
  std::string readers = "png,gif,jpeg";
  bool score = false;
  bool behaviours = false;
  CLI::App app{"Imports an exported HTML page into a movie, as the author does with "
               "\"Images from Lumora HTML...\"."};
  // Paths begin with a slash on Linux; they are no "/option" on Windows either.
  app.allow_windows_style_options(false);
  app.add_option("PAGE.html", o.page, "the exported page")->required()->transform(kPath);
  app.add_option("--movie", o.moviePath, "import into the movie saved in FILE")
      ->transform(kPath)
      ->check(CLI::ExistingFile);
  app.add_option("--save", o.savePath, "write the movie after the import (JSON)")
      ->transform(kPath);
  app.add_flag("--json", o.json, "print the movie document on standard output only");
  app.add_option("--render", o.renderPath, "draw the playhead's frame of the score into PNG")
      ->transform(kPath);
  app.add_option("--registration", o.registration, "registration mode")
      ->check(CLI::IsMember({"default", "center", "top-left"}));
  app.add_option("--color", o.color, "colour depth of the new members")
      ->check(CLI::IsMember({"32", "24", "16"}));
  CLI::Option* scoreFlag = app.add_flag("--score,!--no-score", score, "Import to Score on or off");
  CLI::Option* behavioursFlag = app.add_flag("--behaviours,!--no-behaviours", behaviours,
                                             "Import Rollover Behaviors as Norvo on or off");
  app.add_flag("--cancel", o.cancel, "cancel the dialog");
  app.add_option("--frame", o.frame, "playhead frame before the import")
      ->check(CLI::Range(1, 32000));
  app.add_option("--selection", o.selection, "the score selection as String gives it");
  app.add_option("--insert-at", o.insertAt, "member number of the insertion point")
      ->check(CLI::Range(1, 32000));
  app.add_option("--cast-lib", o.castLib, "the movie's activeCastLib")->check(CLI::Range(1, 1000));
  CLI::Option* prefs =
      app.add_option("--prefs", o.prefsPath, "the preference store's file")->transform(kPath);
  app.add_flag("--no-prefs", o.noPrefs, "no preference store at all")->excludes(prefs);
  app.add_option("--readers", readers, "installed readers, a subset of png,gif,jpeg");
  app.add_option("--module", o.modulePath, "the importer library or its plug-in folder")
      ->transform(kPath);
  app.add_option("--dialog-report", o.dialogReportPath,
                 "write the dialog's controls and the message boxes as the author saw them (JSON)")
      ->transform(kPath);
#if defined(_WIN32)
  app.add_option("--dialog-picture", o.dialogPicturePath,
                 "save a picture of the open-file dialog as it opened (PNG)")
      ->transform(kPath);
#endif
  app.add_option("--fail-call", o.failCall, "make the N-th host call answer an error")
      ->check(CLI::PositiveNumber);
  app.add_option("--fail-op", o.failOperation,
                 "make the first call of Interface.Operation answer an error");
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    const int code = app.exit(e);
    return code == 0 ? 0 : kExitUsage;
  }
  if (scoreFlag->count() > 0) o.score = score;
  if (behavioursFlag->count() > 0) o.behaviours = behaviours;
  for (const std::string& name : SplitReaders(readers)) {
    if (hostsim::ReaderFormatId(name) == 0) {
      std::cerr << "--readers: unknown reader \"" << name << "\" (png, gif, jpeg)\n";
      return kExitUsage;
    }
    o.readers.push_back(name);
  }
  return std::nullopt;
}

std::string PathProblem(const Options& options) {
  const std::string named = "the page \"" + options.page + "\" ";
  if (const std::string problem = hostsim::RegularFileProblem(options.page); !problem.empty()) {
    return named + problem;
  }
  if (const size_t length = fs::absolute(options.page).string().size(); length > kLongestPagePath) {
    return named + "has a path of " + std::to_string(length) + " characters, more than the " +
           std::to_string(kLongestPagePath) + " the import's file dialog takes";
  }
  return "";
}
