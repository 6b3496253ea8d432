// What the author asked of one lumora-import run, as its command line gave it: the dialog's
// answers, the movie to import into, the outputs to write. The tool reads it from the command
// line; the account, the summary and the report read from it what the run assumed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct Options {
  std::string page;
  std::string moviePath;
  std::string savePath;
  bool json = false;
  std::string renderPath;
  std::string registration;  // empty: as the dialog shows it
  std::string color;
  std::optional<bool> score;  // none: as the dialog shows it
  std::optional<bool> behaviours;
  std::optional<bool> update;  // "Update Members of an Earlier Import"
  std::optional<bool> linkedPages;  // "Import Linked Pages"
  bool cancel = false;
  std::optional<int32_t> frame;
  std::optional<std::string> selection;
  std::optional<int32_t> insertAt;
  int32_t castLib = 1;
  std::string prefsPath;
  bool noPrefs = false;
  std::vector<std::string> readers;
  std::string modulePath;
  std::string dialogReportPath;
  std::string dialogPicturePath;
  int64_t failCall = 0;
  std::string failOperation;
  bool verbose = false;
  bool check = false;  // account for the page instead of importing it for keeps
  std::string reportPath;  // the import report (HTML); empty: none
};
