// The stand-in host's MediaUtilities service: member values to and from MemberRef, and media
// built from an image file's bytes. MediaFromFileData takes the module's handle over, learns the
// format from the bytes and the decoded size by decoding them, and records it all in the host's
// MediaTable, which the movie model reads when the media is attached to a member. Installed into
// a Host by InstallMediaUtilities (imaging_install.h).
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "host/media_utilities.h"
#include "hostsim/core/host.h"
#include "hostsim/core/host_codes.h"
#include "hostsim/core/host_object.h"
#include "hostsim/files/file_read_log.h"
#include "hostsim/imaging/media_table.h"

namespace hostsim {

// Takes a handle over for the host: moves its bytes into *bytes and ends the module's ownership,
// answering 0; any other answer leaves the handle with the module.
using HandleTakeOver = std::function<ResultCode(HostHandle handle, std::vector<uint8_t>* bytes)>;

class MediaUtilitiesObject : public HostObjectBase {
 public:
  // `host` and `media` must outlive the service.
  MediaUtilitiesObject(Host& host, MediaTable& media, HandleTakeOver takeOver);
  ResultCode Lookup(const Guid& iid, void** out) override;

  ResultCode MemberRefFromValue(const HostValue* value, MemberRef* out);
  ResultCode ValueFromMemberRef(const MemberRef* ref, HostValue* out);
  ResultCode MediaFromFileData(HostSymbol mediaFormat, uint32_t formatId, HostHandle content,
                               uint32_t flags, const MediaParams* params, HostValue* out);

  Host& host;
  MediaTable& media;
  HandleTakeOver takeOver;
  std::shared_ptr<const FileReadLog> reads;  // none: media keep no file path
};

}  // namespace hostsim
