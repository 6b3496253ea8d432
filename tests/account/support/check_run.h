// The import run in memory as lumora-import --check runs it, in the test's own process: the host
// made afresh, a new movie, the dialog answered from the options, so that a test hands the
// library the same session results the tool would.
#pragma once

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "hostsim/core/faults.h"
#include "hostsim/core/host_codes.h"
#include "hostsim/desktop/desktop.h"
#include "account/import_run.h"

namespace lmtest {

inline Options CheckOptions(const std::filesystem::path& page) {
  Options options;
  options.page = page.string();
  options.check = true;
  options.modulePath = LM_MODULE_PATH;
  options.readers = {"png", "gif", "jpeg"};
  return options;
}

// Runs the import the options describe; the run is in *run. `failOperation`: every call of that
// host operation answers kHostErrRefused.
inline void RunInMemory(const Options& options, ImportRun* run,
                        const std::string& failOperation = "") {
  hostsim::desktop::Reset();
  hostsim::Faults::Clear();
  hostsim::StandardHostOptions host;
  host.readers = options.readers;
  host.preferenceStore = !options.noPrefs;
  hostsim::StandardHost& standard = run->standard.emplace(host);
  hostsim::MovieModel& movie = standard.movie();
  movie.insertAt = options.insertAt;
  movie.EnsureCastLib(options.castLib);
  movie.activeCastLib = options.castLib;
  run->before = MemberKeys(movie);
  hostsim::ImportRequest request;
  request.modulePath = options.modulePath;
  request.page = options.page;
  request.toScore = options.score;
  request.rolloverBehaviours = options.behaviours;
  if (options.registration == "default") request.registrationItem = 0;
  if (options.registration == "center") request.registrationItem = 1;
  if (options.registration == "top-left") request.registrationItem = 2;
  request.failOperation = failOperation;
  request.faultCode = hostsim::kHostErrRefused;
  run->outcome = hostsim::RunImportSession(standard, request);
}

// The account of `page` as the check gives it; none (the reason added to the test's failure)
// when the page cannot be accounted for.
inline std::optional<PageAccount> CheckPage(const Options& options,
                                            const std::string& failOperation = "") {
  ImportRun run;
  RunInMemory(options, &run, failOperation);
  if (!run.outcome.result) {
    ADD_FAILURE() << "the module was not brought in: " << run.outcome.error;
    return std::nullopt;
  }
  std::string error;
  std::optional<PageAccount> account = AccountOf(options, run, &error);
  if (!account) ADD_FAILURE() << error;
  return account;
}

inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace lmtest
