// lumora-play: plays a movie saved by `lumora-import --save` with the stand-in host's player,
// feeding it mouse events, and prints what each step showed: a short line per step, or one JSON
// document with --json. --render-each draws each step's stage as the player has it.
//
// Exit status: 0 after a run (script errors are reported in it), 1 for a movie that cannot be
// read, 2 for a usage error.
#include <CLI/CLI.hpp>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "../common/stage_png.h"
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

constexpr int kExitUnreadable = 1;
constexpr int kExitUsage = 2;
// A movie document larger than this is not one lumora-import wrote.
constexpr uintmax_t kMaxMovieBytes = 256u << 20;
// Larger than any image a member's media could have been built from.
constexpr uintmax_t kMaxImageBytes = 256u << 20;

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
  for (const std::string& m : step.unanswered) line << "; unanswered #" << m;
  return line.str();
}

// The images of bitmap members, read from the files the saved movie names, once each.
class MediaFiles {
 public:
  explicit MediaFiles(const MovieModel& movie) : movie_(movie) {}

  PlacedImage Place(const PlayedSprite& sprite) {
    PlacedImage placed;
    const MemberData* member = movie_.Member(sprite.member);
    const MediaRecord* media = member ? movie_.media->Get(member->media) : nullptr;
    if (member == nullptr || member->type != "bitmap" || media == nullptr) return placed;
    const HostPoint reg = member->regPoint.value_or(HostPoint{0, 0});
    placed.left = int64_t{sprite.loc.h} - reg.h;
    placed.top = int64_t{sprite.loc.v} - reg.v;
    placed.width = media->width;
    placed.height = media->height;
    placed.image = Image(sprite.member, *media);
    return placed;
  }

 private:
  DecodedImage Image(MemberRef ref, const MediaRecord& media) {
    auto key = std::make_pair(ref.castLib, ref.member);
    auto found = images_.find(key);
    if (found != images_.end()) return found->second;
    DecodedImage image;
    std::string problem;
    std::vector<uint8_t> bytes;
    std::string why;
    if (media.file.empty()) {
      problem = "the movie names no media file";
    } else if (!ReadRegularFileStart(media.file, kMaxImageBytes + 1, &bytes, &why)) {
      // Checked and read through one opening: a file swapped for a FIFO or a folder between a
      // check and a read could otherwise hold the player up for ever.
      problem = media.file + " " + why;
    } else if (bytes.size() > kMaxImageBytes) {
      problem = media.file + " is too large for an image";
    } else if (DecodeImage(IdentifyFormat(bytes.data(), bytes.size()), bytes.data(), bytes.size(),
                           &image) != 0) {
      image = DecodedImage{};
      problem = media.file + " does not decode";
    }
    if (!problem.empty()) {
      std::cerr << "lumora-play: member " << ref.member << " of castLib " << ref.castLib << ": "
                << problem << "; drawn as an empty rectangle\n";
    }
    images_[key] = image;
    return image;
  }

  const MovieModel& movie_;
  std::map<std::pair<int32_t, int32_t>, DecodedImage> images_;
};

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Plays a movie saved by lumora-import with mouse events."};
  std::string moviePath;
  std::optional<int32_t> startFrame;
  std::string eventsText;
  bool json = false;
  std::string renderDir;
  app.add_option("MOVIE", moviePath, "the movie document (lumora-import --save)")->required();
  app.add_option("--frame", startFrame, "the frame to start on (default: the movie's playhead)");
  app.add_option("--events", eventsText, "events: \"move X,Y; down; up; frame\"");
  app.add_flag("--json", json, "print one JSON document and nothing else on standard output");
  app.add_option("--render-each", renderDir, "draw each step's stage into DIR/step-NNN.png");
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    std::cerr << "lumora-play: " << e.what() << "\n";
    return kExitUsage;
  }

  std::string error;
  std::optional<std::vector<PlayEvent>> events = ParseEvents(eventsText, &error);
  if (!events) {
    std::cerr << "lumora-play: --events: " << error << "\n";
    return kExitUsage;
  }
  MovieModel movie;
  if (startFrame && (*startFrame < 1 || *startFrame > movie.maxFrames)) {
    std::cerr << "lumora-play: --frame must be within 1.." << movie.maxFrames << "\n";
    return kExitUsage;
  }
  if (!renderDir.empty()) {
    std::error_code ec;
    fs::create_directories(renderDir, ec);
    if (!fs::is_directory(renderDir, ec)) {
      std::cerr << "lumora-play: --render-each: " << renderDir << " is not a folder\n";
      return kExitUsage;
    }
  }

  // Only a regular file is read: a folder, a FIFO or a device would fail or wait for ever.
  std::error_code ec;
  if (!fs::is_regular_file(moviePath, ec)) {
    std::cerr << "lumora-play: " << moviePath << " is not a readable movie file\n";
    return kExitUnreadable;
  }
  if (fs::file_size(moviePath, ec) > kMaxMovieBytes) {
    std::cerr << "lumora-play: " << moviePath << " is too large for a movie document\n";
    return kExitUnreadable;
  }
  if (!LoadMovieFile(moviePath, movie, &error)) {
    std::cerr << "lumora-play: " << moviePath << ": " << error << "\n";
    return kExitUnreadable;
  }

  Player player(movie, startFrame.value_or(movie.frame));
  MediaFiles media(movie);
  std::vector<PlayStep> steps;
  steps.push_back(player.Start());
  for (const PlayEvent& event : *events) {
    switch (event.kind) {
      case PlayEvent::kMove:
        steps.push_back(player.Move(event.x, event.y));
        break;
      case PlayEvent::kDown:
        steps.push_back(player.Down());
        break;
      case PlayEvent::kUp:
        steps.push_back(player.Up());
        break;
      case PlayEvent::kFrame:
        steps.push_back(player.Frame());
        break;
    }
  }
  // The sprites of each step are kept in the step, so the stages can be drawn afterwards.
  int renderFailures = 0;
  if (!renderDir.empty()) {
    for (size_t i = 0; i < steps.size(); ++i) {
      std::vector<PlacedImage> images;
      for (const PlayedSprite& sprite : steps[i].sprites) {
        if (!sprite.visible) continue;
        PlacedImage placed = media.Place(sprite);
        if (placed.width > 0 && placed.height > 0) images.push_back(std::move(placed));
      }
      char name[32];
      std::snprintf(name, sizeof name, "step-%03zu.png", i);
      if (!WriteStagePng(images, (fs::path(renderDir) / name).string(), &error)) {
        std::cerr << "lumora-play: " << error << "\n";
        ++renderFailures;
      }
    }
  }

  if (json) {
    ordered_json stepsJson = ordered_json::array();
    for (const PlayStep& step : steps) stepsJson.push_back(StepJson(step));
    ordered_json errors = ordered_json::array();
    for (const norvo::ScriptError& e : player.errors()) {
      errors.push_back(ordered_json{{"member", RefJson(e.member)},
                                    {"handler", Text(e.handler)},
                                    {"line", e.line},
                                    {"text", Text(e.text)}});
    }
    std::cout << ordered_json{{"steps", stepsJson}, {"errors", errors}}.dump(2) << "\n";
  } else {
    for (size_t i = 0; i < steps.size(); ++i) std::cout << StepLine(i, steps[i]) << "\n";
    for (const norvo::ScriptError& e : player.errors()) {
      std::cout << "script error in member " << e.member.member << " of castLib "
                << e.member.castLib << ", handler " << e.handler << ", line " << e.line << ": "
                << e.text << "\n";
    }
  }
  return renderFailures > 0 ? kExitUsage : 0;
}
