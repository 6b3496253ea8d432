#include "hostsim/movie/movie_model.h"

#include <cctype>
#include <climits>
#include <cstdlib>

namespace hostsim {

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
  if (insertAt) return *insertAt;
  const CastLibData* lib = CastLib(TargetCastLib());
  if (lib == nullptr) return 1;
  return lib->NextFreeMember(0, maxMembers);
}

namespace {

// A cursor over the statement text. Norvo reads keywords without regard to letter case and lets
// blanks stand between any two tokens.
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
  bool Peek(char c) {
    SkipBlanks();
    return pos_ < text_.size() && text_[pos_] == c;
  }
  // A whole word: "member12" is one identifier, not "member" and 12.
  bool Word(const char* word) {
    SkipBlanks();
    size_t i = 0;
    for (; word[i] != '\0'; ++i) {
      if (pos_ + i >= text_.size() ||
          std::tolower(static_cast<unsigned char>(text_[pos_ + i])) !=
              std::tolower(static_cast<unsigned char>(word[i]))) {
        return false;
      }
    }
    if (pos_ + i < text_.size() && IsIdentifierChar(text_[pos_ + i])) return false;
    pos_ += i;
    return true;
  }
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

// member M of castLib L, in any number of parentheses.
bool ReadMemberExpression(Reader& in, MemberRef* out) {
  if (in.Char('(')) {
    return ReadMemberExpression(in, out) && in.Char(')');
  }
  return in.Word("member") && in.Integer(&out->member) && in.Word("of") && in.Word("castLib") &&
         in.Integer(&out->castLib);
}

struct ScriptListStatement {
  int32_t channel = 0;
  std::vector<MemberRef> scripts;
};

bool ParseScriptListStatement(const std::string& text, ScriptListStatement* out,
                              std::string* reason) {
  Reader in(text);
  if (!(in.Word("sprite") && in.Char('(') && in.Integer(&out->channel) && in.Char(')') &&
        in.Char('.') && in.Word("setScriptList") && in.Char('(') && in.Char('['))) {
    *reason = "not a sprite(N).setScriptList([...]) statement";
    return false;
  }
  if (!in.Char(']')) {
    do {
      MemberRef ref{};
      int32_t initializer = 0;
      if (!(in.Char('[') && ReadMemberExpression(in, &ref) && in.Char(',') &&
            in.Integer(&initializer) && in.Char(']'))) {
        *reason = "script list item is not [(member M of castLib L),0]";
        return false;
      }
      out->scripts.push_back(ref);
    } while (in.Char(','));
    if (!in.Char(']')) {
      *reason = "script list is not closed";
      return false;
    }
  }
  if (!in.Char(')') || !in.AtEnd()) {
    *reason = "text after the script list";
    return false;
  }
  return true;
}

}  // namespace

bool MovieModel::RunStatement(const std::string& text) {
  StatementRecord record{text, false, ""};
  ScriptListStatement parsed;
  if (!ParseScriptListStatement(text, &parsed, &record.reason)) {
    statements.push_back(std::move(record));
    return false;
  }
  auto fail = [&](std::string reason) {
    record.reason = std::move(reason);
    statements.push_back(std::move(record));
    return false;
  };
  const int32_t channel = parsed.channel;
  if (channel < 1 || channel > maxChannels) {
    return fail("channel " + std::to_string(channel) + " out of range");
  }
  for (const MemberRef& ref : parsed.scripts) {
    const MemberData* member = Member(ref);
    if (member == nullptr) {
      return fail("member " + std::to_string(ref.member) + " of castLib " +
                  std::to_string(ref.castLib) + " does not exist");
    }
    if (member->type != "script") {
      return fail("member " + std::to_string(ref.member) + " of castLib " +
                  std::to_string(ref.castLib) + " is not a script");
    }
  }
  const SpriteCell* here = Cell(frame, channel);
  if (here == nullptr || !here->Occupied()) {
    return fail("no sprite in channel " + std::to_string(channel) + " at frame " +
                std::to_string(frame));
  }
  const MemberRef sprite = here->member;
  auto same = [&](int32_t f) {
    const SpriteCell* cell = Cell(f, channel);
    return cell != nullptr && cell->member.castLib == sprite.castLib &&
           cell->member.member == sprite.member;
  };
  int32_t first = frame;
  while (first > 1 && same(first - 1)) --first;
  int32_t last = frame;
  while (last < maxFrames && same(last + 1)) ++last;
  for (int32_t f = first; f <= last; ++f) {
    frames[f].sprites[channel].scriptList = parsed.scripts;
  }
  record.ok = true;
  statements.push_back(std::move(record));
  return true;
}

bool ParseSelection(const std::string& text, SelectionValue* out) {
  Reader in(text);
  SelectionValue result;
  if (!in.Char('[')) return false;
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
  if (!in.AtEnd()) return false;
  *out = std::move(result);
  return true;
}

}  // namespace hostsim
