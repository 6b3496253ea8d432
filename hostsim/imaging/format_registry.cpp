#include "hostsim/imaging/format_registry.h"

#include <algorithm>
#include <fstream>

#include "hostsim/imaging/formats.h"
#include "hostsim/core/host_codes.h"

namespace hostsim {
namespace {

using Self = FormatRegistry;

FormatRegistryObject* Impl(Self* self) { return HostObjectBase::As<FormatRegistryObject>(self); }

ResultCode HOSTCALL FormatIdFromNameOp(Self* self, const char* name, uint16_t* out) {
  if (out != nullptr) *out = 0;
  HOSTSIM_GATE("FormatRegistry.FormatIdFromName");
  return Impl(self)->IdFromName(name, out);
}

ResultCode HOSTCALL IdentifyFileOp(Self* self, const char* path, int32_t, int32_t,
                                   uint32_t* first, uint32_t* format) {
  if (first != nullptr) *first = 0;
  if (format != nullptr) *format = 0;
  HOSTSIM_GATE("FormatRegistry.IdentifyFile");
  return Impl(self)->Identify(path, first, format);
}

constexpr FormatRegistryOps kOps = {HOSTSIM_OBJECT_OPS(FormatRegistry), FormatIdFromNameOp,
                                    nullptr, nullptr, nullptr, IdentifyFileOp};

// Enough for every signature formats.h knows.
constexpr size_t kMagicBytes = 16;

}  // namespace

FormatRegistryObject::FormatRegistryObject() : HostObjectBase(&kOps, "FormatRegistry") {}

ResultCode FormatRegistryObject::IdFromName(const char* name, uint16_t* out) {
  if (name == nullptr || out == nullptr) return kHostErrBadArgument;
  const uint16_t id = FormatIdFromName(name);
  if (id == 0) return kHostErrUnknownName;
  *out = id;
  return kOk;
}

ResultCode FormatRegistryObject::Identify(const char* path, uint32_t* first, uint32_t* format) {
  if (path == nullptr || first == nullptr || format == nullptr) return kHostErrBadArgument;
  std::ifstream in(HostPathFromPlatform(path), std::ios::binary);
  if (!in) return kHostErrFileNotFound;
  uint8_t magic[kMagicBytes] = {};
  in.read(reinterpret_cast<char*>(magic), sizeof magic);
  const auto got = static_cast<size_t>(in.gcount());
  const uint16_t id = IdentifyFormat(magic, got);
  // The first result tells whether a format was recognised; the module does not read it.
  *first = id != 0 ? 1 : 0;
  *format = id;
  return kOk;
}

std::string HostPathFromPlatform(const std::string& path) {
  std::string host = path;
  std::replace(host.begin(), host.end(), '\\', '/');
  return host;
}

}  // namespace hostsim
