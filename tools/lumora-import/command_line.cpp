/*
 * Defines the importer's command line, reads it into Options and checks what the parser alone
 * cannot. ParseCommandLine registers the options in groups, parses, copies the answered flags and
 * then tests combinations of options. It touches the page in no way: PathProblem does that, and
 * ends by calling OutputProblem, which compares the files to be written with the files read and
 * with one another. The helpers that find problems return a message, empty when there is nothing
 * to report, while ParseCommandLine returns an exit status or no value when the run should go on.
 */
#include "command_line.h"

#include <CLI/CLI.hpp>

#include <filesystem>
#include <iostream>
#include <sstream>

#include "support/import_limits.h"
#include "hostsim/files/regular_file.h"
#include "hostsim/movie/movie_model.h"
#include "hostsim/platform/platform.h"
#include "hostsim/session/standard_host.h"

namespace fs = std::filesystem;

namespace {

// The longest page path the import's file dialog holds (its buffer less the NUL).
constexpr size_t kLongestPagePath = import_limits::kPagePathSize - 1;

// Paths are taken in the form the caller's system writes them (a Linux path under Wine too), and
// made absolute at once: the system's open-file dialog may change the current folder during the
// import, and a relative --save would then land beside the page.
const CLI::Validator kPath(
    [](std::string& path) {
      // The validator rewrites its argument in place, and the empty string it returns tells CLI11
      // that the value is accepted. The conversion to the system's form comes first, since only a
      // path in that form can be made absolute correctly.
      path = hostsim::platform::AbsolutePath(hostsim::platform::PathFromCommandLine(path));
      return std::string();
    },
    "PATH");

// Empty entries are dropped, so "png,,gif," gives png and gif. Spaces are not trimmed: in "png,
// gif" the second name keeps its leading space.
std::vector<std::string> SplitReaders(const std::string& list) {
  std::vector<std::string> names;
  std::stringstream in(list);
  std::string name;
  while (std::getline(in, name, ',')) {
    if (!name.empty()) names.push_back(name);
  }
  return names;
}

// Help lines that name each option once: CLI11 would follow a flag with the value it sets
// ("--no-score{false}"), which reads as its default.
class HelpFormatter : public CLI::Formatter {
 public:
  std::string make_option_name(const CLI::Option* option, bool positional) const override {
    // The page is the positional argument: it has no dashes to list, so CLI11's own naming serves.
    if (positional) return option->get_name(true, false);
    std::string names;
    // Short names come before long ones, joined by commas without spaces, as in "-h,--help".
    for (const std::string& name : option->get_snames()) names += (names.empty() ? "-" : ",-") + name;
    for (const std::string& name : option->get_lnames()) names += (names.empty() ? "--" : ",--") + name;
    return names;
  }
  // A flag takes no value, so nothing follows its names.
  std::string make_option_opts(const CLI::Option* option) const override {
    // CLI11 expects no items for a flag, which is how flags are told from options that take a
    // value.
    return option->get_items_expected() == 0 ? "" : CLI::Formatter::make_option_opts(option);
  }
};

// The help lists the author's options first, under CLI11's own heading, then what the run writes,
// then the hooks the tests and the Wine comparison drive the import with.
constexpr const char* kOutputGroup = "Output";
constexpr const char* kTestingGroup = "For testing the importer";

constexpr const char* kDefaultsFooter =
    "The dialog's five stored options (--registration, --color, --score, --behaviours,\n"
    "--linked-pages) default to what the dialog shows when it opens: the options the\n"
    "preference store holds.\n"
    "With --prefs FILE they are the options stored in FILE by the last import that used it, and\n"
    "this run's choice is stored there in turn. Without --prefs\n"
    "the store lives in memory for this one run and starts empty (with --no-prefs there is\n"
    "none), so the dialog shows the importer's own:\n"
    "registration center, colour 32, Import to Score on, Import Rollover Behaviors as Norvo on,\n"
    "Import Linked Pages off. Update Members of an Earlier Import is never stored: the box\n"
    "opens unchecked, and --update asks for an update in this run only.\n"
    "\n"
    "Exit status: 0 when the import answers 0, 1 when it answers an error code or an output\n"
    "cannot be written, 2 for a usage error. With --check: 2 for a usage error, 1 when the page\n"
    "cannot be read, 3 when the check has a finding, 0 when it has none.";

// CLI11 keeps references to the fields of o and fills them during the parse, so o must stay in
// place until parsing is over. The same holds for the other functions that add options.
void AddMovieOptions(CLI::App& app, Options& o) {
  app.add_option("PAGE.html", o.page,
                 "the exported page, a regular file of at most " +
                     std::to_string(import_limits::kLargestPageBytes) + " bytes")
      ->required()
      ->transform(kPath)
      ->option_text("REQUIRED");
  // CLI11 puts a transform ahead of the checks, so ExistingFile tests the absolute path and not
  // the text as typed.
  app.add_option("--movie", o.moviePath,
                 "import into the movie saved in FILE (a movie document as --save\n"
                 "writes it); default: a new movie")
      ->transform(kPath)
      ->check(CLI::ExistingFile)
      ->option_text("FILE");
  app.add_option("--frame", o.frame,
                 "the playhead's frame before the import, 1 to 32000; default: 1,\n"
                 "or the saved movie's")
      ->check(CLI::Range(1, 32000))
      ->option_text("N");
  // Stored as raw text without a check at this point. SelectionProblem looks at it once the parse
  // has succeeded.
  app.add_option("--selection", o.selection,
                 "the score selection as the movie's String of \"scoreSelection\"\n"
                 "gives it: [[c1,c2,f1,f2]], a list of ranges of four numbers,\n"
                 "first channel c1, last channel c2, first frame f1, last frame f2,\n"
                 "e.g. [[1,7,1,5]]. The import reads the first range: sprites from\n"
                 "channel c1 on, over frames f1 to f2 when f2 > f1. Text that does\n"
                 "not begin with [ is handed over as it stands (e.g. none) and\n"
                 "changes nothing; default: an empty selection, []")
      ->option_text("TEXT");
  app.add_option("--insert-at", o.insertAt,
                 "the member number new members begin at, 1 to 32000; default: the\n"
                 "first free member of the cast library")
      ->check(CLI::Range(1, 32000))
      ->option_text("N");
  app.add_option("--cast-lib", o.castLib,
                 "the movie's activeCastLib, where new members go, 1 to 1000;\n"
                 "default: 1")
      ->check(CLI::Range(1, 1000))
      ->option_text("N");
}

// The dialog's options; the flags are read into *score and *behaviours, and their counts tell
// whether the command line answered them.
void AddDialogOptions(CLI::App& app, Options& o, bool* score, bool* behaviours,
                      CLI::Option** scoreFlag, CLI::Option** behavioursFlag) {
  // IsMember compares with these exact spellings, and any other value ends the parse as a usage
  // error.
  app.add_option("--registration", o.registration,
                 "registration points: Default, Common Center Point or Common\n"
                 "Top-Left Point; default: as stored, else center")
      ->check(CLI::IsMember({"default", "center", "top-left"}))
      ->option_text("default|center|top-left");
  app.add_option("--color", o.color,
                 "Color: 32-Bit with Alpha, 24-Bit or 16-Bit;\n"
                 "default: as stored, else 32")
      ->check(CLI::IsMember({"32", "24", "16"}))
      ->option_text("32|24|16");
  *scoreFlag = app.add_flag("--score,!--no-score", *score,
                            "Import to Score on or off; default: as stored, else on");
  *behavioursFlag = app.add_flag("--behaviours,!--no-behaviours", *behaviours,
                                 "Import Rollover Behaviors as Norvo on or off;\n"
                                 "default: as stored, else on");
  // The pointer is kept because --no-prefs below names this option as the one it excludes, so
  // --prefs has to be registered first. CLI11 applies an exclusion in both directions.
  CLI::Option* prefs = app.add_option("--prefs", o.prefsPath,
                                      "the preference store's file (JSON): the dialog opens with the\n"
                                      "options stored there, and the choice is stored back;\n"
                                      "default: a store in memory for this run only")
                           ->transform(kPath)
                           ->option_text("FILE");
  app.add_flag("--no-prefs", o.noPrefs, "no preference store at all (not with --prefs)")
      ->excludes(prefs);
}

void AddOutputOptions(CLI::App& app, Options& o) {
  // The group only decides the heading under which the help lists an option; it has no part in
  // parsing.
  app.add_option("--save", o.savePath,
                 "write the movie document (JSON) to FILE after the import; the\n"
                 "summary says where")
      ->transform(kPath)
      ->option_text("FILE")
      ->group(kOutputGroup);
  app.add_flag("--json", o.json,
               "print the movie document on standard output, and the summary on\n"
               "standard error")
      ->group(kOutputGroup);
  app.add_option("--render", o.renderPath, "draw the playhead's frame of the score into PNG")
      ->transform(kPath)
      ->option_text("PNG")
      ->group(kOutputGroup);
  app.add_option("--dialog-report", o.dialogReportPath,
                 "write the dialog's controls and the message boxes as the author\n"
                 "saw them to FILE (JSON)")
      ->transform(kPath)
      ->option_text("FILE")
      ->group(kTestingGroup);
#if defined(_WIN32)
  // Registered on Windows alone. Elsewhere the parser does not know the name and refuses it as a
  // usage error.
  app.add_option("--dialog-picture", o.dialogPicturePath,
                 "save a picture of the open-file dialog as it opened (PNG)")
      ->transform(kPath)
      ->option_text("PNG")
      ->group(kTestingGroup);
#endif
  // Grouped with the outputs, yet absent from the table in CheckProblem: the report is the one
  // file a check may write.
  app.add_option("--report", o.reportPath,
                 "write the import report to FILE: one HTML page, pictures embedded,\n"
                 "of the stage, the layers, the members, the score, each button's\n"
                 "states as played, the findings and the options (with --check too)")
      ->transform(kPath)
      ->option_text("FILE.html")
      ->group(kOutputGroup);
  app.add_flag("--verbose", o.verbose, "also say that the module was unloaded after the import")
      ->group(kOutputGroup);
  // Without a group this appears under CLI11's default heading, next to the dialog's and the
  // movie's options.
  app.add_flag("--check", o.check,
               "account for every layer of the page: what it becomes, and what to\n"
               "fix (findings) or know (notes); runs the import in memory and writes\n"
               "nothing but a --report; with --json the account as one JSON\n"
               "document. Exit status 3 when there is a finding, 0 when none");
}

// --check writes nothing, so it takes no option that writes or that stores the dialog's choice.
std::string CheckProblem(const Options& o) {
  // Without --check there is nothing to test, and the empty string means no problem.
  if (!o.check) return "";
  // Each row pairs whether an option was given with its name for the message. A new option that
  // writes a file or stores the choice needs a row here, or --check would accept it. The message
  // names just the first row that applies: with both --render and --save given, it speaks of
  // --save.
  const struct {
    bool given;
    const char* option;
  } writers[] = {{!o.savePath.empty(), "--save"},
                 {!o.renderPath.empty(), "--render"},
                 {!o.dialogReportPath.empty(), "--dialog-report"},
                 {!o.dialogPicturePath.empty(), "--dialog-picture"},
                 {!o.prefsPath.empty(), "--prefs"},
                 {o.cancel, "--cancel"}};
  for (const auto& writer : writers) {
    if (writer.given) {
      return std::string("--check writes nothing and imports nothing for keeps: it takes no ") +
             writer.option + " (give the dialog's options as --registration, --color, --score "
             "and --behaviours)";
    }
  }
  return "";
}

// The reader list lands in a separate string, because it is split and checked name by name only
// after the parse.
void AddHostOptions(CLI::App& app, Options& o, std::string* readers) {
  app.add_option("--readers", *readers,
                 "the installed readers in catalogue order, separated by commas, a\n"
                 "subset of png,gif,jpeg; default: png,gif,jpeg")
      ->option_text("LIST")
      ->group(kTestingGroup);
  // The help text quotes o.modulePath as it stands at this call, so the default must be assigned
  // before the options are added. The same field then receives the value from the command line.
  app.add_option("--module", o.modulePath,
                 "the importer library or its plug-in folder; default:\n" + o.modulePath)
      ->transform(kPath)
      ->option_text("PATH")
      ->group(kTestingGroup);
  app.add_flag("--cancel", o.cancel, "cancel the dialog instead of choosing the page")
      ->group(kTestingGroup);
  // PositiveNumber refuses zero and below, so counting starts at 1.
  app.add_option("--fail-call", o.failCall, "make the N-th host call of the import answer an error")
      ->check(CLI::PositiveNumber)
      ->option_text("N")
      ->group(kTestingGroup);
  // The operation's name is not checked here: whatever text is given is stored.
  app.add_option("--fail-op", o.failOperation,
                 "make the first call of that operation answer an error, e.g.\n"
                 "FormatRegistry.IdentifyFile")
      ->option_text("Interface.Operation")
      ->group(kTestingGroup);
}

// A selection that begins as a list must be one: the import would read a malformed one as
// numbers up to its first mismatch.
std::string SelectionProblem(const std::optional<std::string>& selection) {
  // Looks only at text whose first character is "[": no selection, an empty one and a word such as
  // none all pass untouched. The parsed value is discarded, since the test asks only whether
  // parsing succeeds and the option itself keeps the text.
  hostsim::SelectionValue parsed;
  if (!selection || selection->empty() || selection->front() != '[' ||
      hostsim::ParseSelection(*selection, &parsed)) {
    return "";
  }
  return "--selection: \"" + *selection +
         "\" is not a list of ranges of four whole numbers, [[first channel, last channel, "
         "first frame, last frame], ...]";
}

}  // namespace

// Returns no value when the run should go on, otherwise the status to exit with, having printed
// the help or the reason. When a status is returned, *options may be partly filled and is not
// meant for use.
std::optional<int> ParseCommandLine(int argc, char** argv, Options* options) {
  Options& o = *options;
  // A module folder set by the build wins; when that is empty, the program's own folder is taken.
  // This is assigned early because AddHostOptions prints it as the default.
  o.modulePath = *LM_DEFAULT_MODULE_DIR ? std::string(LM_DEFAULT_MODULE_DIR)
                                        : hostsim::platform::ProgramFolder();
  // CLI11 leaves the bound variable alone when the option is absent, so this text is the default
  // and goes through the same split and check as a list typed by the user.
  std::string readers = "png,gif,jpeg";
  // These false values are placeholders and not defaults. They reach the options only if the flag
  // was given, as the counts tell after the parse.
  bool score = false;
  bool behaviours = false;
  CLI::Option* scoreFlag = nullptr;
  CLI::Option* behavioursFlag = nullptr;
  CLI::App app{"Imports an exported HTML page into a movie, as the author does with "
               "\"Images from Lumora HTML...\"."};
  app.formatter(std::make_shared<HelpFormatter>());
  // Set after the formatter is replaced, because the width belongs to the formatter object and
  // would be lost with the earlier one.
  app.get_formatter()->column_width(33);
  // Paths begin with a slash on Linux; they are no "/option" on Windows either.
  app.allow_windows_style_options(false);
  app.footer(kDefaultsFooter);
  // The dialog's own options first, as the author meets them, then where the import goes.
  AddDialogOptions(app, o, &score, &behaviours, &scoreFlag, &behavioursFlag);
  // As with the other pairs of flags, the name marked "!" stores false and the plain name true,
  // and both add to one count.
  bool update = false;
  CLI::Option* updateFlag =
      app.add_flag("--update,!--no-update", update,
                   "Update Members of an Earlier Import on or off, for this run only:\n"
                   "put the page's images into the members from --insert-at on, which\n"
                   "must be the earlier import's, in place (needs --movie); default: off,\n"
                   "as the dialog's box opens every time");
  bool linked = false;
  CLI::Option* linkedFlag =
      app.add_flag("--linked-pages,!--no-linked-pages", linked,
                   "Import Linked Pages on or off: the page and the pages its buttons'\n"
                   "links lead to, as one movie whose buttons go to them; default: as\n"
                   "stored, else off");
  AddMovieOptions(app, o);
  AddOutputOptions(app, o);
  AddHostOptions(app, o, &readers);
  try {
    // CLI11 reports a request for help by throwing as well, so the handler below deals with more
    // than mistakes.
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // exit() prints the help or the error and returns CLI11's own code, which is 0 for help. The
    // various nonzero codes are folded into the single usage status that the footer promises.
    const int code = app.exit(e);
    return code == 0 ? 0 : kExitUsage;
  }
  // The count separates "not given" from "given as off". With --no-score it is 1 and score is
  // false, so off is stored; with neither name it is 0 and o.score keeps the state it had, leaving
  // the choice to the preference store or the dialog. The three lines below follow the same rule.
  if (scoreFlag->count() > 0) o.score = score;
  if (behavioursFlag->count() > 0) o.behaviours = behaviours;
  if (updateFlag->count() > 0) o.update = update;
  if (linkedFlag->count() > 0) o.linkedPages = linked;
  // A new movie holds no earlier import: the update could only be refused.
  if (o.update == true && o.moviePath.empty()) {
    std::cerr << "--update: an update needs the earlier import's movie: --movie FILE\n";
    return kExitUsage;
  }
  // Combinations are tested only after a successful parse, when the fields hold their final
  // values. The first problem found ends the run, so one message is printed at a time.
  if (const std::string problem = CheckProblem(o); !problem.empty()) {
    std::cerr << problem << "\n";
    return kExitUsage;
  }
  if (const std::string problem = SelectionProblem(o.selection); !problem.empty()) {
    std::cerr << problem << "\n";
    return kExitUsage;
  }
  // The order typed is kept, since it stands for the catalogue's order, and a repeated name is
  // added twice. The loop stops at the first unknown name, when the names before it are already
  // stored.
  for (const std::string& name : SplitReaders(readers)) {
    if (hostsim::ReaderFormatId(name) == 0) {
      std::cerr << "--readers: unknown reader \"" << name << "\" (png, gif, jpeg)\n";
      return kExitUsage;
    }
    o.readers.push_back(name);
  }
  return std::nullopt;
}

// Returns the first obstacle found, or an empty string. The kind of file is settled before its
// size, because a size means something only for a regular file. Meant for after a successful
// ParseCommandLine, whose transform has made the paths absolute.
std::string PathProblem(const Options& options) {
  const std::string named = "the page \"" + options.page + "\" ";
  if (const std::string problem = hostsim::RegularFileProblem(options.page); !problem.empty()) {
    return named + problem;
  }
  // The import would read a larger page as an empty one, and say that it holds no images.
  std::error_code error;
  // A size that cannot be read is passed over instead of being reported here. A page of exactly
  // the largest size is accepted; one byte more is refused.
  if (const uintmax_t bytes = fs::file_size(options.page, error);
      !error && bytes > static_cast<uintmax_t>(import_limits::kLargestPageBytes)) {
    return named + "is too large: " + std::to_string(bytes) + " bytes, more than the " +
           std::to_string(import_limits::kLargestPageBytes) + " (just under 2 GiB) the import reads";
  }
  // Measures the absolute form, counted in bytes where paths are narrow strings, so a letter that
  // takes two bytes in UTF-8 counts twice. A path exactly as long as the limit passes.
  if (const size_t length = fs::absolute(options.page).string().size(); length > kLongestPagePath) {
    return named + "has a path of " + std::to_string(length) + " characters, more than the " +
           std::to_string(kLongestPagePath) + " the import's file dialog takes";
  }
  // Problems with the outputs come last, so a page that cannot be used is reported before a clash
  // of file names.
  return OutputProblem(options);
}

// Applies two rules: an output may not be a file the run reads, and no two outputs may be the same
// file. Returns the first clash in the order of the table, or an empty string.
std::string OutputProblem(const Options& options) {
  struct Named {
    const char* option;
    // A reference and not a copy: the exception for saving over the movie compares addresses to
    // learn which option an entry stands for. Text would not do, because two options may hold
    // equal paths. With --movie a.json, --save a.json is allowed while --render a.json is refused.
    const std::string& path;
  };
  // What the run writes; the preference store is written too, so it is one of them.
  const Named outputs[] = {{"--save", options.savePath},
                           {"--render", options.renderPath},
                           {"--dialog-report", options.dialogReportPath},
                           {"--dialog-picture", options.dialogPicturePath},
                           {"--report", options.reportPath},
                           {"--prefs", options.prefsPath}};
  // The movie's path is empty when a new movie is used; the loop passes over it then.
  const Named inputs[] = {{"the page", options.page}, {"--movie", options.moviePath}};
  const auto quoted = [](const std::string& path) { return "\"" + path + "\""; };
  for (size_t i = 0; i < std::size(outputs); ++i) {
    const Named& output = outputs[i];
    // An option that was not given has an empty path and takes part in no comparison.
    if (output.path.empty()) continue;
    for (const Named& input : inputs) {
      if (input.path.empty() || !hostsim::platform::SameFile(output.path, input.path)) continue;
      // Saving the movie over the one it was loaded from is how an import goes into a saved movie.
      if (&input.path == &options.moviePath && &output.path == &options.savePath) continue;
      return std::string(output.option) + " " + quoted(output.path) + " names the same file as " +
             input.option + " " + quoted(input.path) + ": an output never replaces what the run reads";
    }
    // Starting after i compares each pair once and never an entry with itself. The six entries
    // make at most 15 pairs, and the message names the option that stands earlier in the table
    // first.
    for (size_t j = i + 1; j < std::size(outputs); ++j) {
      const Named& other = outputs[j];
      if (other.path.empty() || !hostsim::platform::SameFile(output.path, other.path)) continue;
      return std::string(output.option) + " " + quoted(output.path) + " and " + other.option + " " +
             quoted(other.path) + " name the same file: each output needs a file of its own";
    }
  }
  return "";
}
