#include "hostsim/imaging/image_reader.h"

#include "hostsim/core/host_codes.h"
#include "hostsim/core/operation_table.h"

namespace hostsim {
namespace {

// What GetReaderFormat gives besides the id: the reader's format description as the host keeps
// it. The module has no use for it and gives it back at once; the ledger shows if it does not.
class ReaderFormatInfoObject : public HostObjectBase {
 public:
  ReaderFormatInfoObject();
};

constexpr HostObjectOps kReaderFormatInfoOps = OperationTable<HostObjectOps>();

ReaderFormatInfoObject::ReaderFormatInfoObject()
    : HostObjectBase(&kReaderFormatInfoOps, "ReaderFormatInfo") {}

constexpr ImageReaderOps kImageReaderOps = [] {
  ImageReaderOps ops = OperationTable<ImageReaderOps>();
  Bind<&ImageReaderObject::GetReaderFormat>(ops.GetReaderFormat);
  Bind<&ImageReaderObject::OpenReaderJob>(ops.OpenReaderJob);
  return ops;
}();

}  // namespace

ImageReaderObject::ImageReaderObject(std::string name, uint16_t formatId, JobMaker makeJob)
    : HostObjectBase(&kImageReaderOps, "ImageReader"),
      name_(std::move(name)),
      formatId_(formatId),
      makeJob_(makeJob ? std::move(makeJob)
                       : JobMaker([](DataSource*, ReaderJob**) { return kHostErrNotInstalled; })) {}

ResultCode ImageReaderObject::GetReaderFormat(uint16_t* formatId, HostObject** extra) {
  if (formatId != nullptr) *formatId = 0;
  if (extra != nullptr) *extra = nullptr;
  HOSTSIM_GATE("ImageReader.GetReaderFormat");
  if (formatId == nullptr) return kHostErrBadArgument;
  *formatId = formatId_;
  if (extra != nullptr) *extra = MakeObject<ReaderFormatInfoObject>()->Handout<HostObject>();
  return kOk;
}

ResultCode ImageReaderObject::OpenReaderJob(DataSource* source, ReaderJob** out) {
  if (out != nullptr) *out = nullptr;
  HOSTSIM_GATE("ImageReader.OpenReaderJob");
  if (source == nullptr || out == nullptr) return kHostErrBadArgument;
  return makeJob_(source, out);
}

}  // namespace hostsim
