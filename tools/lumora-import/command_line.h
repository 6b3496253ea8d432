// lumora-import's command line: the options as the user gave them, read by CLI11, and the checks
// of the named paths that must hold before the stand-in host is built. Nothing here loads the
// module or touches a movie.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

constexpr int kExitImportFailed = 1;
constexpr int kExitUsage = 2;
constexpr int kExitFindings = 3;  // --check: the page has something to fix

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

// Reads the command line into *options. Answers the exit status when the run ends here: 0 after
// --help, kExitUsage for a usage error (said on standard error); none when the import goes on.
std::optional<int> ParseCommandLine(int argc, char** argv, Options* options);

// What is wrong with the paths the options name, as one line naming the file; empty when the
// import may go on. The page is opened by the module with the standard library, which would wait
// for ever on a FIFO and reads a folder as an empty page: only a regular file goes to the import.
std::string PathProblem(const Options& options);
