#include "summary.h"

#include <algorithm>
#include <map>

#include "import/import_messages.h"
#include "support/import_limits.h"
#include "hostsim/core/host_codes.h"
#include "hostsim/core/text_bytes.h"
#include "member_steps.h"

using namespace hostsim;

namespace {

bool IsNew(const SummaryFacts& facts, int32_t lib, int32_t number) {
  return facts.before.count({lib, number}) == 0;
}

// "channel 1001" or "channels 1001 to 1004".
std::string Span(const std::string& noun, const std::set<int32_t>& numbers) {
  if (numbers.size() == 1) return noun + " " + std::to_string(*numbers.begin());
  return noun + "s " + std::to_string(*numbers.begin()) + " to " + std::to_string(*numbers.rbegin());
}

void PrintMembers(std::ostream& out, const SummaryFacts& facts) {
  std::vector<std::string> created;
  int bitmaps = 0;
  for (const auto& [lib, data] : facts.movie.castLibs) {
    for (const auto& [number, member] : data.members) {
      if (!IsNew(facts, lib, number)) continue;
      std::string line = "  member " + std::to_string(number) + " of castLib " +
                         std::to_string(lib) + ": " + TerminalText(member.type);
      if (member.name) line += " \"" + TerminalText(*member.name) + "\"";
      if (const MediaRecord* media = facts.movie.media->Get(member.media)) {
        line += " " + TerminalText(media->format) + " " + std::to_string(media->width) + "x" +
                std::to_string(media->height) + ", depth " + std::to_string(media->depth);
      }
      created.push_back(line);
      bitmaps += member.type == "bitmap" ? 1 : 0;
    }
  }
  out << "members created: " << created.size() << "\n";
  for (const std::string& line : created) out << line << "\n";
  // The import stops looking for layers once it holds its most; it never learns whether the page
  // had more, and neither does the host.
  if (bitmaps >= import_limits::kMostImageLayers) {
    out << import_limits::kMostImageLayers
        << " image layers taken, the most the import takes from one page: it reads no further, so "
           "whether the page holds more is not known\n";
  }
}

void PrintSkippedImages(std::ostream& out, const SummaryFacts& facts) {
  const std::vector<std::string>& messages = facts.run.messages;
  const bool moduleSaysImagesFailed =
      std::any_of(messages.begin(), messages.end(), [](const std::string& message) {
        return import_messages::IdOf(message.c_str()) == import_messages::kMissingImages;
      });
  const bool hostSawAFailure =
      std::any_of(facts.skipped.begin(), facts.skipped.end(),
                  [](const SkippedImage& image) { return image.failed; });
  if (!facts.skipped.empty()) {
    // Only the images the host was asked about are known here; an image the import dropped
    // before any host call leaves no trace on this side.
    out << "images not imported (of those the host was asked about): " << facts.skipped.size()
        << "\n";
    for (const SkippedImage& image : facts.skipped) {
      out << "  " << TerminalText(image.source) << ": " << TerminalText(image.reason) << "\n";
    }
  }
  if (moduleSaysImagesFailed && !hostSawAFailure) {
    out << "images skipped before the host was asked: the import's message reports images that "
           "failed, and the host saw none fail (the import drops an image whose joined path is "
        << import_limits::kJoinedPathSize << " characters or more without a host call)\n";
  }
}

// "1 to 7", or "1 to 3, 5, 9 to 10" for numbers with gaps.
std::string Runs(const std::set<int32_t>& numbers) {
  std::string text;
  for (auto at = numbers.begin(); at != numbers.end();) {
    const int32_t first = *at;
    int32_t last = first;
    while (++at != numbers.end() && *at == last + 1) last = *at;
    if (!text.empty()) text += ", ";
    text += std::to_string(first) + (last == first ? "" : " to " + std::to_string(last));
  }
  return text;
}

std::string Plural(const std::string& noun, size_t count) {
  return noun + (count == 1 ? "" : "s");
}

std::string MemberNamed(const MovieModel& movie, MemberRef ref) {
  std::string text = "member " + std::to_string(ref.member);
  if (ref.castLib != 1) text += " of castLib " + std::to_string(ref.castLib);
  if (const MemberData* member = movie.Member(ref); member != nullptr && member->name) {
    text += " \"" + TerminalText(*member->name) + "\"";
  }
  return text;
}

// What the import put in the score: the cells that show a member it created, the behaviours on
// their sprites and the frame scripts it set.
struct ScoreTaken {
  std::set<int32_t> channels;
  std::set<int32_t> frames;
  std::map<int32_t, std::vector<MemberRef>> behaviours;  // by channel
  std::map<int32_t, MemberRef> frameScripts;             // by frame
};

ScoreTaken ScoreTakenBy(const SummaryFacts& facts) {
  ScoreTaken taken;
  for (const auto& [number, frame] : facts.movie.frames) {
    if (frame.script.member > 0 && IsNew(facts, frame.script.castLib, frame.script.member)) {
      taken.frameScripts[number] = frame.script;
    }
    for (const auto& [channel, cell] : frame.sprites) {
      if (!cell.Occupied() || !IsNew(facts, cell.member.castLib, cell.member.member)) continue;
      taken.channels.insert(channel);
      taken.frames.insert(number);
      if (!cell.scriptList.empty()) taken.behaviours.emplace(channel, cell.scriptList);
    }
  }
  return taken;
}

void PrintScore(std::ostream& out, const SummaryFacts& facts) {
  const ScoreTaken taken = ScoreTakenBy(facts);
  if (taken.channels.empty()) {
    if (facts.cancelled) {
      out << "score: unchanged, the dialog was cancelled\n";
    } else if (facts.toScore == false) {
      out << "score: Import to Score was off, no sprite placed\n";
    } else {
      out << "score: no sprite placed\n";
    }
    return;
  }
  out << "score: " << Plural("channel", taken.channels.size()) << " " << Runs(taken.channels)
      << ", " << Plural("frame", taken.frames.size()) << " " << Runs(taken.frames) << "\n";
  if (taken.behaviours.empty()) {
    out << "behaviours attached: none"
        << (facts.behaviours == false ? " (Import Rollover Behaviors as Norvo was off)" : "")
        << "\n";
  } else {
    out << "behaviours attached to " << taken.behaviours.size() << " "
        << Plural("sprite", taken.behaviours.size()) << ":\n";
    for (const auto& [channel, scripts] : taken.behaviours) {
      out << "  channel " << channel << ":";
      for (size_t i = 0; i < scripts.size(); ++i) {
        out << (i == 0 ? " " : ", ") << MemberNamed(facts.movie, scripts[i]);
      }
      out << "\n";
    }
  }
  for (const auto& [frame, script] : taken.frameScripts) {
    out << "frame script of frame " << frame << ": " << MemberNamed(facts.movie, script) << "\n";
  }
}

void PrintStatements(std::ostream& out, const MovieModel& movie) {
  if (movie.statements.empty()) return;
  const auto failed = std::count_if(movie.statements.begin(), movie.statements.end(),
                                    [](const StatementRecord& s) { return !s.ok; });
  out << "score statements run through the host: " << movie.statements.size();
  if (failed) out << " (" << failed << " failed)";
  out << "\n";
  for (const StatementRecord& s : movie.statements) {
    if (!s.ok) {
      out << "  failed: " << TerminalText(s.text) << " (" << TerminalText(s.reason) << ")\n";
    }
  }
}

void PrintRefusals(std::ostream& out, const MovieModel& movie) {
  if (!movie.refusedChannels.empty()) {
    out << "sprites not placed: the score has no " << Span("channel", movie.refusedChannels)
        << " (its last channel is " << movie.maxChannels << ")\n";
  }
  if (!movie.refusedFrames.empty()) {
    out << "sprites not placed: the score refused to store " << Span("frame", movie.refusedFrames)
        << " (its last frame is " << movie.maxFrames << ")\n";
  }
}

void PrintRun(std::ostream& out, const SummaryFacts& facts) {
  const RunRecord& run = facts.run;
  if (run.messages.empty()) {
    out << "message: none\n";
  } else {
    for (const std::string& message : run.messages) {
      out << "message: " << TerminalText(message) << "\n";
    }
  }
  if (!run.ledger.Clean()) {
    out << "ledger: " << run.ledger.references << " references, " << run.ledger.handles
        << " handles, " << run.ledger.globalBlocks << " global blocks, " << run.ledger.values
        << " values still held\n";
  }
  for (const std::string& problem : facts.problems) out << "host: " << TerminalText(problem) << "\n";
  if (facts.unloaded && facts.verbose) out << "module: unloaded, DllCanUnloadNow answered 0\n";
  out << "result: " << ResultText(run.result) << "\n";
  for (const std::string& line : facts.written) out << TerminalText(line) << "\n";
}

}  // namespace

std::set<MemberKey> MemberKeys(const MovieModel& model) {
  std::set<MemberKey> keys;
  for (const auto& [lib, data] : model.castLibs) {
    for (const auto& [number, member] : data.members) keys.insert({lib, number});
  }
  return keys;
}

void PrintSummary(std::ostream& out, const SummaryFacts& facts) {
  if (facts.printUpdate) {
    facts.printUpdate(out);
  } else {
    PrintMembers(out, facts);
    if (const std::string stepped = SteppedOverText(SteppedOver(facts.movie, facts.before));
        !stepped.empty()) {
      out << "members stepped over: " << stepped << "\n";
    }
  }
  PrintSkippedImages(out, facts);
  if (facts.printUpdate) {
    out << "score: not edited, as an update leaves it\n";
  } else {
    PrintScore(out, facts);
  }
  if (facts.printSite) facts.printSite(out);
  PrintStatements(out, facts.movie);
  PrintRefusals(out, facts.movie);
  if (const std::string line = PageReadLine(facts.pageRead); !line.empty()) out << line << "\n";
  PrintRun(out, facts);
}
