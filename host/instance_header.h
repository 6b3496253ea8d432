// The instance record as the host lays it out: the header it fills before start-up, and where it
// reads the importer's options.
#pragma once

#include "host/abi.h"
#include "host/host_callback.h"

// The first six words of every instance record, filled by the host before start-up. A word is
// pointer-sized, so the header is 24 bytes on 32-bit Windows. The callback and the allocator
// stay the host's: the module uses them while the instance lives and never releases them.
struct HostInstanceHeader {
  const HostObjectOps* operations;  // the instance is itself a reference-counted host object
  uintptr_t host1;
  HostCallback* hostCallback;
  HostAllocator* hostAllocator;
  uintptr_t host4;
  uintptr_t host5;
};
static_assert(sizeof(HostInstanceHeader) == 6 * sizeof(void*));
#if defined(_WIN32) && !defined(_WIN64)
static_assert(sizeof(HostInstanceHeader) == 24, "the 32-bit Windows header is six 4-byte words");
#endif

// The importer instance record, as the host reads it: after the header, nine reference fields
// (from assetCallback to formatRegistry), then the 8-byte options record.
constexpr size_t kImporterOptionsOffset = sizeof(HostInstanceHeader) + 9 * sizeof(void*);
