#include "hostsim/imaging/media_utilities.h"

#include <variant>

#include "hostsim/imaging/decoders.h"
#include "hostsim/imaging/formats.h"

namespace hostsim {
namespace {

MediaUtilitiesImpl* ServiceOf(MediaUtilities* self) {
  return HostObjectBase::As<MediaUtilitiesImpl>(self);
}

ResultCode HOSTCALL MemberRefFromValue(MediaUtilities* self, const HostValue* value,
                                       MemberRef* out) {
  if (out != nullptr) *out = MemberRef{0, 0};
  HOSTSIM_GATE("MediaUtilities.MemberRefFromValue");
  if (value == nullptr || out == nullptr) return kHostErrBadArgument;
  const Value* held = ServiceOf(self)->host.values().Get(*value);
  // A value the module no longer holds is its fault and is refused; a held value of another
  // kind simply names no member.
  if (held == nullptr) return kHostErrBadValue;
  if (const auto* ref = std::get_if<MemberRef>(held)) *out = *ref;
  return kOk;
}

ResultCode HOSTCALL ValueFromMemberRef(MediaUtilities* self, const MemberRef* ref,
                                       HostValue* out) {
  if (out != nullptr) *out = HostValue{};
  HOSTSIM_GATE("MediaUtilities.ValueFromMemberRef");
  if (ref == nullptr || out == nullptr) return kHostErrBadArgument;
  *out = ServiceOf(self)->host.values().Make(*ref);
  return kOk;
}

ResultCode HOSTCALL MediaFromFileData(MediaUtilities* self, HostSymbol mediaFormat,
                                      uint32_t formatId, HostHandle content, uint32_t flags,
                                      const MediaParams* params, HostValue* media) {
  if (media != nullptr) *media = HostValue{};
  HOSTSIM_GATE("MediaUtilities.MediaFromFileData");
  if (content == nullptr || params == nullptr || media == nullptr) return kHostErrBadArgument;
  MediaUtilitiesImpl* service = ServiceOf(self);
  if (!service->host.symbols().Is(mediaFormat, "editableMedia")) return kHostErrUnknownName;
  // The only media this host builds from file data is the one the import asks for.
  if (flags != kMediaFromFileFlags) return kHostErrBadArgument;
  if (!service->takeOver) return kHostErrNotInstalled;

  MediaRecord record;
  if (ResultCode code = service->takeOver(content, &record.bytes)) return code;
  record.formatId = static_cast<uint16_t>(formatId & 0xFFFFu);
  const uint16_t identified = IdentifyFormat(record.bytes.data(), record.bytes.size());
  record.format = FormatName(identified);
  record.depth = params->depth;
  DecodedImage decoded;
  if (DecodeImage(identified, record.bytes.data(), record.bytes.size(), &decoded) == kOk) {
    record.width = decoded.width;
    record.height = decoded.height;
  }
  const int32_t index = service->media.Add(std::move(record));
  *media = service->host.values().Make(MediaValue{index});
  return kOk;
}

MediaUtilitiesOps MakeMediaUtilitiesOps() {
  MediaUtilitiesOps ops{};
  ops.Lookup = &LookupThunk<MediaUtilities>;
  ops.AddRef = &AddRefThunk<MediaUtilities>;
  ops.Release = &ReleaseThunk<MediaUtilities>;
  ops.MemberRefFromValue = &MemberRefFromValue;
  ops.ValueFromMemberRef = &ValueFromMemberRef;
  ops.MediaFromFileData = &MediaFromFileData;
  return ops;
}
const MediaUtilitiesOps kMediaUtilitiesOps = MakeMediaUtilitiesOps();

}  // namespace

MediaUtilitiesImpl::MediaUtilitiesImpl(Host& host, MediaTable& media, HandleTakeOver takeOver)
    : HostObjectBase(&kMediaUtilitiesOps, "MediaUtilities"),
      host(host),
      media(media),
      takeOver(std::move(takeOver)) {}

ResultCode MediaUtilitiesImpl::Lookup(const Guid& iid, void** out) {
  if (!GuidEqual(iid, kMediaUtilitiesId)) return ErrNoSuchInterface;
  *out = Handout<void>();
  return kOk;
}

}  // namespace hostsim
