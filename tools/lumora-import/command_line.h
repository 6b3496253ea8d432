// lumora-import's command line: the options as the user gave them, read by CLI11, and the checks
// of the named paths that must hold before the stand-in host is built. Nothing here loads the
// module or touches a movie.
#pragma once

#include <optional>
#include <string>

#include "account/run_options.h"

constexpr int kExitImportFailed = 1;
constexpr int kExitUsage = 2;
constexpr int kExitFindings = 3;  // --check: the page has something to fix

// Reads the command line into *options. Answers the exit status when the run ends here: 0 after
// --help, kExitUsage for a usage error (said on standard error); none when the import goes on.
std::optional<int> ParseCommandLine(int argc, char** argv, Options* options);

// What is wrong with the paths the options name, as one line naming the file; empty when the
// import may go on. The page is opened by the module with the standard library, which would wait
// for ever on a FIFO and reads a folder as an empty page: only a regular file goes to the import.
std::string PathProblem(const Options& options);

// An output (--save, --render, --dialog-report, --dialog-picture, --report, and --prefs, which the
// store writes) that names the same file as the page, --movie or another output, as one line
// naming both; empty when each has a file of its own. --save may name --movie's file: the movie
// is then saved where it was loaded from. PathProblem includes it.
std::string OutputProblem(const Options& options);
