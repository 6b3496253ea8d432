#include "hostsim/imaging/image_reader.h"

#include "hostsim/core/host_codes.h"

namespace hostsim {
namespace {

using Self = ImageReader;

// What GetReaderFormat gives besides the id: the reader's format description as the host keeps
// it. The module has no use for it and gives it back at once; the ledger shows if it does not.
class ReaderFormatInfo : public HostObjectBase {
 public:
  ReaderFormatInfo();
};

constexpr HostObjectOps kInfoOps = {HOSTSIM_OBJECT_OPS(HostObject)};

ReaderFormatInfo::ReaderFormatInfo() : HostObjectBase(&kInfoOps, "ReaderFormatInfo") {}

ResultCode HOSTCALL GetReaderFormatOp(Self* self, uint16_t* formatId, HostObject** extra) {
  if (formatId != nullptr) *formatId = 0;
  if (extra != nullptr) *extra = nullptr;
  HOSTSIM_GATE("ImageReader.GetReaderFormat");
  if (formatId == nullptr) return kHostErrBadArgument;
  *formatId = HostObjectBase::As<ImageReaderObject>(self)->formatId();
  if (extra != nullptr) *extra = MakeObject<ReaderFormatInfo>()->Handout<HostObject>();
  return kOk;
}

ResultCode HOSTCALL OpenReaderJobOp(Self* self, DataSource* source, ReaderJob** out) {
  if (out != nullptr) *out = nullptr;
  HOSTSIM_GATE("ImageReader.OpenReaderJob");
  if (source == nullptr || out == nullptr) return kHostErrBadArgument;
  return HostObjectBase::As<ImageReaderObject>(self)->OpenJob(source, out);
}

constexpr ImageReaderOps kOps = {HOSTSIM_OBJECT_OPS(ImageReader), nullptr, GetReaderFormatOp,
                                 nullptr, OpenReaderJobOp};

}  // namespace

ImageReaderObject::ImageReaderObject(std::string name, uint16_t formatId, JobMaker makeJob)
    : HostObjectBase(&kOps, "ImageReader"),
      name_(std::move(name)),
      formatId_(formatId),
      makeJob_(makeJob ? std::move(makeJob)
                       : JobMaker([](DataSource*, ReaderJob**) { return kHostErrNotInstalled; })) {}

}  // namespace hostsim
