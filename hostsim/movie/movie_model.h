// The movie the stand-in host edits: numbered cast libraries of numbered members, a score of frames
// with numbered sprite channels and one frame-script cell, the playhead, the score selection, and
// the statements the movie's "do" handler ran. This is plain data plus the few rules every caller
// must agree on (which member numbers are free, which frames hold anything, how a script-list
// statement changes the score). The host objects of movie_objects.h serve it to the module; tests
// and tools set it up and read it directly; movie_document.h saves and loads it.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "host/abi.h"
#include "hostsim/core/host_codes.h"
#include "hostsim/imaging/media_table.h"
#include "hostsim/core/value_store.h"

namespace hostsim {

// One cast member. A property the import never set stays empty, so the saved movie shows exactly
// what was written.
struct MemberData {
  std::string type;  // "bitmap" or "script"
  std::optional<std::string> name;
  std::optional<HostPoint> regPoint;
  std::optional<int32_t> useAlpha;
  std::optional<int32_t> dither;
  std::optional<std::string> scriptType;  // the symbol's name, e.g. "score"
  std::optional<std::string> scriptText;
  int32_t media = -1;  // record in the movie's media table, -1 for none
};

struct CastLibData {
  std::string name;
  std::map<int32_t, MemberData> members;  // by member number

  // The first member number above `after` that holds no member, within 1..limit; 0 when none.
  int32_t NextFreeMember(int32_t after, int32_t limit) const;
  MemberData* Member(int32_t number);
  const MemberData* Member(int32_t number) const;
};

// One cell of a sprite channel. A cell counts as occupied when its member number is above 0.
struct SpriteCell {
  MemberRef member{0, 0};
  HostPoint loc{0, 0};
  HostPoint size{0, 0};
  int32_t tweened = 0;
  int32_t scorecolor = 0;
  std::vector<MemberRef> scriptList;
  bool Occupied() const { return member.member > 0; }
};

// A sprite's run of frames in one channel: it starts at a cell with "tweened" 0 or after an empty
// cell of that channel, and goes on while the cells have "tweened" 1.
struct SpriteSpan {
  int32_t first = 0;
  int32_t last = 0;
  bool Holds(int32_t frame) const { return frame >= first && frame <= last; }
};

struct FrameData {
  MemberRef script{0, 0};                 // the frame-script cell; member 0 when empty
  std::map<int32_t, SpriteCell> sprites;  // by channel; only cells written are present
  bool Empty() const;
};

// A statement the movie's "do" handler was given, and what came of it.
struct StatementRecord {
  std::string text;
  bool ok = false;
  std::string reason;  // why it failed; empty when it ran
};

class MovieModel {
 public:
  // A new movie: cast library 1 ("Internal"), an empty score, the playhead on frame 1, no
  // selection.
  MovieModel();

  // Limits of the host's numbering.
  int32_t maxMembers = 32000;
  int32_t maxChannels = 1000;
  int32_t maxFrames = 32000;

  std::map<int32_t, CastLibData> castLibs;  // by number
  std::map<int32_t, FrameData> frames;      // by frame number; frames never written are absent
  int32_t frame = 1;                        // the playhead
  // What "scoreSelection" gives: a SelectionValue, or, to play a host whose selection prints
  // differently, any other value (a text is given back as it stands by "String").
  Value scoreSelection = SelectionValue{};
  int32_t activeCastLib = 1;
  bool activeCastLibReadable = true;  // false: reading "activeCastLib" fails
  std::optional<int32_t> insertAt;    // the insertion point's member; none: the first free member
  std::vector<StatementRecord> statements;

  // Score edits as the host saw them.
  int32_t scoreEditOption = 0;  // the last value given to SetScoreEditOption
  int32_t scoreCommits = 0;     // CommitScoreEdits calls
  int32_t droppedCellEdits = 0; // frames whose cell changes were dropped unstored at EndFrameEdits
  // Frames and channels past the score's limits that an edit asked for and was refused: sprites
  // that could not be placed, which the author is told of.
  std::set<int32_t> refusedFrames;
  std::set<int32_t> refusedChannels;

  // The media records that members point at; shared with the service that builds media.
  std::shared_ptr<MediaTable> media = std::make_shared<MediaTable>();

  CastLibData* CastLib(int32_t number);
  const CastLibData* CastLib(int32_t number) const;
  // Adds cast library `number` if it is missing (named "Cast N"), and gives it.
  CastLibData& EnsureCastLib(int32_t number);
  const MemberData* Member(MemberRef ref) const;

  // The cell, or none when nothing was written there.
  const SpriteCell* Cell(int32_t frameNumber, int32_t channel) const;
  // The last frame that holds anything; 0 for an empty score.
  int32_t LastFrame() const;
  // The span that holds `frameNumber` in `channel`; none when that cell is empty. The score
  // writer's script lists and the player's sprites both follow this one rule.
  std::optional<SpriteSpan> SpanAt(int32_t frameNumber, int32_t channel) const;
  // The first member the ImportTarget offers: insertAt, else the first free member of the cast
  // library new members go to.
  int32_t InsertionMember() const;
  // The cast library new members go to: activeCastLib when readable, else 1.
  int32_t TargetCastLib() const;

  // Runs statements given to "do" through the Norvo interpreter, outside any sprite, and records
  // them. sprite(N).setScriptList([[(member M of castLib L),0], ...]) gives the list to the
  // sprite in channel N whose span holds the playhead. A statement that fails with a script
  // error changes nothing after the point of failure and is recorded as failed with the error's
  // text. Answers whether it ran.
  bool RunStatement(const std::string& text);

  // Gives `scripts` to the span of channel `channel` that holds the playhead. Answers the reason
  // when it cannot: no sprite there, or a member that is not a script.
  std::optional<std::string> SetScriptList(int32_t channel, const std::vector<MemberRef>& scripts);
};

// The script text a movie may hold, per member and in all: a saved movie is input, and its
// scripts are read into trees many times their size.
constexpr size_t kMaxMemberScriptBytes = 1u << 20;
constexpr size_t kMaxMovieScriptBytes = 16u << 20;
// Answers why the members' script texts are beyond those limits; none when they are within.
std::optional<std::string> ScriptTextProblem(const std::map<int32_t, CastLibData>& castLibs);

// Reads the text of a selection as "String" writes it ("[[3, 4, 10, 20]]", several ranges
// allowed, blanks free). Answers false for text of any other shape.
bool ParseSelection(const std::string& text, SelectionValue* out);

}  // namespace hostsim
