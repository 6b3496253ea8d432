#include "hostsim/imaging/format_registry.h"

#include <vector>

#include "hostsim/core/host_codes.h"
#include "hostsim/core/operation_table.h"
#include "hostsim/files/files.h"
#include "hostsim/files/regular_file.h"
#include "hostsim/imaging/formats.h"
#include "hostsim/imaging/image_log.h"

namespace hostsim {
namespace {

constexpr FormatRegistryOps kFormatRegistryOps = [] {
  FormatRegistryOps ops = OperationTable<FormatRegistryOps>();
  Bind<&FormatRegistryObject::FormatIdFromName>(ops.FormatIdFromName);
  Bind<&FormatRegistryObject::IdentifyFile>(ops.IdentifyFile);
  return ops;
}();

// Enough for every signature formats.h knows.
constexpr size_t kMagicBytes = 16;

}  // namespace

FormatRegistryObject::FormatRegistryObject()
    : HostObjectBase(&kFormatRegistryOps, "FormatRegistry") {}

ResultCode FormatRegistryObject::FormatIdFromName(const char* name, uint16_t* out) {
  if (out != nullptr) *out = 0;
  HOSTSIM_GATE("FormatRegistry.FormatIdFromName");
  if (name == nullptr || out == nullptr) return kHostErrBadArgument;
  const uint16_t id = ::hostsim::FormatIdFromName(name);
  if (id == 0) return kHostErrUnknownName;
  *out = id;
  return kOk;
}

ResultCode FormatRegistryObject::IdentifyFile(const char* path, int32_t, int32_t, uint32_t* first,
                                              uint32_t* format) {
  if (first != nullptr) *first = 0;
  if (format != nullptr) *format = 0;
  ResultCode code = Faults::CallGate("FormatRegistry.IdentifyFile");
  if (code == kOk) code = Identify(path, first, format);
  if (path != nullptr) ImageLog::NoteIdentify(path, code, format != nullptr ? *format : 0);
  return code;
}

ResultCode FormatRegistryObject::Identify(const char* path, uint32_t* first, uint32_t* format) {
  if (path == nullptr || first == nullptr || format == nullptr) return kHostErrBadArgument;
  const std::string native = NativePath(path);
  // Only a plain file is an image: a folder has no bytes, and a FIFO or a device would keep the
  // host waiting for bytes that may never come.
  std::vector<uint8_t> magic;
  std::string problem;
  if (!ReadRegularFileStart(native, kMagicBytes, &magic, &problem)) return kHostErrFileNotFound;
  const uint16_t id = IdentifyFormat(magic.data(), magic.size());
  // The first result tells whether a format was recognised; the module does not read it.
  *first = id != 0 ? 1 : 0;
  *format = id;
  return kOk;
}

}  // namespace hostsim
