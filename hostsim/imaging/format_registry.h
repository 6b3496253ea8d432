// The FormatRegistry host object (CreateObject of the imaging class): format names to the host's
// 16-bit ids, and IdentifyFile, which opens the file at a path in the platform's form (mapped by
// NativePath) and names its format by the magic bytes it begins with.
#pragma once

#include <cstdint>

#include "host/imaging.h"
#include "hostsim/core/host_object.h"

namespace hostsim {

class FormatRegistryObject : public HostObjectBase {
 public:
  FormatRegistryObject();

  // Unknown names answer kHostErrUnknownName.
  ResultCode FormatIdFromName(const char* name, uint16_t* out);
  // A path that names no plain file answers kHostErrFileNotFound; a file of no known format
  // answers 0 with the format 0. Every answer goes into the ImageLog.
  ResultCode IdentifyFile(const char* path, int32_t, int32_t, uint32_t* first, uint32_t* format);

 private:
  ResultCode Identify(const char* path, uint32_t* first, uint32_t* format);
};

}  // namespace hostsim
