/*
 * Gives the module path texts, file sizes and byte streams over real files. Path texts are kept
 * and cut in the form they came in, and are mapped to this file system only when FileAccessor
 * makes a stream or measures a file. A stream has to be opened before it is read, and it shares
 * its accessor's read log. The calls that return a text, a size or a stream clear the result
 * before checking anything, so a refused call leaves it empty, zero or null.
 */
#include "hostsim/files/files.h"

#include <climits>
#include <cstring>

#include "hostsim/core/operation_table.h"
#include "hostsim/platform/platform.h"

namespace hostsim {

namespace {

// Either separator counts, since a text may mix them: in "/home/x\a.png" the answer is the
// backslash at index 7.
size_t LastSeparator(const std::string& text) { return text.find_last_of("\\/"); }

// Writes `text` and a NUL when both fit `capacity`; otherwise leaves an empty text.
ResultCode WriteText(const std::string& text, char* buffer, int32_t capacity) {
  // Nothing is written on this return; the empty text comes from the callers, which put a NUL in
  // buffer[0] first. They also refuse a capacity of zero or less, because the cast would turn a
  // negative one into a huge size. A text of 3 characters needs a capacity of 4.
  if (text.size() + 1 > static_cast<size_t>(capacity)) return kHostErrTextTooLong;
  std::memcpy(buffer, text.data(), text.size());
  buffer[text.size()] = '\0';
  return kOk;
}

constexpr PathObjectOps kPathObjectOps = [] {
  PathObjectOps ops = OperationTable<PathObjectOps>();
  Bind<&PathObjectObject::SetPathText>(ops.SetPathText);
  Bind<&PathObjectObject::RemoveLeaf>(ops.RemoveLeaf);
  Bind<&PathObjectObject::GetPathText>(ops.GetPathText);
  Bind<&PathObjectObject::GetLeafName>(ops.GetLeafName);
  return ops;
}();

constexpr ReadStreamOps kReadStreamOps = [] {
  ReadStreamOps ops = OperationTable<ReadStreamOps>();
  Bind<&ReadStreamObject::OpenStream>(ops.OpenStream);
  Bind<&ReadStreamObject::CloseStream>(ops.CloseStream);
  Bind<&ReadStreamObject::ReadBytes>(ops.ReadBytes);
  return ops;
}();

constexpr FileAccessorOps kFileAccessorOps = [] {
  FileAccessorOps ops = OperationTable<FileAccessorOps>();
  Bind<&FileAccessorObject::SetFilePath>(ops.SetFilePath);
  Bind<&FileAccessorObject::NewReadStream>(ops.NewReadStream);
  Bind<&FileAccessorObject::GetFileSize>(ops.GetFileSize);
  return ops;
}();

}  // namespace

// ---- PathObject

PathObjectObject::PathObjectObject() : HostObjectBase(&kPathObjectOps, "PathObject") {}

ResultCode PathObjectObject::Lookup(const Guid& iid, void** out) {
  return LookupOwn(kPathObjectId, iid, out);
}

ResultCode PathObjectObject::SetPathText(const char* path, int32_t, int32_t, int32_t) {
  HOSTSIM_GATE("PathObject.SetPathText");
  if (path == nullptr) return kHostErrBadArgument;
  text = path;
  return kOk;
}

// Repeated calls climb one folder at a time: "dir\sub\a.png" becomes "dir\sub", then "dir", then
// ".", where it stays.
ResultCode PathObjectObject::RemoveLeaf() {
  HOSTSIM_GATE("PathObject.RemoveLeaf");
  if (text.empty()) return kHostErrNoPath;
  const size_t separator = LastSeparator(text);
  if (separator == std::string::npos) {
    // A bare file name lies in the current folder; "." keeps a later join a relative path.
    text = ".";
  } else if (separator == 0) {
    // For "\a.png" this leaves "\". Erasing from 0 would leave an empty text, which the next call
    // answers with kHostErrNoPath.
    text.erase(1);  // the root stays the root
  } else {
    text.erase(separator);
  }
  return kOk;
}

ResultCode PathObjectObject::GetPathText(char* buffer, int32_t capacity) {
  if (buffer != nullptr && capacity > 0) buffer[0] = '\0';
  HOSTSIM_GATE("PathObject.GetPathText");
  if (buffer == nullptr || capacity <= 0) return kHostErrBadArgument;
  return WriteText(text, buffer, capacity);
}

ResultCode PathObjectObject::GetLeafName(char* buffer, int32_t capacity, int32_t) {
  if (buffer != nullptr && capacity > 0) buffer[0] = '\0';
  HOSTSIM_GATE("PathObject.GetLeafName");
  if (buffer == nullptr || capacity <= 0) return kHostErrBadArgument;
  const size_t separator = LastSeparator(text);
  // A text that ends in a separator has an empty leaf, which is written as such and answers kOk.
  return WriteText(separator == std::string::npos ? text : text.substr(separator + 1), buffer,
                   capacity);
}

// ---- FileAccessor

FileAccessorObject::FileAccessorObject() : HostObjectBase(&kFileAccessorOps, "FileAccessor") {}

ResultCode FileAccessorObject::Lookup(const Guid& iid, void** out) {
  return LookupOwn(kFileAccessorId, iid, out);
}

ResultCode FileAccessorObject::SetFilePath(const char* newPath) {
  HOSTSIM_GATE("FileAccessor.SetFilePath");
  if (newPath == nullptr) return kHostErrBadArgument;
  path = newPath;
  hasPath = true;
  return kOk;
}

ResultCode FileAccessorObject::NewReadStream(int32_t, ReadStream** out) {
  if (out != nullptr) *out = nullptr;
  HOSTSIM_GATE("FileAccessor.NewReadStream");
  if (out == nullptr) return kHostErrBadArgument;
  // The flag is tested rather than the text, so an empty path that was set counts as a path.
  // Whether the file exists is not asked here; OpenStream finds that out.
  if (!hasPath) return kHostErrNoPath;
  *out = MakeObject<ReadStreamObject>(NativePath(path), reads)->Handout<ReadStream>();
  return kOk;
}

ResultCode FileAccessorObject::GetFileSize(int32_t* size) {
  if (size != nullptr) *size = 0;
  HOSTSIM_GATE("FileAccessor.GetFileSize");
  if (size == nullptr) return kHostErrBadArgument;
  if (!hasPath) return kHostErrNoPath;
  int64_t bytes = 0;
  if (!platform::RegularFileSize(NativePath(path), &bytes)) return kHostErrFileNotFound;
  // 2147483647 bytes is the most the result can hold; for one byte more the call fails and *size
  // stays 0.
  if (bytes > INT32_MAX) return kHostErrFileTooLarge;
  *size = static_cast<int32_t>(bytes);
  return kOk;
}

// ---- ReadStream

ReadStreamObject::ReadStreamObject(std::string path, std::shared_ptr<FileReadLog> log)
    : HostObjectBase(&kReadStreamOps, "ReadStream"), nativePath(std::move(path)), reads(std::move(log)) {}

// A stream dropped without CloseStream still gives its file back.
ReadStreamObject::~ReadStreamObject() {
  if (file != nullptr) platform::CloseFile(file);
}

ResultCode ReadStreamObject::OpenStream(int32_t, int32_t) {
  HOSTSIM_GATE("ReadStream.OpenStream");
  // Opening again starts over from the beginning, so the earlier handle is closed first or it
  // would leak. If the new open fails, file becomes null and reads answer kHostErrStreamNotOpen.
  if (file != nullptr) platform::CloseFile(file);
  // Only a regular file, opened without waiting on a FIFO or device.
  file = platform::OpenRegularFile(nativePath, &remaining);
  position = 0;
  return file != nullptr ? kOk : kHostErrFileNotFound;
}

ResultCode ReadStreamObject::CloseStream() {
  HOSTSIM_GATE("ReadStream.CloseStream");
  if (file != nullptr) platform::CloseFile(file);
  // Null marks the stream as closed, which keeps the destructor or a second CloseStream from
  // closing the same handle twice.
  file = nullptr;
  return kOk;
}

ResultCode ReadStreamObject::ReadBytes(void* destination, int32_t count, int32_t) {
  HOSTSIM_GATE("ReadStream.ReadBytes");
  if (count < 0 || (destination == nullptr && count > 0)) return kHostErrBadArgument;
  if (file == nullptr) return kHostErrStreamNotOpen;
  // This comes after the open check, so even an empty read needs an open stream, and before the
  // log, so no empty text is noted as the start of the file.
  if (count == 0) return kOk;
  // No more than the file held when it was opened, whatever it has become since.
  if (count > remaining) return kHostErrReadPastEnd;
  auto* bytes = static_cast<uint8_t*>(destination);
  const int64_t read = platform::ReadFromFile(file, bytes, static_cast<size_t>(count));
  if (read != count) return kHostErrReadPastEnd;
  // Just the first read after opening is noted, with that read's bytes alone. A file of 100 bytes
  // read as 50 and 50 is logged by its first half, so the log finds the whole file only when one
  // call read it all.
  if (position == 0 && reads) reads->Note(nativePath, bytes, static_cast<size_t>(read));
  position += read;
  remaining -= read;
  return kOk;
}

}  // namespace hostsim
