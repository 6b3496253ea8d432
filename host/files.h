// The host's path and file objects: a PathObject names a file or folder, a FileAccessor reads a
// file through a ReadStream.
#pragma once

#include "host/abi.h"

// {EA60B640-0B45-11D0-9FAF-00A0C9008A48}
constexpr Guid kPathObjectId = {0xEA60B640, 0x0B45, 0x11D0,
                                {0x9F, 0xAF, 0x00, 0xA0, 0xC9, 0x00, 0x8A, 0x48}};
// {A7EBAA8A-78EC-11D0-9037-00059A20195A}
constexpr Guid kFileAccessorId = {0xA7EBAA8A, 0x78EC, 0x11D0,
                                  {0x90, 0x37, 0x00, 0x05, 0x9A, 0x20, 0x19, 0x5A}};

struct PathObject;
struct PathObjectOps {
  LM_OBJECT_OPS(PathObject);
  // Sets the path from a text in the platform's form (backslash separators). The three further
  // values are passed as -1, 0, 0.
  ResultCode(HOSTCALL* SetPathText)(PathObject* self, const char* text, int32_t a, int32_t b,
                                    int32_t c);
  UnusedSlot slot4, slot5;
  // Drops the last element, so a file's path becomes its folder's.
  ResultCode(HOSTCALL* RemoveLeaf)(PathObject* self);
  UnusedSlot slot7, slot8, slot9, slot10, slot11, slot12, slot13, slot14, slot15, slot16, slot17,
      slot18;
  // Writes the path and a NUL into `buffer`, never more than `capacity` bytes.
  ResultCode(HOSTCALL* GetPathText)(PathObject* self, char* buffer, int32_t capacity);
  UnusedSlot slot20;
  // Writes the last element and a NUL into `buffer`, never more than `capacity` bytes. `option`
  // is passed as 0.
  ResultCode(HOSTCALL* GetLeafName)(PathObject* self, char* buffer, int32_t capacity,
                                    int32_t option);
};
struct PathObject {
  const PathObjectOps* ops;
};
LM_SLOT(PathObjectOps, SetPathText, 3);
LM_SLOT(PathObjectOps, RemoveLeaf, 6);
LM_SLOT(PathObjectOps, GetPathText, 19);
LM_SLOT(PathObjectOps, GetLeafName, 21);
template <>
struct IidOf<PathObject> {
  static constexpr Guid value = kPathObjectId;
};

struct ReadStream;
struct ReadStreamOps {
  LM_OBJECT_OPS(ReadStream);
  // Opens the stream at the file's start; both values are passed as 0.
  ResultCode(HOSTCALL* OpenStream)(ReadStream* self, int32_t mode, int32_t flags);
  ResultCode(HOSTCALL* CloseStream)(ReadStream* self);
  // Reads exactly `count` bytes to `destination`; fails when fewer are there. `flags` is 0.
  ResultCode(HOSTCALL* ReadBytes)(ReadStream* self, void* destination, int32_t count,
                                  int32_t flags);
};
struct ReadStream {
  const ReadStreamOps* ops;
};
LM_SLOT(ReadStreamOps, OpenStream, 3);
LM_SLOT(ReadStreamOps, CloseStream, 4);
LM_SLOT(ReadStreamOps, ReadBytes, 5);

struct FileAccessor;
struct FileAccessorOps {
  LM_OBJECT_OPS(FileAccessor);
  // Points the accessor at the file `path` (platform form).
  ResultCode(HOSTCALL* SetFilePath)(FileAccessor* self, const char* path);
  UnusedSlot slot4, slot5;
  // Gives a stream over the file, holding one reference for the caller. `mode` is passed as 0.
  ResultCode(HOSTCALL* NewReadStream)(FileAccessor* self, int32_t mode, ReadStream** out);
  // Writes the file's size in bytes into the caller's *size.
  ResultCode(HOSTCALL* GetFileSize)(FileAccessor* self, int32_t* size);
};
struct FileAccessor {
  const FileAccessorOps* ops;
};
LM_SLOT(FileAccessorOps, SetFilePath, 3);
LM_SLOT(FileAccessorOps, NewReadStream, 6);
LM_SLOT(FileAccessorOps, GetFileSize, 7);
template <>
struct IidOf<FileAccessor> {
  static constexpr Guid value = kFileAccessorId;
};
