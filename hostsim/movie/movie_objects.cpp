/*
 * Serves a MovieModel to a module as a chain of host objects: the application gives the movie, the
 * movie gives cast libraries and score access, and these give members and sprites. Most of them
 * hold a reference to the model and a number, and look the data up again on each call. Score
 * editing differs: BeginFrameEdits copies a frame into a buffer, sprites change that buffer, and
 * StoreFrame puts it into the model and moves to the next frame. A generation count ties each
 * sprite to the buffer it was made for. The asset callback leads separately to the import target.
 */
#include "hostsim/movie/movie_objects.h"

#include <algorithm>
#include <cctype>

#include "host/result_codes.h"
#include "hostsim/core/operation_table.h"

namespace hostsim {
namespace {

// A null pointer does not reach the store and comes out as null, so callers need one test for both
// a missing and an unresolved value.
const Value* ValueOf(Host& host, const HostValue* value) {
  return value == nullptr ? nullptr : host.values().Get(*value);
}

// Asks for the exact type held and converts nothing: a text "5" given for an integer property
// yields null, just as a missing value does.
template <class T>
const T* ValueAs(Host& host, const HostValue* value) {
  const Value* held = ValueOf(host, value);
  return held ? std::get_if<T>(held) : nullptr;
}

bool Named(Host& host, HostSymbol symbol, const char* name) {
  return host.symbols().Is(symbol, name);
}

// The character goes through unsigned char because std::tolower is undefined for negative values,
// which a plain char may have.
std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// ---- operation tables

constexpr HostApplicationOps kHostApplicationOps = [] {
  HostApplicationOps ops = OperationTable<HostApplicationOps>();
  Bind<&HostApplicationObject::GetActiveMovie>(ops.GetActiveMovie);
  return ops;
}();

constexpr MovieOps kMovieOps = [] {
  MovieOps ops = OperationTable<MovieOps>();
  Bind<&MovieObject::GetMovieProp>(ops.GetMovieProp);
  Bind<&MovieObject::SetMovieProp>(ops.SetMovieProp);
  Bind<&MovieObject::CallHandler>(ops.CallHandler);
  Bind<&MovieObject::GetCastLibrary>(ops.GetCastLibrary);
  Bind<&MovieObject::GetScoreAccess>(ops.GetScoreAccess);
  return ops;
}();

constexpr CastLibraryOps kCastLibraryOps = [] {
  CastLibraryOps ops = OperationTable<CastLibraryOps>();
  Bind<&CastLibraryObject::NextFreeMember>(ops.NextFreeMember);
  Bind<&CastLibraryObject::GetMember>(ops.GetMember);
  Bind<&CastLibraryObject::CreateMember>(ops.CreateMember);
  return ops;
}();

constexpr CastMemberOps kCastMemberOps = [] {
  CastMemberOps ops = OperationTable<CastMemberOps>();
  Bind<&CastMemberObject::GetMemberProp>(ops.GetMemberProp);
  Bind<&CastMemberObject::SetMemberProp>(ops.SetMemberProp);
  Bind<&CastMemberObject::AttachMedia>(ops.AttachMedia);
  return ops;
}();

constexpr ScoreAccessOps kScoreAccessOps = [] {
  ScoreAccessOps ops = OperationTable<ScoreAccessOps>();
  Bind<&ScoreAccessObject::CommitScoreEdits>(ops.CommitScoreEdits);
  Bind<&ScoreAccessObject::BeginFrameEdits>(ops.BeginFrameEdits);
  Bind<&ScoreAccessObject::EndFrameEdits>(ops.EndFrameEdits);
  Bind<&ScoreAccessObject::SetEditFrame>(ops.SetEditFrame);
  Bind<&ScoreAccessObject::SetScoreEditOption>(ops.SetScoreEditOption);
  Bind<&ScoreAccessObject::StoreFrame>(ops.StoreFrame);
  Bind<&ScoreAccessObject::GetScriptSprite>(ops.GetScriptSprite);
  Bind<&ScoreAccessObject::GetChannelSprite>(ops.GetChannelSprite);
  return ops;
}();

// One table serves both kinds of sprite, the frame-script cell and the numbered channels; the
// methods tell them apart by channel_.
constexpr ScoreSpriteOps kScoreSpriteOps = [] {
  ScoreSpriteOps ops = OperationTable<ScoreSpriteOps>();
  Bind<&ScoreSpriteObject::GetSpriteProp>(ops.GetSpriteProp);
  Bind<&ScoreSpriteObject::SetSpriteProp>(ops.SetSpriteProp);
  return ops;
}();

constexpr ImportTargetOps kImportTargetOps = [] {
  ImportTargetOps ops = OperationTable<ImportTargetOps>();
  Bind<&ImportTargetObject::GetInsertionPoint>(ops.GetInsertionPoint);
  return ops;
}();

// There are no Bind lines because this object adds no operations of its own; what it offers is
// reached through Lookup.
constexpr AssetCallbackOps kAssetCallbackOps = OperationTable<AssetCallbackOps>();

}  // namespace

// ---- HostApplication

HostApplicationObject::HostApplicationObject(Host& host, MovieModel& model)
    : HostObjectBase(&kHostApplicationOps, "HostApplication"), host_(host), model_(model) {}

// Each call makes a new Movie object, but they share one model, so a change made through one is
// seen through the others.
ResultCode HostApplicationObject::GetActiveMovie(Movie** out) {
  if (out == nullptr) return kHostErrBadArgument;
  *out = nullptr;
  HOSTSIM_GATE("HostApplication.GetActiveMovie");
  *out = MakeObject<MovieObject>(host_, model_)->Handout<Movie>();
  return kOk;
}

// ---- Movie

MovieObject::MovieObject(Host& host, MovieModel& model)
    : HostObjectBase(&kMovieOps, "Movie"), host_(host), model_(model) {}

ResultCode MovieObject::GetMovieProp(HostSymbol name, HostValue* out) {
  if (out == nullptr) return kHostErrBadArgument;
  *out = HostValue{};
  HOSTSIM_GATE("Movie.GetMovieProp");
  if (Named(host_, name, "frame")) {
    *out = host_.values().Make(model_.frame);
  } else if (Named(host_, name, "activeCastLib")) {
    // Only the read fails here. The model's TargetCastLib falls back to library 1 in the same
    // state, so new members still have a place to go.
    if (!model_.activeCastLibReadable) return kErrMovieUnreadable;
    *out = host_.values().Make(model_.activeCastLib);
  } else if (Named(host_, name, "scoreSelection")) {
    *out = host_.values().Make(model_.scoreSelection);
  } else {
    return kErrMovieNoSuchProperty;
  }
  return kOk;
}

ResultCode MovieObject::SetMovieProp(HostSymbol name, const HostValue* value) {
  HOSTSIM_GATE("Movie.SetMovieProp");
  if (Named(host_, name, "frame")) {
    const int32_t* frame = ValueAs<int32_t>(host_, value);
    if (frame == nullptr) return kErrMovieBadValue;
    // The playhead may go to a frame that holds nothing, as long as its number is within the
    // score's limits.
    if (*frame < 1 || *frame > model_.maxFrames) return kErrMovieBadNumber;
    model_.frame = *frame;
  } else if (Named(host_, name, "activeCastLib")) {
    const int32_t* number = ValueAs<int32_t>(host_, value);
    if (number == nullptr) return kErrMovieBadValue;
    if (model_.CastLib(*number) == nullptr) return kErrMovieNoSuchCastLib;
    model_.activeCastLib = *number;
  } else if (Named(host_, name, "scoreSelection")) {
    const SelectionValue* selection = ValueAs<SelectionValue>(host_, value);
    // The model may hold some other kind of value here, but a module can store only a real
    // selection; the text form is refused.
    if (selection == nullptr) return kErrMovieBadValue;
    model_.scoreSelection = *selection;
  } else {
    return kErrMovieNoSuchProperty;
  }
  return kOk;
}

ResultCode MovieObject::CallHandler(HostSymbol handler, int32_t count, const HostValue* arguments,
                                    HostValue* result) {
  if (result != nullptr) *result = HostValue{};
  HOSTSIM_GATE("Movie.CallHandler");
  // Makes sure that `arguments` can be indexed below, once a handler has also checked for a count
  // of one.
  if (count < 0 || (count > 0 && arguments == nullptr)) return kErrMovieBadArguments;
  if (Named(host_, handler, "String")) {
    if (count != 1) return kErrMovieBadArguments;
    const Value* argument = ValueOf(host_, &arguments[0]);
    if (argument == nullptr) return kErrMovieBadArguments;
    // The result pointer is optional, so a caller that passes null still gets the check of its
    // argument and a success code.
    if (result != nullptr) *result = host_.values().Make(ValueText(*argument, host_.symbols()));
    return kOk;
  }
  if (Named(host_, handler, "do")) {
    if (count != 1) return kErrMovieBadArguments;
    const std::string* text = ValueAs<std::string>(host_, &arguments[0]);
    if (text == nullptr) return kErrMovieBadArguments;
    return model_.RunStatement(*text) ? kOk : kErrMovieScriptError;
  }
  return kErrMovieNoSuchHandler;
}

ResultCode MovieObject::GetCastLibrary(int32_t number, CastLibrary** out) {
  if (out == nullptr) return kHostErrBadArgument;
  *out = nullptr;
  HOSTSIM_GATE("Movie.GetCastLibrary");
  // The library is looked up now only to refuse an absent number early; the object keeps the
  // number and repeats the lookup in its own calls.
  if (model_.CastLib(number) == nullptr) return kErrMovieNoSuchCastLib;
  *out = MakeObject<CastLibraryObject>(host_, model_, number)->Handout<CastLibrary>();
  return kOk;
}

ResultCode MovieObject::GetScoreAccess(ScoreAccess** out) {
  if (out == nullptr) return kHostErrBadArgument;
  *out = nullptr;
  HOSTSIM_GATE("Movie.GetScoreAccess");
  *out = MakeObject<ScoreAccessObject>(host_, model_)->Handout<ScoreAccess>();
  return kOk;
}

// ---- CastLibrary

CastLibraryObject::CastLibraryObject(Host& host, MovieModel& model, int32_t number)
    : HostObjectBase(&kCastLibraryOps, "CastLibrary"), host_(host), model_(model),
      number_(number) {}

// `number` is the one to search after and is itself left out. With members 1, 2 and 4, passing 0
// gives 3, and passing 3 gives 5.
ResultCode CastLibraryObject::NextFreeMember(int32_t number, int32_t* next) {
  if (next == nullptr) return kHostErrBadArgument;
  *next = 0;
  HOSTSIM_GATE("CastLibrary.NextFreeMember");
  const CastLibData* lib = model_.CastLib(number_);
  if (lib == nullptr) return kErrMovieNoSuchCastLib;
  *next = lib->NextFreeMember(number, model_.maxMembers);
  // 0 is not a member number, so the model's "none" answer becomes an error and `*next` stays 0.
  return *next == 0 ? kErrMovieNoFreeMember : kOk;
}

ResultCode CastLibraryObject::GetMember(int32_t number, CastMember** out) {
  if (out == nullptr) return kHostErrBadArgument;
  *out = nullptr;
  HOSTSIM_GATE("CastLibrary.GetMember");
  const CastLibData* lib = model_.CastLib(number_);
  if (lib == nullptr) return kErrMovieNoSuchCastLib;
  // A member must be created before it can be fetched. The object given out holds the library and
  // member numbers, not a pointer into the map.
  if (lib->Member(number) == nullptr) return kErrMovieNoSuchMember;
  *out = MakeObject<CastMemberObject>(host_, model_, MemberRef{number_, number})
             ->Handout<CastMember>();
  return kOk;
}

ResultCode CastLibraryObject::CreateMember(int32_t number, HostSymbol type) {
  HOSTSIM_GATE("CastLibrary.CreateMember");
  CastLibData* lib = model_.CastLib(number_);
  if (lib == nullptr) return kErrMovieNoSuchCastLib;
  // The number and then the type are tested before anything is added, so a refused call leaves no
  // half-made member behind.
  if (number < 1 || number > model_.maxMembers) return kErrMovieBadNumber;
  std::string typeName;
  if (Named(host_, type, "bitmap")) {
    typeName = "bitmap";
  } else if (Named(host_, type, "script")) {
    typeName = "script";
  } else {
    return kErrMovieBadType;
  }
  // The stand-in refuses to replace a member, so an import that miscounts its numbers shows up
  // as a refused call instead of silently overwriting the author's work.
  if (lib->Member(number) != nullptr) return kErrMovieMemberExists;
  // The indexing creates the member. Apart from the type its properties start unset and its media
  // at -1, until SetMemberProp and AttachMedia fill them.
  lib->members[number].type = typeName;
  return kOk;
}

// ---- CastMember

CastMemberObject::CastMemberObject(Host& host, MovieModel& model, MemberRef ref)
    : HostObjectBase(&kCastMemberOps, "CastMember"), host_(host), model_(model), ref_(ref) {}

ResultCode CastMemberObject::GetMemberProp(HostSymbol name, HostValue* out) {
  if (out == nullptr) return kHostErrBadArgument;
  *out = HostValue{};
  HOSTSIM_GATE("CastMember.GetMemberProp");
  // Looked up on each call, so a member that has since gone gives an error instead of a dangling
  // pointer.
  CastLibData* lib = model_.CastLib(ref_.castLib);
  const MemberData* member = lib ? lib->Member(ref_.member) : nullptr;
  if (member == nullptr) return kErrMovieNoSuchMember;
  // CreateMember makes only "bitmap" and "script" members, so the code below treats whatever is
  // not a bitmap as a script.
  const bool bitmap = member->type == "bitmap";
  const MediaRecord* media = bitmap ? model_.media->Get(member->media) : nullptr;
  ValueStore& values = host_.values();
  // Unset properties read as the host's defaults.
  if (Named(host_, name, "name")) {
    *out = values.Make(member->name.value_or(""));
  } else if (Named(host_, name, "type")) {
    *out = values.Make(SymbolValue{host_.symbols().Intern(member->type)});
  } else if (Named(host_, name, "width") || Named(host_, name, "height")) {
    // A property that belongs to the other kind of member gives kErrMovieBadType, while a name
    // that no member has gives kErrMovieNoSuchProperty.
    if (!bitmap) return kErrMovieBadType;
    // Both sizes come from the media record, not from the member, so a bitmap for which no record
    // is found reads as 0 by 0.
    const bool width = Named(host_, name, "width");
    *out = values.Make(media ? (width ? media->width : media->height) : 0);
  } else if (Named(host_, name, "regPoint")) {
    if (!bitmap) return kErrMovieBadType;
    *out = values.Make(member->regPoint.value_or(HostPoint{0, 0}));
  } else if (Named(host_, name, "useAlpha")) {
    if (!bitmap) return kErrMovieBadType;
    *out = values.Make(member->useAlpha.value_or(0));
  } else if (Named(host_, name, "dither")) {
    if (!bitmap) return kErrMovieBadType;
    *out = values.Make(member->dither.value_or(0));
  } else if (Named(host_, name, "scriptType")) {
    if (bitmap) return kErrMovieBadType;
    *out = values.Make(SymbolValue{host_.symbols().Intern(member->scriptType.value_or("movie"))});
  } else if (Named(host_, name, "scriptText")) {
    if (bitmap) return kErrMovieBadType;
    *out = values.Make(member->scriptText.value_or(""));
  } else {
    return kErrMovieNoSuchProperty;
  }
  return kOk;
}

ResultCode CastMemberObject::SetMemberProp(HostSymbol name, const HostValue* value) {
  HOSTSIM_GATE("CastMember.SetMemberProp");
  CastLibData* lib = model_.CastLib(ref_.castLib);
  MemberData* member = lib ? lib->Member(ref_.member) : nullptr;
  if (member == nullptr) return kErrMovieNoSuchMember;
  const bool bitmap = member->type == "bitmap";
  const Value* held = ValueOf(host_, value);
  // The value is resolved before the name is looked at, so an unreadable value answers
  // kErrMovieBadValue even for an unknown property.
  if (held == nullptr) return kErrMovieBadValue;
  // The value holds one type at a time, so at most one of these two pointers is set; each branch
  // tests the one it needs.
  auto text = std::get_if<std::string>(held);
  auto number = std::get_if<int32_t>(held);
  if (Named(host_, name, "name")) {
    if (text == nullptr) return kErrMovieBadValue;
    member->name = *text;
  } else if (Named(host_, name, "regPoint")) {
    if (!bitmap) return kErrMovieBadType;
    auto point = std::get_if<HostPoint>(held);
    if (point == nullptr) return kErrMovieBadValue;
    member->regPoint = *point;
  } else if (Named(host_, name, "useAlpha") || Named(host_, name, "dither")) {
    if (!bitmap) return kErrMovieBadType;
    // Both flags take any integer as it is given, with no narrowing to 0 or 1.
    if (number == nullptr) return kErrMovieBadValue;
    (Named(host_, name, "useAlpha") ? member->useAlpha : member->dither) = *number;
  } else if (Named(host_, name, "scriptType")) {
    if (bitmap) return kErrMovieBadType;
    auto symbol = std::get_if<SymbolValue>(held);
    if (symbol == nullptr) return kErrMovieBadValue;
    // A symbol named "Score" is compared and stored as "score", so later reads give the lower-case
    // form whatever the module wrote.
    const std::string type = Lower(host_.symbols().Name(symbol->id));
    if (type != "score" && type != "movie" && type != "parent") return kErrMovieBadValue;
    member->scriptType = type;
  } else if (Named(host_, name, "scriptText")) {
    if (bitmap) return kErrMovieBadType;
    if (text == nullptr) return kErrMovieBadValue;
    member->scriptText = *text;
  } else {
    // Unknown, and the read-only "type", "width" and "height".
    return kErrMovieNoSuchProperty;
  }
  return kOk;
}

ResultCode CastMemberObject::AttachMedia(const HostValue* media) {
  HOSTSIM_GATE("CastMember.AttachMedia");
  CastLibData* lib = model_.CastLib(ref_.castLib);
  MemberData* member = lib ? lib->Member(ref_.member) : nullptr;
  if (member == nullptr) return kErrMovieNoSuchMember;
  if (member->type != "bitmap") return kErrMovieBadType;
  const MediaValue* value = ValueAs<MediaValue>(host_, media);
  // The record must be in this movie's media table before the member points at it. The member
  // keeps only the record's number, and a second call replaces the first.
  if (value == nullptr || model_.media->Get(value->media) == nullptr) return kErrMovieBadValue;
  member->media = value->media;
  return kOk;
}

// ---- ScoreAccess

ScoreAccessObject::ScoreAccessObject(Host& host, MovieModel& model)
    : HostObjectBase(&kScoreAccessOps, "ScoreAccess"), host_(host), model_(model),
      editFrame_(model.frame) {}

// Takes a copy of the edit frame, or a blank one without adding it to the model. Raising the
// generation makes sprites handed out for the former buffer stale, so they cannot write into the
// wrong frame.
void ScoreAccessObject::LoadBuffer() {
  auto found = model_.frames.find(editFrame_);
  buffer_ = found == model_.frames.end() ? FrameData{} : found->second;
  dirty_ = false;
  ++generation_;
}

ResultCode ScoreAccessObject::CommitScoreEdits() {
  HOSTSIM_GATE("ScoreAccess.CommitScoreEdits");
  // Only counts the call. Cell changes reach the model through StoreFrame, so a buffer that was
  // not stored is unaffected by this.
  ++model_.scoreCommits;
  return kOk;
}

ResultCode ScoreAccessObject::BeginFrameEdits() {
  HOSTSIM_GATE("ScoreAccess.BeginFrameEdits");
  // A second call during an edit does nothing, which keeps the unstored changes and leaves the
  // sprites already handed out usable.
  if (!editing_) {
    editing_ = true;
    // The edit frame is the playhead's frame at the time this object was made, unless SetEditFrame
    // or StoreFrame has moved it since; later playhead moves do not change it.
    LoadBuffer();
  }
  return kOk;
}

ResultCode ScoreAccessObject::EndFrameEdits() {
  HOSTSIM_GATE("ScoreAccess.EndFrameEdits");
  if (!editing_) return kErrMovieNotEditing;
  // Changes not yet stored are lost here. They count once for the frame, however many cells were
  // changed.
  if (dirty_) ++model_.droppedCellEdits;
  editing_ = false;
  dirty_ = false;
  ++generation_;
  return kOk;
}

ResultCode ScoreAccessObject::SetEditFrame(int32_t frame) {
  HOSTSIM_GATE("ScoreAccess.SetEditFrame");
  // Comes before the buffer is given up, so a refused frame number leaves the current edit as it
  // was.
  if (frame < 1 || frame > model_.maxFrames) return kErrMovieBadNumber;
  // Moving drops unstored changes, even when `frame` is the frame already being edited, because
  // the buffer is loaded afresh below.
  if (editing_ && dirty_) ++model_.droppedCellEdits;
  editFrame_ = frame;
  if (editing_) LoadBuffer();
  return kOk;
}

ResultCode ScoreAccessObject::SetScoreEditOption(const int32_t* option) {
  if (option == nullptr) return kHostErrBadArgument;
  HOSTSIM_GATE("ScoreAccess.SetScoreEditOption");
  model_.scoreEditOption = *option;
  return kOk;
}

ResultCode ScoreAccessObject::StoreFrame() {
  HOSTSIM_GATE("ScoreAccess.StoreFrame");
  if (!editing_) return kErrMovieNotEditing;
  // The edit frame moves past the last frame after storing it; that frame has no place.
  if (editFrame_ > model_.maxFrames) return kErrMovieBadNumber;
  // An untouched frame stays absent from the model instead of becoming a blank entry. Cells that
  // were written and then emptied still count as present here, though FrameData::Empty ignores
  // them.
  if (buffer_.script.member == 0 && buffer_.sprites.empty()) {
    model_.frames.erase(editFrame_);
  } else {
    model_.frames[editFrame_] = buffer_;
  }
  // Storing frame 5 makes 6 the edit frame, so a run of frames is written by repeating the cell
  // changes and StoreFrame, without SetEditFrame between them.
  ++editFrame_;
  // Brings in what the next frame already holds and clears dirty_, so the changes just stored are
  // not counted as dropped. Sprites must be fetched again after this.
  LoadBuffer();
  return kOk;
}

ResultCode ScoreAccessObject::MakeSprite(int32_t channel, ScoreSprite** out) {
  // The sprite shares ownership of this object, so the buffer outlives the module's own reference
  // to the score access while a sprite is still held.
  auto self = std::static_pointer_cast<ScoreAccessObject>(shared_from_this());
  *out = MakeObject<ScoreSpriteObject>(host_, self, channel, generation_)->Handout<ScoreSprite>();
  return kOk;
}

ResultCode ScoreAccessObject::GetScriptSprite(ScoreSprite** out) {
  if (out == nullptr) return kHostErrBadArgument;
  *out = nullptr;
  HOSTSIM_GATE("ScoreAccess.GetScriptSprite");
  if (!editing_) return kErrMovieNotEditing;
  // Channel 0 stands for the frame-script cell. GetChannelSprite refuses numbers below 1, so the
  // two cannot be mixed up.
  return MakeSprite(0, out);
}

ResultCode ScoreAccessObject::GetChannelSprite(int32_t channel, ScoreSprite** out) {
  if (out == nullptr) return kHostErrBadArgument;
  *out = nullptr;
  HOSTSIM_GATE("ScoreAccess.GetChannelSprite");
  if (!editing_) return kErrMovieNotEditing;
  if (channel < 1 || channel > model_.maxChannels) return kErrMovieBadNumber;
  return MakeSprite(channel, out);
}

// ---- ScoreSprite

ScoreSpriteObject::ScoreSpriteObject(Host& host, std::shared_ptr<ScoreAccessObject> access,
                                     int32_t channel, uint64_t generation)
    : HostObjectBase(&kScoreSpriteOps, "ScoreSprite"), host_(host), access_(std::move(access)),
      channel_(channel), generation_(generation) {}

// A sprite works only during an edit and only with the buffer it was made for. After StoreFrame, a
// SetEditFrame during the edit, or EndFrameEdits, the numbers differ and the sprite stays stale
// for good.
bool ScoreSpriteObject::Current() const {
  return access_->editing_ && access_->generation_ == generation_;
}

ResultCode ScoreSpriteObject::GetSpriteProp(HostSymbol name, HostValue* out) {
  if (out == nullptr) return kHostErrBadArgument;
  *out = HostValue{};
  HOSTSIM_GATE("ScoreSprite.GetSpriteProp");
  if (!Current()) return kErrMovieStaleSprite;
  ValueStore& values = host_.values();
  const FrameData& frame = access_->buffer_;
  // The script cell has a single value, which answers to both "script" and "member"; cell
  // properties such as "loc" do not exist on it.
  if (channel_ == 0) {
    if (!Named(host_, name, "script") && !Named(host_, name, "member")) {
      return kErrMovieNoSuchProperty;
    }
    *out = values.Make(frame.script);
    return kOk;
  }
  auto found = frame.sprites.find(channel_);
  // Works on a copy, with defaults for a channel that was not written, so that reading a property
  // adds no cell to the buffer.
  const SpriteCell cell = found == frame.sprites.end() ? SpriteCell{} : found->second;
  if (Named(host_, name, "member")) {
    *out = values.Make(cell.member);
  } else if (Named(host_, name, "loc")) {
    *out = values.Make(cell.loc);
  } else if (Named(host_, name, "size")) {
    *out = values.Make(cell.size);
  } else if (Named(host_, name, "tweened")) {
    *out = values.Make(cell.tweened);
  } else if (Named(host_, name, "scorecolor")) {
    *out = values.Make(cell.scorecolor);
  } else if (Named(host_, name, "script")) {
    *out = values.Make(cell.scriptList.empty() ? MemberRef{0, 0} : cell.scriptList.front());
  } else {
    return kErrMovieNoSuchProperty;
  }
  return kOk;
}

ResultCode ScoreSpriteObject::SetSpriteProp(HostSymbol name, const HostValue* value) {
  HOSTSIM_GATE("ScoreSprite.SetSpriteProp");
  if (!Current()) return kErrMovieStaleSprite;
  const Value* held = ValueOf(host_, value);
  if (held == nullptr) return kErrMovieBadValue;
  const MovieModel& model = access_->model_;
  auto ref = std::get_if<MemberRef>(held);
  // A member value must name an existing member, or member 0 to empty the cell.
  auto checkMember = [&](const char* wantType) -> ResultCode {
    if (ref == nullptr) return kErrMovieBadValue;
    // Member 0 is accepted before the lookup, whatever library it names, because it stands for no
    // member at all.
    if (ref->member == 0) return kOk;
    const MemberData* member = model.Member(*ref);
    if (member == nullptr) return kErrMovieNoSuchMember;
    // A null `wantType` accepts members of either type, which is what the "member" property of a
    // channel asks for.
    if (wantType != nullptr && member->type != wantType) return kErrMovieBadType;
    return kOk;
  };
  FrameData& frame = access_->buffer_;
  if (channel_ == 0) {
    if (!Named(host_, name, "script") && !Named(host_, name, "member")) {
      return kErrMovieNoSuchProperty;
    }
    // The test relies on kOk being zero: a code other than zero returns at once, and past this
    // line `ref` is known not to be null.
    if (ResultCode code = checkMember("script")) return code;
    // Emptying with library 3, member 0 stores 0 and 0, so an empty cell has just one form.
    frame.script = ref->member == 0 ? MemberRef{0, 0} : *ref;
    access_->dirty_ = true;
    return kOk;
  }
  auto point = std::get_if<HostPoint>(held);
  auto number = std::get_if<int32_t>(held);
  // Changes are made on a copy and written back at the end, so a refused value leaves the buffer
  // and dirty_ alone. Counting first keeps the indexing from adding a cell too early.
  SpriteCell cell = frame.sprites.count(channel_) ? frame.sprites[channel_] : SpriteCell{};
  if (Named(host_, name, "member")) {
    if (ResultCode code = checkMember(nullptr)) return code;
    cell.member = ref->member == 0 ? MemberRef{0, 0} : *ref;
  } else if (Named(host_, name, "loc") || Named(host_, name, "size")) {
    if (point == nullptr) return kErrMovieBadValue;
    (Named(host_, name, "loc") ? cell.loc : cell.size) = *point;
  } else if (Named(host_, name, "tweened")) {
    // Any integer is stored, but SpanAt takes only 1 as the continuation of a sprite; another
    // value starts a new span.
    if (number == nullptr) return kErrMovieBadValue;
    cell.tweened = *number;
  } else if (Named(host_, name, "scorecolor")) {
    // The score has six cell colours.
    if (number == nullptr || *number < 0 || *number > 5) return kErrMovieBadValue;
    cell.scorecolor = *number;
  } else if (Named(host_, name, "script")) {
    if (ResultCode code = checkMember("script")) return code;
    // Replaces the whole list, which may have held several scripts, with one or none.
    // GetSpriteProp reads back only the first entry of a longer list.
    cell.scriptList.clear();
    if (ref->member != 0) cell.scriptList.push_back(*ref);
  } else {
    return kErrMovieNoSuchProperty;
  }
  // Reached only with an accepted value. It adds the cell if the channel had none, and the frame
  // counts as changed even when the value is the same as before.
  frame.sprites[channel_] = cell;
  access_->dirty_ = true;
  return kOk;
}

// ---- AssetCallback and ImportTarget

ImportTargetObject::ImportTargetObject(const MovieModel& model)
    : HostObjectBase(&kImportTargetOps, "ImportTarget"), model_(model) {}

ResultCode ImportTargetObject::GetInsertionPoint(InsertionPoint* out) {
  if (out == nullptr) return kHostErrBadArgument;
  *out = InsertionPoint{0, 0};
  HOSTSIM_GATE("ImportTarget.GetInsertionPoint");
  const int32_t member = model_.InsertionMember();
  // The model answers 0 when the target library has no free number left; `*out` then keeps the
  // zeros set above.
  if (member == 0) return kErrMovieNoFreeMember;
  *out = InsertionPoint{model_.TargetCastLib(), member};
  return kOk;
}

AssetCallbackObject::AssetCallbackObject(const MovieModel& model)
    : HostObjectBase(&kAssetCallbackOps, "AssetCallback"), model_(model) {}

// The import target is a new object that refers to the model and not to this callback, while a
// request for the callback itself gives another reference to this object. For other ids `*out` is
// left as it was.
ResultCode AssetCallbackObject::Lookup(const Guid& iid, void** out) {
  if (GuidEqual(iid, kImportTargetId)) {
    *out = MakeObject<ImportTargetObject>(model_)->Handout<ImportTarget>();
    return kOk;
  }
  if (GuidEqual(iid, kAssetCallbackId)) {
    *out = Handout<AssetCallback>();
    return kOk;
  }
  return ErrNoSuchInterface;
}

}  // namespace hostsim
