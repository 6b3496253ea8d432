// The stand-in host's path and file objects: PathObject (a path text in the platform's form),
// FileAccessor and the ReadStream it gives. The module names files in the Windows form, joined
// with backslashes; NativePath maps such a text onto this file system. Installed into a Host by
// InstallFiles (imaging_install.h); the data sources use NativePath too.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "host/files.h"
#include "hostsim/core/host_codes.h"
#include "hostsim/core/host_object.h"
#include "hostsim/files/file_read_log.h"
#include "hostsim/platform/platform.h"

namespace hostsim {

// Maps a platform path ("dir\a.png", "/home/x\a.png", "C:\dir\a.png") to this file system: on
// Linux every backslash becomes a slash, and a leading drive ("C:") is dropped, its root being
// ours; on Windows the path is already the system's.
using platform::NativePath;

// Named PathObjectObject by the rule that the class behind interface X is XObject.
class PathObjectObject : public HostObjectBase {
 public:
  PathObjectObject();
  ResultCode Lookup(const Guid& iid, void** out) override;

  ResultCode SetPathText(const char* text, int32_t, int32_t, int32_t);
  ResultCode RemoveLeaf();
  ResultCode GetPathText(char* buffer, int32_t capacity);
  ResultCode GetLeafName(char* buffer, int32_t capacity, int32_t);

  // The path exactly as it was set (platform form).
  std::string text;
};

class FileAccessorObject : public HostObjectBase {
 public:
  FileAccessorObject();
  ResultCode Lookup(const Guid& iid, void** out) override;

  ResultCode SetFilePath(const char* path);
  ResultCode NewReadStream(int32_t, ReadStream** out);
  ResultCode GetFileSize(int32_t* size);

  bool hasPath = false;
  std::string path;  // as set (platform form)
  std::shared_ptr<FileReadLog> reads;  // none: reads are not noted
};

class ReadStreamObject : public HostObjectBase {
 public:
  ReadStreamObject(std::string nativePath, std::shared_ptr<FileReadLog> reads);
  ~ReadStreamObject() override;

  ResultCode OpenStream(int32_t, int32_t);
  ResultCode CloseStream();
  ResultCode ReadBytes(void* destination, int32_t count, int32_t);

  std::string nativePath;
  platform::OpenedFile* file = nullptr;
  int64_t position = 0;   // bytes read since the stream was opened
  int64_t remaining = 0;  // bytes left of the size the file had when opened
  std::shared_ptr<FileReadLog> reads;
};

}  // namespace hostsim
