#include "hostsim/imaging/reader_job.h"

#include <climits>
#include <cstring>

#include "host/plugin_abi.h"
#include "hostsim/core/operation_table.h"
#include "hostsim/imaging/formats.h"
#include "hostsim/imaging/image_log.h"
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
  if (ResultCode code = ReadFileOfFormat(source_->nativePath, readerFormatId_, &scratch.file)) {
    return code;
  }

  // The whole image is decoded before the receiver hears of it, so a damaged file never leaves
  // the receiver with a half-delivered image.
  DecodedRows& image = scratch.rows;
  if (ResultCode code = DecodeRows(readerFormatId_, scratch.file.buffer.data(), scratch.file.size,
                                   false, &image)) {
    return code;
  }
  RememberDecodedFile(&scratch.file, readerFormatId_, image.width, image.height);

  auto* pixelReceiver = reinterpret_cast<PixelReceiverInterface*>(receiver);
  const PixelReceiverInterfaceOps* ops = pixelReceiver->ops;
  int32_t offered[2] = {};
  const int32_t offeredCount = OfferedPixelFormats(image.hasAlpha, offered);
  const int32_t original[2] = {offered[0], offered[1]};
  int32_t chosenOut = 0;
  if (ResultCode code = ops->ChoosePixelFormat(pixelReceiver, offeredCount, offered, 0, 0, 0, 0,
                                               &chosenOut)) {
    return code;
  }
  // The receiver names its choice in the list's first entry; it must be one that was offered.
  const int32_t chosen = offered[0];
  if (chosen != original[0] && !(offeredCount == 2 && chosen == original[1])) {
    return kHostErrBadArgument;
  }

  ImageDescription description{};
  description.height = image.height;
  description.width = image.width;
  description.pixelFormat = static_cast<uint32_t>(chosen);
  description.bytesPerPixel = chosen == PixelFormatRGBA ? 4 : 3;
  if (ResultCode code = ops->BeginImage(pixelReceiver, &description)) return code;

  // Rows go out as they were decoded, unless an image with alpha is taken as RGB.
  const size_t width = static_cast<size_t>(image.width);
  const bool dropAlpha = chosen == PixelFormatRGB && image.channels == 4;
  if (dropAlpha) scratch.rgbRow.resize(width * 3);
  for (int32_t y = 0; y < image.height; ++y) {
    const uint8_t* row = image.Row(y);
    if (dropAlpha) {
      for (size_t x = 0; x < width; ++x) {
        scratch.rgbRow[x * 3] = row[x * 4];
        scratch.rgbRow[x * 3 + 1] = row[x * 4 + 1];
        scratch.rgbRow[x * 3 + 2] = row[x * 4 + 2];
      }
      row = scratch.rgbRow.data();
    }
    if (ResultCode code = ops->ReceiveRow(pixelReceiver, y, row, 0)) return code;
  }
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
