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

namespace hostsim {

// Host-side result codes of the path and file objects.
constexpr ResultCode kHostErrTextTooLong = Code(0x80047002u);    // the buffer cannot hold text + NUL
constexpr ResultCode kHostErrNoPath = Code(0x80047003u);         // the object was given no path yet
constexpr ResultCode kHostErrStreamNotOpen = Code(0x80047004u);  // ReadBytes before OpenStream
constexpr ResultCode kHostErrReadPastEnd = Code(0x80047005u);    // fewer bytes left than asked for
constexpr ResultCode kHostErrFileTooLarge = Code(0x80047006u);   // size does not fit 32 bits

// Maps a platform path ("dir\a.png", "/home/x\a.png", "C:\dir\a.png") to this file system:
// every backslash becomes a slash, and a leading drive ("C:") is dropped, its root being ours.
std::string NativePath(std::string_view platformPath);

class PathObjectImpl : public HostObjectBase {
 public:
  PathObjectImpl();
  ResultCode Lookup(const Guid& iid, void** out) override;

  // The path exactly as it was set (platform form).
  std::string text;
};

class FileAccessorImpl : public HostObjectBase {
 public:
  FileAccessorImpl();
  ResultCode Lookup(const Guid& iid, void** out) override;

  bool hasPath = false;
  std::string path;  // as set (platform form)
};

class ReadStreamImpl : public HostObjectBase {
 public:
  explicit ReadStreamImpl(std::string nativePath);
  ~ReadStreamImpl() override;
  ResultCode Lookup(const Guid& iid, void** out) override;

  std::string nativePath;
  std::FILE* file = nullptr;
};

}  // namespace hostsim
