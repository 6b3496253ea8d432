// The host's relocatable memory (the HandleAllocator service). A handle names a block that may
// move whenever it is not locked; with `moveOnUnlock` (on in the debug build) it really moves on
// every last unlock: a new block takes the bytes, the old one is filled with 0xDD and freed, so a
// pointer kept past its unlock reads garbage or trips the address sanitizer. Live handles and
// outstanding locks are what the ledger reports. Misuse (freeing a locked handle, unlocking one
// not locked, an unknown handle) is answered with a host code and recorded in problems().
//
// MediaFromFileData takes a handle over with TakeHandleBytes: the bytes move to the host's side
// and the handle stops counting as the module's.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "host/handle_allocator.h"
#include "hostsim/core/host_object.h"

namespace hostsim {

#ifdef NDEBUG
constexpr bool kMoveHandlesOnUnlock = false;
#else
constexpr bool kMoveHandlesOnUnlock = true;
#endif

class HandleAllocatorObject : public HostObjectBase {
 public:
  HandleAllocatorObject();
  ~HandleAllocatorObject() override;

  ResultCode HandleNew(int32_t size, HostHandle* out);
  ResultCode HandleFree(HostHandle handle);
  ResultCode HandleLock(HostHandle handle, void** address);
  ResultCode HandleUnlock(HostHandle handle);

  // The same for the host's own use (a test's setup), neither gated nor traced.
  ResultCode New(int32_t size, HostHandle* out);
  ResultCode Free(HostHandle handle);
  ResultCode Lock(HostHandle handle, void** address);
  ResultCode Unlock(HostHandle handle);

  // Takes an unlocked handle over for the host: gives its bytes and frees it, answering 0; a
  // locked or unknown handle is refused with that code and left as it was.
  ResultCode TakeHandleBytes(HostHandle handle, std::vector<uint8_t>* bytes);

  // A copy of a live handle's bytes, for tests that look at what the module wrote; none when
  // the handle is unknown.
  std::optional<std::vector<uint8_t>> Bytes(HostHandle handle) const;

  void SetMoveOnUnlock(bool move) { moveOnUnlock_ = move; }
  int64_t liveHandles() const { return static_cast<int64_t>(blocks_.size()); }
  int64_t outstandingLocks() const;
  int64_t moves() const { return moves_; }
  const std::vector<std::string>& problems() const { return problems_; }

 private:
  struct Block {
    uint8_t* address = nullptr;
    int32_t size = 0;
    int32_t locks = 0;
  };
  Block* Find(HostHandle handle);
  const Block* Find(HostHandle handle) const;
  void Relocate(Block& block);

  std::map<uintptr_t, Block> blocks_;
  uintptr_t nextHandle_ = 0x10000;
  bool moveOnUnlock_ = kMoveHandlesOnUnlock;
  int64_t moves_ = 0;
  std::vector<std::string> problems_;
};

}  // namespace hostsim
