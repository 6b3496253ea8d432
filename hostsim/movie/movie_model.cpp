/*
 * Holds the rules by which a movie's cast libraries and score are searched and changed. Lookups
 * answer null for an absent number and leave the maps as they were, while EnsureCastLib adds the
 * missing library. RunStatement lets the interpreter act on this same model through a
 * MovieScriptWorld. SetScriptList finds the sprite's run of frames with SpanAt and then writes to
 * each frame of it. The selection parser and the script size check work on their arguments alone.
 */
#include "hostsim/movie/movie_model.h"

#include "hostsim/movie/movie_script_world.h"
#include "hostsim/norvo/interpreter.h"

#include <cctype>
#include <climits>
#include <cstdlib>

namespace hostsim {

// With members 1, 2 and 4, an `after` of 0 starts at 1, steps past 1 and 2, and stops at 3 because
// the next key is 4. With a limit of 2 the same walk answers 0.
int32_t CastLibData::NextFreeMember(int32_t after, int32_t limit) const {
  int32_t candidate = after < 0 ? 1 : after + 1;
  // Members are kept sorted, so one walk from `after` on finds the first gap.
  for (auto it = members.lower_bound(candidate); it != members.end() && it->first == candidate;
       ++it) {
    ++candidate;
  }
  return candidate <= limit ? candidate : 0;
}

MemberData* CastLibData::Member(int32_t number) {
  auto found = members.find(number);
  return found == members.end() ? nullptr : &found->second;
}

const MemberData* CastLibData::Member(int32_t number) const {
  auto found = members.find(number);
  return found == members.end() ? nullptr : &found->second;
}

bool FrameData::Empty() const {
  // Cells that were written but hold no member do not count, so a frame whose sprites were all
  // emptied is empty though its map still has entries.
  if (script.member > 0) return false;
  for (const auto& [channel, cell] : sprites) {
    if (cell.Occupied()) return false;
  }
  return true;
}

MovieModel::MovieModel() { castLibs[1].name = "Internal"; }

CastLibData* MovieModel::CastLib(int32_t number) {
  auto found = castLibs.find(number);
  return found == castLibs.end() ? nullptr : &found->second;
}

const CastLibData* MovieModel::CastLib(int32_t number) const {
  auto found = castLibs.find(number);
  return found == castLibs.end() ? nullptr : &found->second;
}

CastLibData& MovieModel::EnsureCastLib(int32_t number) {
  auto [it, added] = castLibs.try_emplace(number);
  if (added) it->second.name = "Cast " + std::to_string(number);
  return it->second;
}

const MemberData* MovieModel::Member(MemberRef ref) const {
  const CastLibData* lib = CastLib(ref.castLib);
  return lib ? lib->Member(ref.member) : nullptr;
}

const SpriteCell* MovieModel::Cell(int32_t frameNumber, int32_t channel) const {
  auto f = frames.find(frameNumber);
  if (f == frames.end()) return nullptr;
  auto c = f->second.sprites.find(channel);
  return c == f->second.sprites.end() ? nullptr : &c->second;
}

int32_t MovieModel::LastFrame() const {
  for (auto it = frames.rbegin(); it != frames.rend(); ++it) {
    if (!it->second.Empty()) return it->first;
  }
  return 0;
}

int32_t MovieModel::TargetCastLib() const { return activeCastLibReadable ? activeCastLib : 1; }

int32_t MovieModel::InsertionMember() const {
  // A set insertion point is given as it stands, without a look at the library.
  if (insertAt) return *insertAt;
  const CastLibData* lib = CastLib(TargetCastLib());
  if (lib == nullptr) return 1;
  return lib->NextFreeMember(0, maxMembers);
}

namespace {

// A cursor over the text of a selection, which lets blanks stand between any two tokens.
class Reader {
 public:
  explicit Reader(const std::string& text) : text_(text) {}

  void SkipBlanks() {
    while (pos_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[pos_]))) ++pos_;
  }
  bool AtEnd() {
    SkipBlanks();
    return pos_ >= text_.size();
  }
  bool Char(char c) {
    SkipBlanks();
    if (pos_ < text_.size() && text_[pos_] == c) {
      ++pos_;
      return true;
    }
    return false;
  }
  // The scan runs on a local position and pos_ moves past the digits only on success, so a refused
  // number leaves the cursor at its first character.
  bool Integer(int32_t* out) {
    SkipBlanks();
    size_t p = pos_;
    bool negative = false;
    if (p < text_.size() && text_[p] == '-') {
      negative = true;
      ++p;
    }
    if (p >= text_.size() || !std::isdigit(static_cast<unsigned char>(text_[p]))) return false;
    int64_t value = 0;
    while (p < text_.size() && std::isdigit(static_cast<unsigned char>(text_[p]))) {
      value = value * 10 + (text_[p] - '0');
      // Stops the digits before the 64-bit value can overflow. The test looks at the size without
      // the sign, so -2147483647 is the lowest number accepted.
      if (value > INT32_MAX) return false;
      ++p;
    }
    if (p < text_.size() && IsIdentifierChar(text_[p])) return false;
    pos_ = p;
    *out = static_cast<int32_t>(negative ? -value : value);
    return true;
  }

 private:
  static bool IsIdentifierChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
  }
  const std::string& text_;
  size_t pos_ = 0;
};

}  // namespace

bool MovieModel::RunStatement(const std::string& text) {
  MovieScriptWorld world(*this);
  norvo::Interpreter interpreter(world);
  norvo::Interpreter::Outcome outcome = interpreter.Do(text);
  StatementRecord record{text, !outcome.error, outcome.error ? outcome.error->text : ""};
  statements.push_back(std::move(record));
  return !outcome.error;
}

std::optional<SpriteSpan> MovieModel::SpanAt(int32_t frameNumber, int32_t channel) const {
  const SpriteCell* here = Cell(frameNumber, channel);
  if (here == nullptr || !here->Occupied()) return std::nullopt;
  SpriteSpan span{frameNumber, frameNumber};
  // Walks back while the cell in hand continues a sprite. With "tweened" 0, 1, 1, 0 in frames 3 to
  // 6, a start at 5 steps to 4 and 3 and stops there; the forward walk stops before 6, which gives
  // 3 to 5.
  for (const SpriteCell* cell = here; cell->tweened == 1 && span.first > 1;) {
    const SpriteCell* before = Cell(span.first - 1, channel);
    if (before == nullptr || !before->Occupied()) break;
    --span.first;
    cell = before;
  }
  while (span.last < maxFrames) {
    const SpriteCell* after = Cell(span.last + 1, channel);
    if (after == nullptr || !after->Occupied() || after->tweened != 1) break;
    ++span.last;
  }
  return span;
}

std::optional<std::string> MovieModel::SetScriptList(int32_t channel,
                                                     const std::vector<MemberRef>& scripts) {
  // Checks the whole list before the score is touched, so one bad member leaves the old lists in
  // place.
  for (const MemberRef& ref : scripts) {
    const MemberData* member = Member(ref);
    const std::string name =
        "member " + std::to_string(ref.member) + " of castLib " + std::to_string(ref.castLib);
    if (member == nullptr) return name + " does not exist";
    if (member->type != "script") return name + " is not a script";
  }
  std::optional<SpriteSpan> span = SpanAt(frame, channel);
  if (!span) {
    return "no sprite in channel " + std::to_string(channel) + " at frame " + std::to_string(frame);
  }
  // SpanAt found an occupied cell in each of these frames, so the indexing adds no frame or cell.
  for (int32_t f = span->first; f <= span->last; ++f) frames[f].sprites[channel].scriptList = scripts;
  return std::nullopt;
}

std::optional<std::string> ScriptTextProblem(const std::map<int32_t, CastLibData>& castLibs) {
  size_t total = 0;
  for (const auto& [lib, castLib] : castLibs) {
    for (const auto& [number, member] : castLib.members) {
      if (!member.scriptText) continue;
      const size_t size = member.scriptText->size();
      if (size > kMaxMemberScriptBytes) {
        return "the script text of member " + std::to_string(number) + " of castLib " +
               std::to_string(lib) + " is " + std::to_string(size) + " bytes, over the " +
               std::to_string(kMaxMemberScriptBytes >> 20) + " MiB a member may hold";
      }
      total += size;
    }
  }
  // Sixteen members of exactly 1 MiB pass, since each is at its own limit and the total is at 16
  // MiB; one more byte of text is refused.
  if (total > kMaxMovieScriptBytes) {
    return "the movie's script texts are " + std::to_string(total) + " bytes, over the " +
           std::to_string(kMaxMovieScriptBytes >> 20) + " MiB a movie may hold";
  }
  return std::nullopt;
}

bool ParseSelection(const std::string& text, SelectionValue* out) {
  Reader in(text);
  SelectionValue result;
  if (!in.Char('[')) return false;
  // Char moves past a character only when it matches, so "[]" ends here as an empty selection and
  // other text goes on to the ranges with nothing lost.
  if (!in.Char(']')) {
    do {
      std::array<int32_t, 4> range{};
      if (!in.Char('[')) return false;
      for (size_t i = 0; i < range.size(); ++i) {
        if (i > 0 && !in.Char(',')) return false;
        if (!in.Integer(&range[i])) return false;
      }
      if (!in.Char(']')) return false;
      result.ranges.push_back(range);
    } while (in.Char(','));
    if (!in.Char(']')) return false;
  }
  // The result is handed over only after this last test, so a refused text leaves the caller's
  // value alone.
  if (!in.AtEnd()) return false;
  *out = std::move(result);
  return true;
}

}  // namespace hostsim
