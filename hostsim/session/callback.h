// The two host objects every instance header carries: the HostCallback (word 2), through which an
// instance obtains services and host objects from a Host, and the HostAllocator (word 3, and the
// allocator handed to DllGetClassInfo), which gives plain blocks and counts them. The loader makes
// one of each per loaded module; tests reach them through the loader to make allocation fail.
#pragma once

#include <cstdint>
#include <map>

#include "host/host_callback.h"
#include "hostsim/core/host.h"
#include "hostsim/core/host_object.h"

namespace hostsim {

class HostCallbackObject : public HostObjectBase {
 public:
  explicit HostCallbackObject(Host& host);
  HostCallback* abi() { return Borrow<HostCallback>(); }

  ResultCode GetService(const Guid* id, void** out);
  ResultCode CreateObject(const Guid* classId, const Guid* iid, void** out);

 private:
  Host& host_;
};

class HostAllocatorObject : public HostObjectBase {
 public:
  HostAllocatorObject();
  ~HostAllocatorObject() override;
  HostAllocator* abi() { return Borrow<HostAllocator>(); }

  ResultCode AllocBlock(uint32_t size, void** out);
  ResultCode FreeBlock(void* block);

  // FreeBlock for the host's own use, neither gated nor traced.
  ResultCode Free(void* block);

  // Every AllocBlock from now on gives nothing (true) or works again (false).
  void FailAlways(bool fail) { failAlways_ = fail; }
  // The `nth` AllocBlock from now (1 = the next one) gives nothing; 0 disarms.
  void FailNth(int64_t nth) { failAt_ = nth > 0 ? allocCalls_ + nth : 0; }

  int64_t allocCalls() const { return allocCalls_; }
  int64_t liveBlocks() const { return static_cast<int64_t>(blocks_.size()); }
  // The size of a live block this allocator gave; 0 for anything else.
  uint32_t BlockSize(const void* block) const;
  // FreeBlock calls for blocks this allocator did not give or gave back already.
  int64_t badFrees() const { return badFrees_; }

 private:
  std::map<void*, uint32_t> blocks_;
  int64_t allocCalls_ = 0;
  int64_t failAt_ = 0;
  int64_t badFrees_ = 0;
  bool failAlways_ = false;
};

}  // namespace hostsim
