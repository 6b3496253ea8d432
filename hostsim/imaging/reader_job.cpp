#include "hostsim/imaging/reader_job.h"

#include <climits>
#include <cstring>

#include "host/pixel_receiver_interface.h"
#include "hostsim/core/operation_table.h"
#include "hostsim/imaging/formats.h"
#include "hostsim/imaging/image_log.h"
#include "hostsim/imaging/pixel_receiver_sink.h"
#include "hostsim/platform/platform.h"

namespace hostsim {
namespace {

constexpr ReaderJobOps kReaderJobOps = [] {
  ReaderJobOps ops = OperationTable<ReaderJobOps>();
  Bind<&ReaderJobObject::DecodeInto>(ops.DecodeInto);
  return ops;
}();

// Reads a regular file whole into `file`, once and into a buffer of its size, but only after its
// first bytes show the reader's format: a reader tried on another format's file reads 8 bytes.
// Anything but a regular file (a folder, a FIFO, a device) is refused before it is read, and never
// more than the size the file had when it was opened is read.
ResultCode ReadFileOfFormat(const std::string& nativePath, uint16_t formatId, FileBytes* file) {
  ForgetDecodedFile(file);
  file->size = 0;
  int64_t fileSize = 0;
  platform::OpenedFile* opened = platform::OpenRegularFile(nativePath, &fileSize);
  if (opened == nullptr) return kHostErrFileNotFound;
  ResultCode code = kOk;
  if (fileSize > INT32_MAX) code = kHostErrFileTooLarge;
  const size_t size = code == kOk ? static_cast<size_t>(fileSize) : 0;
  uint8_t signature[8];
  const size_t signatureSize = size < sizeof signature ? size : sizeof signature;
  int64_t got = 0;
  if (code == kOk && (got = platform::ReadFromFile(opened, signature, signatureSize)) < 0) {
    code = kHostErrFileNotFound;
  }
  if (code == kOk && IdentifyFormat(signature, static_cast<size_t>(got)) != formatId) {
    code = kHostErrNotAnImage;
  }
  if (code == kOk && !file->buffer.Reserve(size, 0)) code = kHostErrNoMemory;
  if (code == kOk) {
    std::memcpy(file->buffer.data(), signature, static_cast<size_t>(got));
    const int64_t rest =
        platform::ReadFromFile(opened, file->buffer.data() + got, size - static_cast<size_t>(got));
    if (rest < 0) {
      code = kHostErrFileNotFound;
    } else {
      file->size = static_cast<size_t>(got + rest);
    }
  }
  platform::CloseFile(opened);
  return code;
}

}  // namespace

ReaderJobObject::ReaderJobObject(uint16_t readerFormatId, std::shared_ptr<DataSourceObject> source,
                                 std::shared_ptr<ReaderScratch> scratch)
    : HostObjectBase(&kReaderJobOps, "ReaderJob"),
      readerFormatId_(readerFormatId),
      source_(std::move(source)),
      scratch_(std::move(scratch)) {}

ResultCode ReaderJobObject::DecodeInto(HostObject* receiver, const Guid* receiverId) {
  ResultCode code = Faults::CallGate("ReaderJob.DecodeInto");
  if (code == kOk) code = Deliver(receiver, receiverId);
  if (source_->opened) ImageLog::NoteDecode(source_->path, readerFormatId_, code);
  return code;
}

ResultCode ReaderJobObject::Deliver(HostObject* receiver, const Guid* receiverId) {
  if (receiver == nullptr || receiverId == nullptr ||
      !GuidEqual(*receiverId, kPixelReceiverInterfaceId)) {
    return kHostErrBadArgument;
  }
  if (!source_->opened) return kHostErrSourceNotOpen;
  ReaderScratch& scratch = *scratch_;
  if (ResultCode code = ReadFileOfFormat(source_->nativePath, readerFormatId_, scratch.file.get())) {
    return code;
  }

  // The receiver hears of the image once its header is read and takes each row as it is decoded;
  // damage found inside the image data ends the decode with some rows delivered, and the receiver
  // drops what it began.
  PixelReceiverSink sink(reinterpret_cast<PixelReceiverInterface*>(receiver), &scratch.rooms);
  if (ResultCode code = DecodeToSink(readerFormatId_, scratch.file->buffer.data(),
                                     scratch.file->size, &sink)) {
    return code;
  }
  // Only a whole, good decode tells the media its size.
  RememberDecodedFile(scratch.file, readerFormatId_, sink.width(), sink.height());
  return kOk;
}

ResultCode MakeReaderJob(uint16_t readerFormatId, std::shared_ptr<ReaderScratch> scratch,
                         DataSource* source, ReaderJob** out) {
  if (out == nullptr) return kHostErrBadArgument;
  *out = nullptr;
  std::shared_ptr<DataSourceObject> opened = DataSourceObject::FromAbi(source);
  if (!opened) return kHostErrBadArgument;
  *out = MakeObject<ReaderJobObject>(readerFormatId, std::move(opened), std::move(scratch))
             ->Handout<ReaderJob>();
  return kOk;
}

}  // namespace hostsim
