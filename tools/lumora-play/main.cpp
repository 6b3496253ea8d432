// lumora-play: plays a movie saved by `lumora-import --save` with the stand-in host's player,
// feeding it mouse events, and prints what each step showed: a short line per step, or one JSON
// document with --json. --render-each draws each step's stage as the player has it.
//
// Exit status: 0 after a run (script errors are reported in it), 1 for a movie that cannot be
// read or a picture that cannot be written, 2 for a usage error.
#include <CLI/CLI.hpp>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "../common/stage_render.h"
#include "events.h"
#include "hostsim/core/text_bytes.h"
#include "hostsim/files/regular_file.h"
#include "hostsim/imaging/formats.h"
#include "hostsim/movie/movie_document.h"
#include "hostsim/player/player.h"

namespace fs = std::filesystem;
using namespace hostsim;
using ordered_json = nlohmann::ordered_json;

namespace {

// A movie that cannot be read, or a picture that cannot be written.
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;
// A movie document larger than this is not one lumora-import wrote.
constexpr uintmax_t kMaxMovieBytes = 256u << 20;

ordered_json RefJson(MemberRef r) {
  return ordered_json{{"castLib", r.castLib}, {"member", r.member}};
}

// A script's texts are bytes: the escaped form keeps the document writable whatever they hold.
ordered_json Text(const std::string& bytes) { return TextJson<ordered_json>(bytes); }

ordered_json StepJson(const PlayStep& step) {
  ordered_json sprites = ordered_json::array();
  for (const PlayedSprite& s : step.sprites) {
    sprites.push_back(ordered_json{
        {"channel", s.channel}, {"member", RefJson(s.member)}, {"visible", s.visible}});
  }
  ordered_json done = ordered_json::array();
  for (const DoneStatement& d : step.done) {
    done.push_back(ordered_json{{"channel", d.channel}, {"statement", Text(d.statement)}});
  }
  return ordered_json{{"event", step.event},        {"frame", step.frame},
                      {"rollover", step.rollover},  {"mouse", step.mouseDown ? "down" : "up"},
                      {"sprites", sprites},         {"do", done},
                      {"messages", [&] {
                         ordered_json names = ordered_json::array();
                         for (const std::string& name : step.unanswered) names.push_back(Text(name));
                         return names;
                       }()}};
}

std::string StepLine(size_t index, const PlayStep& step) {
  std::ostringstream line;
  line << "step " << index << " " << step.event << ": frame " << step.frame << ", rollover "
       << step.rollover << ", mouse " << (step.mouseDown ? "down" : "up") << "; sprites";
  for (const PlayedSprite& s : step.sprites) {
    line << " " << s.channel << "=" << s.member.member << (s.visible ? "" : "(hidden)");
  }
  for (const DoneStatement& d : step.done) line << "; do [" << d.channel << "] " << d.statement;
  for (const std::string& m : step.unanswered) {
    line << "; no behaviour answered sendAllSprites #" << m;
  }
  return line.str();
}

// What the command line asked for, as parsed.
struct PlayOptions {
  std::string moviePath;
  std::optional<int32_t> startFrame;
  std::string eventsText;
  bool json = false;
  std::string renderDir;
};

// The options, or the exit status when the run ends here (help, or a usage error).
std::optional<int> ParseOptions(int argc, char** argv, PlayOptions* options) {
  CLI::App app{"Plays a movie saved by lumora-import --save as the player does, the pointer and\n"
               "the mouse button driven by --events, and says what each step showed."};
  app.add_option("MOVIE", options->moviePath,
                 "the movie document that lumora-import --save FILE wrote (JSON)")
      ->required()
      ->option_text("FILE");
  app.add_option("--frame", options->startFrame,
                 "the frame to start on, 1 to 32000 (default: the movie's playhead)")
      ->option_text("N");
  app.add_option("--events", options->eventsText,
                 "what the mouse does, one step each, separated by semicolons:\n"
                 "\"move X,Y\" puts the pointer at X pixels from the stage's left edge\n"
                 "and Y pixels from its top, \"down\" and \"up\" press and release\n"
                 "the button, \"frame\" plays a frame with no input;\n"
                 "e.g. \"move 280,40; down; up\"")
      ->option_text("EVENTS");
  app.add_flag("--json", options->json,
               "print one JSON document and nothing else on standard output");
  app.add_option("--render-each", options->renderDir,
                 "a folder, made when it is not there: each step's stage is drawn\n"
                 "into FOLDER/step-NNN.png (step-000.png is the start)")
      ->option_text("FOLDER");
  app.footer(
      "Positions are in stage pixels, counted from the stage's top left corner (0,0).\n"
      "\n"
      "Exit status: 0 after a run (script errors included: they are reported in it), 1 for a\n"
      "movie that cannot be read or a picture that cannot be written, 2 for a usage error.");
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    std::cerr << "lumora-play: " << e.what() << "\n";
    return kExitUsage;
  }
  return std::nullopt;
}

// What a run plays, with every value checked.
struct PlayRequest {
  std::string moviePath;
  std::optional<int32_t> startFrame;
  std::vector<PlayEvent> events;
  bool json = false;
  std::string renderDir;  // empty: no pictures
};

// The request the options make, or false after saying on standard error why they make none.
bool BuildRequest(const PlayOptions& options, PlayRequest* request) {
  std::string error;
  std::optional<std::vector<PlayEvent>> events = ParseEvents(options.eventsText, &error);
  if (!events) {
    std::cerr << "lumora-play: --events: " << error << "\n";
    return false;
  }
  const int32_t maxFrames = MovieModel{}.maxFrames;
  if (options.startFrame && (*options.startFrame < 1 || *options.startFrame > maxFrames)) {
    std::cerr << "lumora-play: --frame must be within 1.." << maxFrames << "\n";
    return false;
  }
  request->moviePath = options.moviePath;
  request->startFrame = options.startFrame;
  request->events = std::move(*events);
  request->json = options.json;
  request->renderDir = options.renderDir;
  return true;
}

// The render folder, made when it is not there yet; false after saying why it cannot be one.
bool CheckRenderFolder(const std::string& renderDir) {
  if (renderDir.empty()) return true;
  std::error_code ec;
  fs::create_directories(renderDir, ec);
  if (!fs::is_directory(renderDir, ec)) {
    std::cerr << "lumora-play: --render-each: " << renderDir << " is not a folder\n";
    return false;
  }
  return true;
}

// The movie document read into `movie`; false after saying why it cannot be.
bool LoadMovie(const std::string& moviePath, MovieModel* movie) {
  // Only a regular file is read: a folder, a FIFO or a device would fail or wait for ever.
  std::error_code ec;
  if (!fs::is_regular_file(moviePath, ec)) {
    std::cerr << "lumora-play: " << moviePath << " is not a readable movie file\n";
    return false;
  }
  if (fs::file_size(moviePath, ec) > kMaxMovieBytes) {
    std::cerr << "lumora-play: " << moviePath << " is too large for a movie document\n";
    return false;
  }
  std::string error;
  if (!LoadMovieFile(moviePath, *movie, &error)) {
    std::cerr << "lumora-play: " << moviePath << ": " << error << "\n";
    return false;
  }
  return true;
}

// The start and one step per event. The sprites of each step are kept in the step, so the
// stages can be drawn afterwards.
std::vector<PlayStep> PlaySteps(Player& player, const std::vector<PlayEvent>& events) {
  std::vector<PlayStep> steps;
  steps.push_back(player.Start());
  for (const PlayEvent& event : events) {
    switch (event.kind) {
      case PlayEvent::kMove: steps.push_back(player.Move(event.x, event.y)); break;
      case PlayEvent::kDown: steps.push_back(player.Down()); break;
      case PlayEvent::kUp: steps.push_back(player.Up()); break;
      case PlayEvent::kFrame: steps.push_back(player.Frame()); break;
    }
  }
  return steps;
}

// A run played: what the outputs are written from.
struct PlaySession {
  const MovieModel& movie;
  const std::vector<PlayStep>& steps;
  const std::vector<norvo::ScriptError>& errors;
};

// What writing one output did: whether all of it was written, and the line that says where.
struct Written {
  bool all = true;
  std::string where;
};

// Each step's stage into `dir`/step-NNN.png, every media file decoded once for the run. A picture
// that is not written is said on standard error; the others are still drawn.
Written WriteStages(const PlaySession& session, const std::string& dir) {
  StageRenderer renderer(session.movie, [](const std::string& note) {
    std::cerr << "lumora-play: " << note << "\n";
  });
  size_t written = 0;
  std::string first;
  std::string last;
  for (size_t i = 0; i < session.steps.size(); ++i) {
    std::vector<StageSprite> sprites;
    for (const PlayedSprite& sprite : session.steps[i].sprites) {
      if (sprite.visible) sprites.push_back(StageSprite{sprite.member, sprite.loc});
    }
    char name[32];
    std::snprintf(name, sizeof name, "step-%03zu.png", i);
    const std::string path = (fs::path(dir) / name).string();
    std::string error;
    // The folder may be shared and its names are predictable: a link planted as one of them is
    // replaced itself, never written through.
    if (!renderer.WritePng(sprites, path, &error, LinkRule::kReplaceLink)) {
      std::cerr << "lumora-play: " << error << "\n";
      continue;
    }
    ++written;
    if (first.empty()) first = path;
    last = path;
  }
  const size_t steps = session.steps.size();
  std::ostringstream where;
  if (written == 0) {
    where << "stages drawn: none of the " << steps << " pictures could be written";
  } else if (steps == 1) {
    where << "stage drawn: " << first;
  } else {
    where << "stages drawn: ";
    if (written < steps) where << written << " of ";
    where << steps << " pictures, " << first;
    if (written > 1) where << " to " << last;
    if (written < steps) where << "; the others could not be written";
  }
  return Written{written == steps, where.str()};
}

// Standard output: one JSON document, or a line per step and one per script error.
void PrintSession(const PlaySession& session, bool json) {
  if (json) {
    ordered_json stepsJson = ordered_json::array();
    for (const PlayStep& step : session.steps) stepsJson.push_back(StepJson(step));
    ordered_json errors = ordered_json::array();
    for (const norvo::ScriptError& e : session.errors) {
      errors.push_back(ordered_json{{"member", RefJson(e.member)},
                                    {"handler", Text(e.handler)},
                                    {"line", e.line},
                                    {"text", Text(e.text)}});
    }
    std::cout << ordered_json{{"steps", stepsJson}, {"errors", errors}}.dump(2) << "\n";
    return;
  }
  for (size_t i = 0; i < session.steps.size(); ++i) {
    std::cout << StepLine(i, session.steps[i]) << "\n";
  }
  for (const norvo::ScriptError& e : session.errors) {
    std::cout << "script error in member " << e.member.member << " of castLib "
              << e.member.castLib << ", handler " << e.handler << ", line " << e.line << ": "
              << e.text << "\n";
  }
}

int Run(int argc, char** argv) {
  PlayOptions options;
  if (std::optional<int> exit = ParseOptions(argc, argv, &options)) return *exit;
  PlayRequest request;
  if (!BuildRequest(options, &request) || !CheckRenderFolder(request.renderDir)) {
    return kExitUsage;
  }
  MovieModel movie;
  if (!LoadMovie(request.moviePath, &movie)) return kExitFailed;

  Player player(movie, request.startFrame.value_or(movie.frame));
  const std::vector<PlayStep> steps = PlaySteps(player, request.events);
  const PlaySession session{movie, steps, player.errors()};

  // The files a run writes, each when asked for. Where they went is said after the steps: on
  // standard output, or on standard error when that holds only the JSON document.
  static const struct {
    std::string PlayRequest::*path;
    Written (*write)(const PlaySession&, const std::string&);
  } kOutputs[] = {
      {&PlayRequest::renderDir, &WriteStages},
  };
  bool all = true;
  std::vector<std::string> where;
  for (const auto& output : kOutputs) {
    const std::string& path = request.*output.path;
    if (path.empty()) continue;
    const Written written = output.write(session, path);
    all = all && written.all;
    where.push_back(written.where);
  }
  PrintSession(session, request.json);
  for (const std::string& line : where) (request.json ? std::cerr : std::cout) << line << "\n";
  return all ? 0 : kExitFailed;
}

}  // namespace

int main(int argc, char** argv) {
  // Whatever a hostile movie makes a library throw ends the run with a message, never an abort.
  try {
    return Run(argc, argv);
  } catch (const std::exception& e) {
    std::cerr << "lumora-play: " << e.what() << "\n";
  } catch (...) {
    std::cerr << "lumora-play: an unexpected error\n";
  }
  return kExitFailed;
}
