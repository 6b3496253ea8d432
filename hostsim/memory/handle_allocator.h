// The host's relocatable memory (the HandleAllocator service). A handle names a block that may
// move whenever it is not locked. With checking on (the tests switch it on; an import from the
// tool does not pay for it) the block really moves on every last unlock: a new block takes the
// bytes, the old one is filled with 0xDD and freed, so a pointer kept past its unlock reads
// garbage or trips the address sanitizer; new blocks hold 0xCD and freed ones 0xDD. Without
// checking the same calls answer the same, only blocks stay put and are not filled. Live handles
// and outstanding locks are what the ledger reports. Misuse (freeing a locked handle, unlocking
// one not locked, an unknown handle) is answered with a host code and recorded in problems().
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

  // Whether allocators made from now on check (move on unlock, fill new and freed blocks).
  static void SetCheckingByDefault(bool checking);
  void SetChecking(bool checking) { checking_ = checking; }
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
  bool checking_;
  int64_t moves_ = 0;
  std::vector<std::string> problems_;
};

}  // namespace hostsim
