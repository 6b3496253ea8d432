#include "hostsim/files/files.h"

#include <sys/stat.h>

#include <climits>
#include <cstring>

namespace hostsim {

std::string NativePath(std::string_view platformPath) {
  std::string path(platformPath);
  if (path.size() >= 2 && path[1] == ':' &&
      ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'))) {
    path.erase(0, 2);
  }
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  return path;
}

namespace {

size_t LastSeparator(const std::string& text) { return text.find_last_of("\\/"); }

// Writes `text` and a NUL when both fit `capacity`; otherwise leaves an empty text.
ResultCode WriteText(const std::string& text, char* buffer, int32_t capacity) {
  if (text.size() + 1 > static_cast<size_t>(capacity)) return kHostErrTextTooLong;
  std::memcpy(buffer, text.data(), text.size());
  buffer[text.size()] = '\0';
  return kOk;
}

// ---- PathObject ----

PathObjectImpl* PathOf(PathObject* self) { return HostObjectBase::As<PathObjectImpl>(self); }

ResultCode HOSTCALL SetPathText(PathObject* self, const char* text, int32_t, int32_t, int32_t) {
  HOSTSIM_GATE("PathObject.SetPathText");
  if (text == nullptr) return kHostErrBadArgument;
  PathOf(self)->text = text;
  return kOk;
}

ResultCode HOSTCALL RemoveLeaf(PathObject* self) {
  HOSTSIM_GATE("PathObject.RemoveLeaf");
  std::string& text = PathOf(self)->text;
  if (text.empty()) return kHostErrNoPath;
  const size_t separator = LastSeparator(text);
  if (separator == std::string::npos) {
    // A bare file name lies in the current folder; "." keeps a later join a relative path.
    text = ".";
  } else if (separator == 0) {
    text.erase(1);  // the root stays the root
  } else {
    text.erase(separator);
  }
  return kOk;
}

ResultCode HOSTCALL GetPathText(PathObject* self, char* buffer, int32_t capacity) {
  if (buffer != nullptr && capacity > 0) buffer[0] = '\0';
  HOSTSIM_GATE("PathObject.GetPathText");
  if (buffer == nullptr || capacity <= 0) return kHostErrBadArgument;
  return WriteText(PathOf(self)->text, buffer, capacity);
}

ResultCode HOSTCALL GetLeafName(PathObject* self, char* buffer, int32_t capacity, int32_t) {
  if (buffer != nullptr && capacity > 0) buffer[0] = '\0';
  HOSTSIM_GATE("PathObject.GetLeafName");
  if (buffer == nullptr || capacity <= 0) return kHostErrBadArgument;
  const std::string& text = PathOf(self)->text;
  const size_t separator = LastSeparator(text);
  return WriteText(separator == std::string::npos ? text : text.substr(separator + 1), buffer,
                   capacity);
}

PathObjectOps MakePathObjectOps() {
  PathObjectOps ops{};
  ops.Lookup = &LookupThunk<PathObject>;
  ops.AddRef = &AddRefThunk<PathObject>;
  ops.Release = &ReleaseThunk<PathObject>;
  ops.SetPathText = &SetPathText;
  ops.RemoveLeaf = &RemoveLeaf;
  ops.GetPathText = &GetPathText;
  ops.GetLeafName = &GetLeafName;
  return ops;
}
const PathObjectOps kPathObjectOps = MakePathObjectOps();

// ---- ReadStream ----

ReadStreamImpl* StreamOf(ReadStream* self) { return HostObjectBase::As<ReadStreamImpl>(self); }

ResultCode HOSTCALL OpenStream(ReadStream* self, int32_t, int32_t) {
  HOSTSIM_GATE("ReadStream.OpenStream");
  ReadStreamImpl* stream = StreamOf(self);
  if (stream->file != nullptr) std::fclose(stream->file);
  stream->file = std::fopen(stream->nativePath.c_str(), "rb");
  return stream->file != nullptr ? kOk : kHostErrFileNotFound;
}

ResultCode HOSTCALL CloseStream(ReadStream* self) {
  HOSTSIM_GATE("ReadStream.CloseStream");
  ReadStreamImpl* stream = StreamOf(self);
  if (stream->file != nullptr) std::fclose(stream->file);
  stream->file = nullptr;
  return kOk;
}

ResultCode HOSTCALL ReadBytes(ReadStream* self, void* destination, int32_t count, int32_t) {
  HOSTSIM_GATE("ReadStream.ReadBytes");
  ReadStreamImpl* stream = StreamOf(self);
  if (count < 0 || (destination == nullptr && count > 0)) return kHostErrBadArgument;
  if (stream->file == nullptr) return kHostErrStreamNotOpen;
  if (count == 0) return kOk;
  const size_t read = std::fread(destination, 1, static_cast<size_t>(count), stream->file);
  return read == static_cast<size_t>(count) ? kOk : kHostErrReadPastEnd;
}

ReadStreamOps MakeReadStreamOps() {
  ReadStreamOps ops{};
  ops.Lookup = &LookupThunk<ReadStream>;
  ops.AddRef = &AddRefThunk<ReadStream>;
  ops.Release = &ReleaseThunk<ReadStream>;
  ops.OpenStream = &OpenStream;
  ops.CloseStream = &CloseStream;
  ops.ReadBytes = &ReadBytes;
  return ops;
}
const ReadStreamOps kReadStreamOps = MakeReadStreamOps();

// ---- FileAccessor ----

FileAccessorImpl* AccessorOf(FileAccessor* self) {
  return HostObjectBase::As<FileAccessorImpl>(self);
}

ResultCode HOSTCALL SetFilePath(FileAccessor* self, const char* path) {
  HOSTSIM_GATE("FileAccessor.SetFilePath");
  if (path == nullptr) return kHostErrBadArgument;
  FileAccessorImpl* accessor = AccessorOf(self);
  accessor->path = path;
  accessor->hasPath = true;
  return kOk;
}

ResultCode HOSTCALL NewReadStream(FileAccessor* self, int32_t, ReadStream** out) {
  if (out != nullptr) *out = nullptr;
  HOSTSIM_GATE("FileAccessor.NewReadStream");
  if (out == nullptr) return kHostErrBadArgument;
  FileAccessorImpl* accessor = AccessorOf(self);
  if (!accessor->hasPath) return kHostErrNoPath;
  *out = MakeObject<ReadStreamImpl>(NativePath(accessor->path))->Handout<ReadStream>();
  return kOk;
}

ResultCode HOSTCALL GetFileSize(FileAccessor* self, int32_t* size) {
  if (size != nullptr) *size = 0;
  HOSTSIM_GATE("FileAccessor.GetFileSize");
  if (size == nullptr) return kHostErrBadArgument;
  FileAccessorImpl* accessor = AccessorOf(self);
  if (!accessor->hasPath) return kHostErrNoPath;
  struct stat info {};
  if (::stat(NativePath(accessor->path).c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
    return kHostErrFileNotFound;
  }
  if (info.st_size > INT32_MAX) return kHostErrFileTooLarge;
  *size = static_cast<int32_t>(info.st_size);
  return kOk;
}

FileAccessorOps MakeFileAccessorOps() {
  FileAccessorOps ops{};
  ops.Lookup = &LookupThunk<FileAccessor>;
  ops.AddRef = &AddRefThunk<FileAccessor>;
  ops.Release = &ReleaseThunk<FileAccessor>;
  ops.SetFilePath = &SetFilePath;
  ops.NewReadStream = &NewReadStream;
  ops.GetFileSize = &GetFileSize;
  return ops;
}
const FileAccessorOps kFileAccessorOps = MakeFileAccessorOps();

// Answers the object's own interface with a new reference.
ResultCode LookupOwn(HostObjectBase* object, const Guid& own, const Guid& iid, void** out) {
  if (!GuidEqual(iid, own)) return ErrNoSuchInterface;
  *out = object->Handout<void>();
  return kOk;
}

}  // namespace

PathObjectImpl::PathObjectImpl() : HostObjectBase(&kPathObjectOps, "PathObject") {}
ResultCode PathObjectImpl::Lookup(const Guid& iid, void** out) {
  return LookupOwn(this, kPathObjectId, iid, out);
}

FileAccessorImpl::FileAccessorImpl() : HostObjectBase(&kFileAccessorOps, "FileAccessor") {}
ResultCode FileAccessorImpl::Lookup(const Guid& iid, void** out) {
  return LookupOwn(this, kFileAccessorId, iid, out);
}

ReadStreamImpl::ReadStreamImpl(std::string path)
    : HostObjectBase(&kReadStreamOps, "ReadStream"), nativePath(std::move(path)) {}
ReadStreamImpl::~ReadStreamImpl() {
  if (file != nullptr) std::fclose(file);
}
ResultCode ReadStreamImpl::Lookup(const Guid&, void**) { return ErrNoSuchInterface; }

}  // namespace hostsim
