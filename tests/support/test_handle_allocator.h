// A HandleAllocator for the module's own unit tests and fuzz targets: plain heap blocks of exactly
// the size asked for, with counts of live handles and of locks not yet given back, and a switch
// that makes HandleNew or HandleLock refuse. New blocks are filled with "<" so that a scan reading
// past the text's NUL would meet tags that are not there and show it.
#pragma once

#include <cstdlib>
#include <cstring>
#include <cstdint>
#include <vector>

#include "host/handle_allocator.h"

class TestHandleAllocator {
 public:
  TestHandleAllocator() = default;
  TestHandleAllocator(const TestHandleAllocator&) = delete;
  TestHandleAllocator& operator=(const TestHandleAllocator&) = delete;
  ~TestHandleAllocator() {
    for (Block& block : blocks_) {
      std::free(block.address);
    }
  }

  HandleAllocator* get() { return &object_.base; }

  int references() const { return references_; }
  int liveHandles() const { return liveHandles_; }
  int heldLocks() const {
    int held = 0;
    for (const Block& block : blocks_) held += block.locks;
    return held;
  }
  int lockCalls() const { return lockCalls_; }
  int unlockCalls() const { return unlockCalls_; }
  int unbalancedUnlocks() const { return unbalancedUnlocks_; }
  int32_t lastSize() const { return lastSize_; }
  // The address of a block, for tests that look at what was stored after the text.
  char* addressOf(HostHandle handle) {
    Block* block = Find(handle);
    return block == nullptr ? nullptr : block->address;
  }
  // The one live handle, when exactly one is live.
  HostHandle onlyHandle() const {
    if (liveHandles_ != 1) return nullptr;
    for (size_t i = 0; i < blocks_.size(); ++i) {
      if (blocks_[i].address != nullptr) return reinterpret_cast<HostHandle>(i + 1);
    }
    return nullptr;
  }

  bool refuseNew = false;
  bool refuseLock = false;

 private:
  struct Block {
    char* address = nullptr;
    int locks = 0;
  };
  struct Object {
    HandleAllocator base;
    TestHandleAllocator* owner;
  };

  // Handles are block numbers from 1; a freed block keeps its number with no address.
  Block* Find(HostHandle handle) {
    const uintptr_t number = reinterpret_cast<uintptr_t>(handle);
    if (number == 0 || number > blocks_.size() || blocks_[number - 1].address == nullptr) {
      return nullptr;
    }
    return &blocks_[number - 1];
  }

  static TestHandleAllocator* Self(HandleAllocator* self) {
    return reinterpret_cast<Object*>(self)->owner;
  }

  static ResultCode HOSTCALL Lookup(HandleAllocator*, const Guid*, void** out) {
    *out = nullptr;
    return Code(0x80004002);
  }
  static uint32_t HOSTCALL AddRef(HandleAllocator* self) { return ++Self(self)->references_; }
  static uint32_t HOSTCALL Release(HandleAllocator* self) { return --Self(self)->references_; }
  static ResultCode HOSTCALL HandleNew(HandleAllocator* self, int32_t size, HostHandle* out) {
    TestHandleAllocator* owner = Self(self);
    *out = nullptr;
    owner->lastSize_ = size;
    if (owner->refuseNew || size <= 0) {
      return Code(0x80040002);
    }
    char* address = static_cast<char*>(std::malloc(static_cast<size_t>(size)));
    std::memset(address, '<', static_cast<size_t>(size));
    owner->blocks_.push_back(Block{address, 0});
    ++owner->liveHandles_;
    *out = reinterpret_cast<HostHandle>(owner->blocks_.size());
    return kOk;
  }
  static ResultCode HOSTCALL HandleFree(HandleAllocator* self, HostHandle handle) {
    TestHandleAllocator* owner = Self(self);
    Block* block = owner->Find(handle);
    if (block == nullptr || block->locks != 0) {
      return Code(0x80040001);
    }
    std::free(block->address);
    block->address = nullptr;
    --owner->liveHandles_;
    return kOk;
  }
  static ResultCode HOSTCALL HandleLock(HandleAllocator* self, HostHandle handle, void** address) {
    TestHandleAllocator* owner = Self(self);
    *address = nullptr;
    ++owner->lockCalls_;
    Block* block = owner->Find(handle);
    if (owner->refuseLock || block == nullptr) {
      return Code(0x80040001);
    }
    ++block->locks;
    *address = block->address;
    return kOk;
  }
  static ResultCode HOSTCALL HandleUnlock(HandleAllocator* self, HostHandle handle) {
    TestHandleAllocator* owner = Self(self);
    ++owner->unlockCalls_;
    Block* block = owner->Find(handle);
    if (block == nullptr || block->locks == 0) {
      ++owner->unbalancedUnlocks_;
      return Code(0x80040001);
    }
    --block->locks;
    return kOk;
  }

  static constexpr HandleAllocatorOps kOps = {Lookup,  AddRef,  Release,    HandleNew,   nullptr,
                                              HandleFree, nullptr, nullptr, HandleLock, HandleUnlock};

  Object object_{{&kOps}, this};
  std::vector<Block> blocks_;
  int liveHandles_ = 0;
  int references_ = 0;
  int lockCalls_ = 0;
  int unlockCalls_ = 0;
  int unbalancedUnlocks_ = 0;
  int32_t lastSize_ = 0;
};
