// The FormatRegistry host object (CreateObject of the imaging class): format names to the host's
// 16-bit ids, and IdentifyFile, which opens the file at a path in the platform's form (Windows
// separators are taken as "/") and names its format by the magic bytes it begins with.
#pragma once

#include <cstdint>
#include <string>

#include "host/imaging.h"
#include "hostsim/core/host_object.h"

namespace hostsim {

class FormatRegistryObject : public HostObjectBase {
 public:
  FormatRegistryObject();

  // Unknown names answer kHostErrUnknownName.
  ResultCode FormatIdFromName(const char* name, uint16_t* out);
  // A file that cannot be opened answers kHostErrFileNotFound; a file of no known format answers
  // 0 with the format 0.
  ResultCode IdentifyFile(const char* path, int32_t, int32_t, uint32_t* first, uint32_t* format);
};

// The host path a platform path names: "\" becomes "/".
std::string HostPathFromPlatform(const std::string& path);

}  // namespace hostsim
