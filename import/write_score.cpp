// Score writing, the last step of an import: adds the behaviour members the page's annotations
// need, places every visible image as a sprite over a span of frames, puts the hold behaviour in
// the span's last frame script, moves the playhead to the span's first frame and attaches each
// sprite's behaviours with one script-list statement.
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

#include "behaviours/behaviours.h"
#include "support/host_ref.h"
#include "support/host_values.h"
#include "support/import_limits.h"
#include "import/clamp.h"
#include "import/import_run.h"
#include "import/linked_pages.h"
#include "importer/importer_instance.h"

namespace {

constexpr int32_t kFramesWithAnnotations = 5;
constexpr int32_t kFramesWithout = 15;
constexpr int32_t kChannelSearchSpan = import_limits::kChannelSearchSpan;
constexpr int32_t kSelectionSize = import_limits::kSelectionTextSize;
constexpr int32_t kStatementSize = import_limits::kStatementSize;
constexpr int32_t kItemSize = import_limits::kScriptListItemSize;

// The score colours that show the author each sprite's role.
constexpr int32_t kColourPlain = 0;
constexpr int32_t kColourShownBySwap = 1;  // the sprite after a swap sprite, which it shows
constexpr int32_t kColourThreeState = 2;
constexpr int32_t kColourRollover = 3;
constexpr int32_t kColourNavButton = 4;
constexpr int32_t kColourSwap = 5;

struct BehaviourMembers {
  int32_t holdMember = 0;
  int32_t rolloverMember = 0;
  int32_t multiStateMember = 0;
  int32_t threeStateMember = 0;
  int32_t visibilityMember = 0;
};

// Channel and frame arithmetic is done in 64 bits: a selection may name numbers up to the 32-bit
// limit, and the search limit and the frames after the start lie beyond them. The host refuses
// what lies outside its score.
struct Span {
  int64_t startFrame = 1;
  int64_t frameCount = kFramesWithout;
  int64_t channelOffset = 0;
};

// Reads up to four numbers as the pattern "%d,%d,%d,%d," of sscanf does (blanks before each
// number, an optional sign, each comma right after its number, stop at the first mismatch),
// without its undefined behaviour for numbers past the 32-bit range: those are held at its limits.
void ReadSelectionNumbers(const char* text, int64_t (&numbers)[4]) {
  const char* at = text;
  for (int64_t& number : numbers) {
    while (*at == ' ' || (*at >= '\t' && *at <= '\r')) ++at;
    bool negative = false;
    if (*at == '+' || *at == '-') negative = *at++ == '-';
    if (*at < '0' || *at > '9') return;
    int64_t magnitude = 0;
    for (; *at >= '0' && *at <= '9'; ++at) {
      if (magnitude <= std::numeric_limits<int32_t>::max()) magnitude = magnitude * 10 + (*at - '0');
    }
    number = ClampedToInt32(negative ? -magnitude : magnitude);
    if (*at++ != ',') return;
  }
}

class ScoreWriter {
 public:
  explicit ScoreWriter(ImportRun& run)
      : run_(run), values_(run.instance->valueUtils), media_(run.instance->mediaUtils),
        table_(&run.layers) {}

  void Write();
  // The pages of a linked-pages import, one span after another.
  void WriteLinked(std::vector<LinkedScorePage>& pages, bool firstPageAnnotated);

 private:
  HostSymbol Symbol(const char* name) { return ::Symbol(values_, name); }
  // Makes one behaviour member at the next member number and answers that number.
  template <class Creator>
  int32_t AddBehaviour(Creator create) {
    const int32_t number = run_.nextMember;
    create(number);
    AdvanceNextMember(run_, number);
    return number;
  }
  void AddBehaviourMembers();
  void ChooseSpan();
  void ReadSelection();
  bool CellOccupied(ScoreSprite* sprite);
  bool ChannelOccupied(ScoreAccess* score, int64_t channel);
  void FindFreeChannels(ScoreAccess* score, int32_t visibleCount);
  int32_t VisibleCount() const;
  // Writes frame f of the span and stores it; answers false when the host refuses to store it.
  bool WriteFrame(ScoreAccess* score, int64_t f);
  void WriteCell(ScoreSprite* sprite, const LayerRecord& record, int64_t f, bool& mark);
  void SetSpriteMember(ScoreSprite* sprite, HostSymbol name, int32_t member);
  void WriteSprites();
  void MovePlayhead();
  void AttachScriptLists();
  LayerTable& layers() { return *table_; }

  ImportRun& run_;
  ValueUtilities* values_;
  MediaUtilities* media_;
  BehaviourMembers behaviours_;
  Span span_;
  LayerTable* table_;  // the page being written
  // Linked pages: each record's go-to member (0 for none), whether every page's last frame holds,
  // and the channels the widest page needs, found once for all pages.
  const int32_t* goToMembers_ = nullptr;
  bool holdOnEveryPage_ = false;
  bool channelsFound_ = false;
  int32_t visibleNeeded_ = -1;
  int spanAnnotated_ = -1;  // linked pages: whether the first page has annotations
};

void ScoreWriter::AddBehaviourMembers() {
  const LayoutState& layout = run_.layout;
  if (!layout.anyAnnotation && !holdOnEveryPage_) return;
  ValueUtilities* values = values_;
  CastLibrary* castLib = run_.castLib;
  behaviours_.holdMember =
      AddBehaviour([&](int32_t n) { AddHoldBehaviour(values, castLib, n); });
  if (layout.anyRollover) {
    behaviours_.rolloverMember =
        AddBehaviour([&](int32_t n) { AddRolloverMemberBehaviour(values, castLib, n); });
  }
  if (layout.anyMultiState) {
    behaviours_.multiStateMember =
        AddBehaviour([&](int32_t n) { AddMultiStateButtonBehaviour(values, castLib, n); });
  }
  if (layout.anyThreeState) {
    behaviours_.threeStateMember =
        AddBehaviour([&](int32_t n) { AddThreeStateButtonBehaviour(values, castLib, n); });
  }
  if (layout.anySwap) {
    // The visibility behaviour acts on the sprite one channel further on.
    behaviours_.visibilityMember =
        AddBehaviour([&](int32_t n) { AddVisibilityBehaviour(values, 1, castLib, n); });
  }
}

// The selection's first range, as the host's String writes it ("[[c1, c2, f1, f2], ...]"), can
// move the first channel and give the frames; a single frame keeps the playhead and the span.
void ScoreWriter::ReadSelection() {
  Movie* movie = run_.movie;
  char text[kSelectionSize] = "";
  bool haveText = false;
  {
    ScopedValue selection(values_);
    if (movie->ops->GetMovieProp(movie, Symbol("scoreSelection"), selection.Out()) != kOk) return;
    HostSymbol stringHandler = 0;
    ScopedValue result(values_);
    haveText =
        values_->ops->SymbolFromText(values_, "String", &stringHandler) == kOk &&
        movie->ops->CallHandler(movie, stringHandler, 1, selection.get(), result.Out()) == kOk &&
        values_->ops->TextFromValue(values_, result.get(), text, kSelectionSize - 1) == kOk;
  }
  text[kSelectionSize - 1] = '\0';
  if (!haveText || std::strncmp(text, "[[", 2) != 0) return;

  int64_t numbers[4] = {0, 0, 0, 0};  // first channel, last channel, first frame, last frame
  ReadSelectionNumbers(text + 2, numbers);
  const int64_t firstChannel = numbers[0];
  const int64_t firstFrame = numbers[2];
  const int64_t lastFrame = numbers[3];
  if (firstChannel > 1) {
    span_.channelOffset = firstChannel - 1;
  }
  if (firstFrame > 0 && lastFrame > 0 && lastFrame > firstFrame) {
    span_.startFrame = firstFrame;
    span_.frameCount = lastFrame - firstFrame + 1;
  }
}

void ScoreWriter::ChooseSpan() {
  Movie* movie = run_.movie;
  {
    ScopedValue frame(values_);
    if (movie->ops->GetMovieProp(movie, Symbol("frame"), frame.Out()) == kOk) {
      int32_t playhead = 1;
      if (values_->ops->IntFromValue(values_, frame.get(), &playhead) == kOk) {
        span_.startFrame = playhead;
      }
    }
  }
  const bool annotated = spanAnnotated_ >= 0 ? spanAnnotated_ != 0 : run_.layout.anyAnnotation;
  span_.frameCount = annotated ? kFramesWithAnnotations : kFramesWithout;
  span_.channelOffset = 0;
  ReadSelection();
}

// A cell counts as occupied when its "member" names a member number above 0.
bool ScoreWriter::CellOccupied(ScoreSprite* sprite) {
  ScopedValue value(values_);
  sprite->ops->GetSpriteProp(sprite, Symbol("member"), value.Out());
  MemberRef ref{};
  media_->ops->MemberRefFromValue(media_, value.get(), &ref);
  return ref.member > 0;
}

bool ScoreWriter::ChannelOccupied(ScoreAccess* score, int64_t channel) {
  HostRef<ScoreSprite> sprite;
  score->ops->GetChannelSprite(score, ClampedToInt32(channel), sprite.Out());
  return sprite && CellOccupied(sprite.get());
}

// The first run of as many free channels as there are visible images, in the start frame, from
// the first channel the selection allows.
int32_t ScoreWriter::VisibleCount() const {
  int32_t visibleCount = 0;
  for (int32_t i = 0; i < table_->count; ++i) {
    if (table_->records[i].visible) ++visibleCount;
  }
  return visibleCount;
}

void ScoreWriter::FindFreeChannels(ScoreAccess* score, int32_t visibleCount) {
  for (int32_t i = 0; i < layers().count; ++i) layers().records[i].spriteChannel = 0;
  const int64_t first = span_.channelOffset + 1;
  const int64_t limit = span_.channelOffset + kChannelSearchSpan;
  int64_t start = first;
  for (;;) {
    bool runFree = true;
    for (int64_t channel = start; channel < start + visibleCount; ++channel) {
      if (ChannelOccupied(score, channel)) {
        runFree = false;
        break;
      }
    }
    if (runFree) break;
    if (++start >= limit) break;
  }
  span_.channelOffset = start - 1;
}

void ScoreWriter::SetSpriteMember(ScoreSprite* sprite, HostSymbol name, int32_t member) {
  const MemberRef ref{run_.castLibNumber, member};
  SetHostProp(values_, sprite, name, [this, &ref](HostValue* out) {
    return media_->ops->ValueFromMemberRef(media_, &ref, out);
  });
}

// Fills one empty cell with the record's image; a cell already holding a member stays as it is.
void ScoreWriter::WriteCell(ScoreSprite* sprite, const LayerRecord& record, int64_t f, bool& mark) {
  const HostSymbol loc = Symbol("loc");
  const HostSymbol size = Symbol("size");
  const HostSymbol member = Symbol("member");
  const HostSymbol tweened = Symbol("tweened");
  const HostSymbol scorecolor = Symbol("scorecolor");
  if (CellOccupied(sprite)) return;
  SetSpriteMember(sprite, member, record.memberNumber);
  SetHostProp(values_, sprite, loc, PointValue(values_, record.spriteLoc));
  SetHostProp(values_, sprite, size, PointValue(values_, record.imageSize));
  SetHostProp(values_, sprite, tweened, IntValue(values_, f == 0 ? 0 : 1));
  // Colours the cells so the author sees the roles in the score; the sprite after a swap sprite
  // is marked as the one it shows.
  int32_t colour = kColourPlain;
  if (record.swap > 0) {
    colour = kColourSwap;
    mark = true;
  } else if (mark) {
    colour = kColourShownBySwap;
    mark = false;
  } else if (record.rollover) {
    colour = kColourRollover;
  } else if (record.threeState) {
    colour = kColourThreeState;
  } else if (record.navButton) {
    colour = kColourNavButton;
  }
  SetHostProp(values_, sprite, scorecolor, IntValue(values_, colour));
}

bool ScoreWriter::WriteFrame(ScoreAccess* score, int64_t f) {
  if ((run_.layout.anyAnnotation || holdOnEveryPage_) && f == span_.frameCount - 1) {
    HostRef<ScoreSprite> frameScript;
    score->ops->GetScriptSprite(score, frameScript.Out());
    if (frameScript) {
      SetSpriteMember(frameScript.get(), Symbol("script"), behaviours_.holdMember);
    }
  }
  int64_t next = span_.channelOffset + 1;
  bool mark = false;
  for (int32_t i = 0; i < layers().count; ++i) {
    LayerRecord& record = layers().records[i];
    record.spriteChannel = 0;
    if (!record.visible) continue;
    HostRef<ScoreSprite> sprite;
    const int32_t channel = ClampedToInt32(next);
    const ResultCode code = score->ops->GetChannelSprite(score, channel, sprite.Out());
    record.spriteChannel = channel;
    ++next;
    if (code == kOk && sprite) {
      WriteCell(sprite.get(), record, f, mark);
    }
  }
  return score->ops->StoreFrame(score) == kOk;
}

void ScoreWriter::WriteSprites() {
  HostRef<ScoreAccess> score;
  run_.movie->ops->GetScoreAccess(run_.movie, score.Out());
  if (!score) return;
  const int32_t editOption = 1;
  score->ops->SetScoreEditOption(score.get(), &editOption);
  // A span that begins or runs past the host's last frame is written as far as the host goes:
  // the frames end at the first one it refuses.
  const bool startAccepted =
      score->ops->SetEditFrame(score.get(), ClampedToInt32(span_.startFrame)) == kOk;
  score->ops->BeginFrameEdits(score.get());
  // Linked pages share the channels found in the first page's first frame.
  if (!channelsFound_) {
    FindFreeChannels(score.get(), visibleNeeded_ >= 0 ? visibleNeeded_ : VisibleCount());
    channelsFound_ = visibleNeeded_ >= 0;
  }
  for (int64_t f = 0; startAccepted && f < span_.frameCount; ++f) {
    if (!WriteFrame(score.get(), f)) break;
  }
  score->ops->EndFrameEdits(score.get());
  score->ops->CommitScoreEdits(score.get());
}

void ScoreWriter::MovePlayhead() {
  SetHostProp(values_, run_.movie, Symbol("frame"),
              IntValue(values_, ClampedToInt32(span_.startFrame)));
}

// One statement per sprite with a role, run with the playhead on the span's first frame.
void ScoreWriter::AttachScriptLists() {
  const HostSymbol doHandler = Symbol("do");
  for (int32_t i = 0; i < layers().count; ++i) {
    const LayerRecord& record = layers().records[i];
    const int32_t goTo = goToMembers_ != nullptr ? goToMembers_[i] : 0;
    if (!record.visible || !(record.swap != 0 || record.threeState || record.rollover ||
                             record.navButton || goTo > 0)) {
      continue;
    }
    char statement[kStatementSize];
    // Four items of one short format each: the statement never comes near its buffer's end, and
    // every append is bounded all the same.
    int used = std::snprintf(statement, sizeof(statement), "sprite(%d).setScriptList([",
                             static_cast<int>(record.spriteChannel));
    const struct {
      bool wanted;
      int32_t member;
    } items[] = {
        {record.rollover, behaviours_.rolloverMember},
        {record.navButton, behaviours_.multiStateMember},
        {record.threeState, behaviours_.threeStateMember},
        {record.swap != 0, behaviours_.visibilityMember},
        // After the layer's other behaviour, so a button still shows its states as it leads away.
        {goTo > 0, goTo},
    };
    bool firstItem = true;
    for (const auto& item : items) {
      if (!item.wanted) continue;
      char text[kItemSize];
      std::snprintf(text, sizeof(text), "[(member %d of castLib %d),0]",
                    static_cast<int>(item.member), static_cast<int>(run_.castLibNumber));
      used += std::snprintf(statement + used, sizeof(statement) - used, "%s%s",
                            firstItem ? "" : ",", text);
      if (used >= static_cast<int>(sizeof(statement))) used = sizeof(statement) - 1;
      firstItem = false;
    }
    std::snprintf(statement + used, sizeof(statement) - used, "])");

    ScopedValue value(values_);
    values_->ops->ValueFromText(values_, statement, value.Out());
    run_.movie->ops->CallHandler(run_.movie, doHandler, 1, value.get(), nullptr);
  }
}

void ScoreWriter::WriteLinked(std::vector<LinkedScorePage>& pages, bool firstPageAnnotated) {
  const ImportOptions& options = run_.instance->options;
  const bool navigate = options.toScore != 0 && options.rolloverBehaviours != 0;
  holdOnEveryPage_ = navigate;
  AddBehaviourMembers();
  // Every page takes the span the first page takes by the one-page rule.
  spanAnnotated_ = firstPageAnnotated ? 1 : 0;
  ChooseSpan();
  if (options.toScore == 0) return;
  const int64_t firstFrame = span_.startFrame;
  auto pageFrame = [&](size_t k) {
    return ClampedToInt32(firstFrame + static_cast<int64_t>(k) * span_.frameCount);
  };

  // One go-to member per page some link leads to, in the order of the pages.
  std::vector<int32_t> goToMember(pages.size(), 0);
  if (navigate) {
    std::vector<bool> wanted(pages.size(), false);
    for (const LinkedScorePage& page : pages) {
      for (int32_t i = 0; i < page.table->count; ++i) {
        const int32_t target = page.goToPage[i];
        if (target >= 0 && static_cast<size_t>(target) < pages.size()) wanted[target] = true;
      }
    }
    for (size_t k = 0; k < pages.size(); ++k) {
      if (!wanted[k]) continue;
      const int32_t frame = pageFrame(k);
      const char* fileName = pages[k].fileName.c_str();
      goToMember[k] = AddBehaviour([&](int32_t n) {
        AddGoToPageBehaviour(values_, fileName, frame, run_.castLib, n);
      });
    }
  }

  visibleNeeded_ = 0;
  for (const LinkedScorePage& page : pages) {
    table_ = page.table;
    const int32_t visible = VisibleCount();
    if (visible > visibleNeeded_) visibleNeeded_ = visible;
  }
  std::vector<int32_t> recordGoTo(kLayerTableCapacity, 0);
  for (size_t k = 0; k < pages.size(); ++k) {
    LinkedScorePage& page = pages[k];
    table_ = page.table;
    for (int32_t i = 0; i < kLayerTableCapacity; ++i) {
      const int32_t target = i < page.table->count ? page.goToPage[i] : -1;
      recordGoTo[i] = target >= 0 && static_cast<size_t>(target) < pages.size()
                          ? goToMember[target]
                          : 0;
    }
    goToMembers_ = recordGoTo.data();
    span_.startFrame = pageFrame(k);
    MovePlayhead();
    WriteSprites();
    AttachScriptLists();
  }
  goToMembers_ = nullptr;
  table_ = &run_.layers;
  span_.startFrame = firstFrame;
  MovePlayhead();
}

void ScoreWriter::Write() {
  AddBehaviourMembers();
  ChooseSpan();
  if (run_.instance->options.toScore == 0) return;
  WriteSprites();
  MovePlayhead();
  AttachScriptLists();
}

}  // namespace

void WriteScore(ImportRun& run) {
  if (run.movie == nullptr || run.castLib == nullptr) return;
  ScoreWriter(run).Write();
}

void WriteLinkedScore(ImportRun& run, std::vector<LinkedScorePage>& pages, bool firstPageAnnotated) {
  if (run.movie == nullptr || run.castLib == nullptr || pages.empty()) return;
  ScoreWriter(run).WriteLinked(pages, firstPageAnnotated);
}
