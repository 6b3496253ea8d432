// The host's media service: member values to and from MemberRef, and media made from an image
// file's bytes.
#pragma once

#include "host/abi.h"

// {AC96CFC0-0045-6597-0000-0040105023FB}
constexpr Guid kMediaUtilitiesId = {0xAC96CFC0, 0x0045, 0x6597,
                                    {0x00, 0x00, 0x00, 0x40, 0x10, 0x50, 0x23, 0xFB}};

// The colour depth of the media to build, then four zero fields.
struct MediaParams {
  int32_t depth;
  int32_t reserved[4];
};
static_assert(sizeof(MediaParams) == 20);
// The depths the import asks for: 32 under "32-Bit with Alpha" and "24-Bit", 16 under "16-Bit".
constexpr int32_t kDepthTrueColour = 32;
constexpr int32_t kDepthHighColour = 16;

// The flags the import passes to MediaFromFileData.
constexpr uint32_t kMediaFromFileFlags = 0x10005;

struct MediaUtilities;
struct MediaUtilitiesOps {
  LM_OBJECT_OPS(MediaUtilities);
  // Reads a member value; a value that names no member gives {0, 0}.
  ResultCode(HOSTCALL* MemberRefFromValue)(MediaUtilities* self, const HostValue* value,
                                           MemberRef* out);
  // Makes a member value; *out is the caller's value and `ref` stays the caller's.
  ResultCode(HOSTCALL* ValueFromMemberRef)(MediaUtilities* self, const MemberRef* ref,
                                           HostValue* out);
  // Builds media of `mediaFormat` ("editableMedia") from the file bytes in `content`, of host
  // format `formatId`. On success the handle belongs to the host, and *media is the caller's value.
  ResultCode(HOSTCALL* MediaFromFileData)(MediaUtilities* self, HostSymbol mediaFormat,
                                          uint32_t formatId, HostHandle content, uint32_t flags,
                                          const MediaParams* params, HostValue* media);
};
struct MediaUtilities {
  const MediaUtilitiesOps* ops;
};
LM_SLOT(MediaUtilitiesOps, MemberRefFromValue, 3);
LM_SLOT(MediaUtilitiesOps, ValueFromMemberRef, 4);
LM_SLOT(MediaUtilitiesOps, MediaFromFileData, 5);
template <>
struct IidOf<MediaUtilities> {
  static constexpr Guid value = kMediaUtilitiesId;
};
