#include "hostsim/imaging/reader_job.h"

#include <cstdio>
#include <vector>

#include "host/plugin_abi.h"
#include "hostsim/core/operation_table.h"
#include "hostsim/files/files.h"
#include "hostsim/imaging/decoders.h"

namespace hostsim {
namespace {

constexpr ReaderJobOps kReaderJobOps = [] {
  ReaderJobOps ops = OperationTable<ReaderJobOps>();
  Bind<&ReaderJobObject::DecodeInto>(ops.DecodeInto);
  return ops;
}();

ResultCode ReadWholeFile(const std::string& nativePath, std::vector<uint8_t>* bytes) {
  std::FILE* file = std::fopen(nativePath.c_str(), "rb");
  if (file == nullptr) return kHostErrFileNotFound;
  uint8_t chunk[65536];
  size_t count = 0;
  while ((count = std::fread(chunk, 1, sizeof(chunk), file)) > 0) {
    bytes->insert(bytes->end(), chunk, chunk + count);
  }
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  return failed ? kHostErrFileNotFound : kOk;
}

}  // namespace

ReaderJobObject::ReaderJobObject(uint16_t readerFormatId, std::shared_ptr<DataSourceObject> source)
    : HostObjectBase(&kReaderJobOps, "ReaderJob"),
      readerFormatId_(readerFormatId),
      source_(std::move(source)) {}

ResultCode ReaderJobObject::DecodeInto(HostObject* receiver, const Guid* receiverId) {
  HOSTSIM_GATE("ReaderJob.DecodeInto");
  if (receiver == nullptr || receiverId == nullptr ||
      !GuidEqual(*receiverId, kPixelReceiverInterfaceId)) {
    return kHostErrBadArgument;
  }
  if (!source_->opened) return kHostErrSourceNotOpen;
  std::vector<uint8_t> bytes;
  if (ResultCode code = ReadWholeFile(source_->nativePath, &bytes)) return code;

  // The whole image is decoded before the receiver hears of it, so a damaged file never leaves
  // the receiver with a half-delivered image.
  DecodedImage image;
  if (ResultCode code = DecodeImage(readerFormatId_, bytes.data(), bytes.size(), &image)) {
    return code;
  }

  auto* pixelReceiver = reinterpret_cast<PixelReceiverInterface*>(receiver);
  const PixelReceiverInterfaceOps* ops = pixelReceiver->ops;
  int32_t offered[2] = {PixelFormatRGBA, PixelFormatRGB};
  int32_t offeredCount = 2;
  if (!image.hasAlpha) {
    offered[0] = PixelFormatRGB;
    offeredCount = 1;
  }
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

  const size_t width = static_cast<size_t>(image.width);
  std::vector<uint8_t> rgbRow(chosen == PixelFormatRGB ? width * 3 : 0);
  for (int32_t y = 0; y < image.height; ++y) {
    const uint8_t* source = &image.rgba[static_cast<size_t>(y) * width * 4];
    const uint8_t* row = source;
    if (chosen == PixelFormatRGB) {
      for (size_t x = 0; x < width; ++x) {
        rgbRow[x * 3] = source[x * 4];
        rgbRow[x * 3 + 1] = source[x * 4 + 1];
        rgbRow[x * 3 + 2] = source[x * 4 + 2];
      }
      row = rgbRow.data();
    }
    if (ResultCode code = ops->ReceiveRow(pixelReceiver, y, row, 0)) return code;
  }
  return kOk;
}

ResultCode MakeReaderJob(uint16_t readerFormatId, DataSource* source, ReaderJob** out) {
  if (out == nullptr) return kHostErrBadArgument;
  *out = nullptr;
  std::shared_ptr<DataSourceObject> opened = DataSourceObject::FromAbi(source);
  if (!opened) return kHostErrBadArgument;
  *out = MakeObject<ReaderJobObject>(readerFormatId, std::move(opened))->Handout<ReaderJob>();
  return kOk;
}

}  // namespace hostsim
