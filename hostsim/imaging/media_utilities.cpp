#include "hostsim/imaging/media_utilities.h"

#include <variant>

#include "hostsim/core/operation_table.h"
#include "hostsim/files/content_digest.h"
#include "hostsim/imaging/decoded_size_memo.h"
#include "hostsim/imaging/decoders.h"
#include "hostsim/imaging/formats.h"

namespace hostsim {
namespace {

constexpr MediaUtilitiesOps kMediaUtilitiesOps = [] {
  MediaUtilitiesOps ops = OperationTable<MediaUtilitiesOps>();
  Bind<&MediaUtilitiesObject::MemberRefFromValue>(ops.MemberRefFromValue);
  Bind<&MediaUtilitiesObject::ValueFromMemberRef>(ops.ValueFromMemberRef);
  Bind<&MediaUtilitiesObject::MediaFromFileData>(ops.MediaFromFileData);
  return ops;
}();

}  // namespace

MediaUtilitiesObject::MediaUtilitiesObject(Host& host, MediaTable& media, HandleTakeOver takeOver)
    : HostObjectBase(&kMediaUtilitiesOps, "MediaUtilities"),
      host(host),
      media(media),
      takeOver(std::move(takeOver)) {}

ResultCode MediaUtilitiesObject::Lookup(const Guid& iid, void** out) {
  return LookupOwn(kMediaUtilitiesId, iid, out);
}

ResultCode MediaUtilitiesObject::MemberRefFromValue(const HostValue* value, MemberRef* out) {
  if (out != nullptr) *out = MemberRef{0, 0};
  HOSTSIM_GATE("MediaUtilities.MemberRefFromValue");
  if (value == nullptr || out == nullptr) return kHostErrBadArgument;
  const Value* held = host.values().Get(*value);
  // A value the module no longer holds is its fault and is refused; a held value of another
  // kind simply names no member.
  if (held == nullptr) return kHostErrBadValue;
  if (const auto* ref = std::get_if<MemberRef>(held)) *out = *ref;
  return kOk;
}

ResultCode MediaUtilitiesObject::ValueFromMemberRef(const MemberRef* ref, HostValue* out) {
  if (out != nullptr) *out = HostValue{};
  HOSTSIM_GATE("MediaUtilities.ValueFromMemberRef");
  if (ref == nullptr || out == nullptr) return kHostErrBadArgument;
  *out = host.values().Make(*ref);
  return kOk;
}

ResultCode MediaUtilitiesObject::MediaFromFileData(HostSymbol mediaFormat, uint32_t formatId,
                                                   HostHandle content, uint32_t flags,
                                                   const MediaParams* params, HostValue* out) {
  if (out != nullptr) *out = HostValue{};
  HOSTSIM_GATE("MediaUtilities.MediaFromFileData");
  if (content == nullptr || params == nullptr || out == nullptr) return kHostErrBadArgument;
  if (!host.symbols().Is(mediaFormat, "editableMedia")) return kHostErrUnknownName;
  // The only media this host builds from file data is the one the import asks for.
  if (flags != kMediaFromFileFlags) return kHostErrBadArgument;
  if (!takeOver) return kHostErrNotInstalled;

  MediaRecord record;
  if (ResultCode code = takeOver(content, &record.bytes)) return code;
  record.formatId = static_cast<uint16_t>(formatId & 0xFFFFu);
  // One pass over the bytes finds the file they were read from and gives their digest.
  if (reads) {
    FileMatch match = reads->Find(record.bytes.data(), record.bytes.size());
    record.file = std::move(match.path);
    record.digest = std::move(match.digest);
  } else {
    record.digest = ContentDigest(record.bytes.data(), record.bytes.size());
  }
  const uint16_t identified = IdentifyFormat(record.bytes.data(), record.bytes.size());
  record.format = FormatName(identified);
  record.depth = params->depth;
  // The import hands over the bytes a reader has just decoded; their size is known from that
  // decode. Other bytes are decoded here to learn it.
  if (!RecallDecodedSize(identified, record.bytes.data(), record.bytes.size(), &record.width,
                         &record.height)) {
    DecodedRows decoded;
    if (DecodeRows(identified, record.bytes.data(), record.bytes.size(), false, &decoded) == kOk) {
      record.width = decoded.width;
      record.height = decoded.height;
    }
  }
  const int32_t index = media.Add(std::move(record));
  *out = host.values().Make(MediaValue{index});
  return kOk;
}

}  // namespace hostsim
