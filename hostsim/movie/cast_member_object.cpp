/*
 * Reads and writes the properties of one cast member and attaches media to it. The object holds a
 * library and member number, and each call finds the member anew in the shared model, so objects
 * for the same member see each other's changes. Values arrive and leave as HostValue, and each
 * property accepts one held type without conversion. The member's own type decides which
 * properties apply: asking a script for a bitmap property, or the reverse, gives kErrMovieBadType,
 * while an unknown name gives kErrMovieNoSuchProperty.
 */
#include "hostsim/movie/cast_member_object.h"

#include <string>

#include "hostsim/core/operation_table.h"
#include "hostsim/movie/held_values.h"
#include "hostsim/text/names.h"

namespace hostsim {
namespace {

constexpr CastMemberOps kCastMemberOps = [] {
  CastMemberOps ops = OperationTable<CastMemberOps>();
  Bind<&CastMemberObject::GetMemberProp>(ops.GetMemberProp);
  Bind<&CastMemberObject::SetMemberProp>(ops.SetMemberProp);
  Bind<&CastMemberObject::AttachMedia>(ops.AttachMedia);
  return ops;
}();

}  // namespace

CastMemberObject::CastMemberObject(Host& host, MovieModel& model, MemberRef ref)
    : HostObjectBase(&kCastMemberOps, "CastMember"), host_(host), model_(model), ref_(ref) {}

ResultCode CastMemberObject::GetMemberProp(HostSymbol name, HostValue* out) {
  if (out == nullptr) return kHostErrBadArgument;
  *out = HostValue{};
  // The result was emptied above and is filled only on success, so every error from here on leaves
  // an empty value.
  HOSTSIM_GATE("CastMember.GetMemberProp");
  CastLibData* lib = model_.CastLib(ref_.castLib);
  // A missing library and a missing member both end as kErrMovieNoSuchMember.
  const MemberData* member = lib ? lib->Member(ref_.member) : nullptr;
  if (member == nullptr) return kErrMovieNoSuchMember;
  const bool bitmap = member->type == "bitmap";
  // Stays null for a script, and for a bitmap whose media id has no record; such a bitmap reads 0
  // for width and height.
  const MediaRecord* media = bitmap ? model_.media->Get(member->media) : nullptr;
  ValueStore& values = host_.values();
  // Unset properties read as the host's defaults.
  if (Named(host_, name, "name")) {
    *out = values.Make(member->name.value_or(""));
  } else if (Named(host_, name, "type")) {
    *out = values.Make(SymbolValue{host_.symbols().Intern(member->type)});
  } else if (Named(host_, name, "width") || Named(host_, name, "height")) {
    if (!bitmap) return kErrMovieBadType;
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
    // These two branches test the other way round: whatever is not a bitmap counts as a script.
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
  // The value is resolved before the name is looked at, so an unreadable value gives
  // kErrMovieBadValue even for a property that does not exist.
  if (held == nullptr) return kErrMovieBadValue;
  // std::get_if gives null when another type is held, so each branch must test its pointer before
  // using it. A number given for "name" is refused, not turned into text.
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
    // Any integer is stored as given: setting 5 reads back as 5.
    if (number == nullptr) return kErrMovieBadValue;
    (Named(host_, name, "useAlpha") ? member->useAlpha : member->dither) = *number;
  } else if (Named(host_, name, "scriptType")) {
    if (bitmap) return kErrMovieBadType;
    // Expects a symbol; the same word as a string is refused.
    auto symbol = std::get_if<SymbolValue>(held);
    if (symbol == nullptr) return kErrMovieBadValue;
    // Lower-cased before the comparison and stored that way, so a symbol spelled "Parent" is
    // accepted and reads back as "parent".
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
  // Tested before the member is touched, so a refused value leaves the earlier media attached.
  if (value == nullptr || model_.media->Get(value->media) == nullptr) return kErrMovieBadValue;
  // Only the id is kept, so width and height follow the new record at the next read, while
  // regPoint, useAlpha and dither keep their settings.
  member->media = value->media;
  return kOk;
}

}  // namespace hostsim
