// A HandleAllocator for the module's own unit tests and fuzz targets: plain heap blocks of exactly
// the size asked for, with counts of live handles and of locks not yet given back, and a switch
// that makes HandleNew or HandleLock refuse. New blocks are filled with "<" so that a scan reading
// past the text's NUL would meet tags that are not there and show it.
#pragma once

#include <cstdlib>
#include <cstring>
#include <cstdint>
#include <map>

#include "host/handle_allocator.h"

class TestHandleAllocator {
 public:
  TestHandleAllocator() = default;
  TestHandleAllocator(const TestHandleAllocator&) = delete;
  TestHandleAllocator& operator=(const TestHandleAllocator&) = delete;
  ~TestHandleAllocator() {
    for (auto& [handle, block] : blocks_) {
      std::free(block.address);
    }
  }

  HandleAllocator* get() { return &object_.base; }

  int references() const { return references_; }
  int liveHandles() const { return static_cast<int>(blocks_.size()); }
  int heldLocks() const {
    int held = 0;
    for (const auto& [handle, block] : blocks_) held += block.locks;
    return held;
  }
  int lockCalls() const { return lockCalls_; }
  int unlockCalls() const { return unlockCalls_; }
  int unbalancedUnlocks() const { return unbalancedUnlocks_; }
  int32_t lastSize() const { return lastSize_; }
  // The address of a block, for tests that look at what was stored after the text.
  char* addressOf(HostHandle handle) {
    auto found = blocks_.find(handle);
    return found == blocks_.end() ? nullptr : found->second.address;
  }
  HostHandle onlyHandle() const { return blocks_.size() == 1 ? blocks_.begin()->first : nullptr; }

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
    HostHandle handle = reinterpret_cast<HostHandle>(++owner->nextHandle_);
    owner->blocks_[handle] = Block{address, 0};
    *out = handle;
    return kOk;
  }
  static ResultCode HOSTCALL HandleFree(HandleAllocator* self, HostHandle handle) {
    TestHandleAllocator* owner = Self(self);
    auto found = owner->blocks_.find(handle);
    if (found == owner->blocks_.end() || found->second.locks != 0) {
      return Code(0x80040001);
    }
    std::free(found->second.address);
    owner->blocks_.erase(found);
    return kOk;
  }
  static ResultCode HOSTCALL HandleLock(HandleAllocator* self, HostHandle handle, void** address) {
    TestHandleAllocator* owner = Self(self);
    *address = nullptr;
    ++owner->lockCalls_;
    auto found = owner->blocks_.find(handle);
    if (owner->refuseLock || found == owner->blocks_.end()) {
      return Code(0x80040001);
    }
    ++found->second.locks;
    *address = found->second.address;
    return kOk;
  }
  static ResultCode HOSTCALL HandleUnlock(HandleAllocator* self, HostHandle handle) {
    TestHandleAllocator* owner = Self(self);
    ++owner->unlockCalls_;
    auto found = owner->blocks_.find(handle);
    if (found == owner->blocks_.end() || found->second.locks == 0) {
      ++owner->unbalancedUnlocks_;
      return Code(0x80040001);
    }
    --found->second.locks;
    return kOk;
  }

  static constexpr HandleAllocatorOps kOps = {Lookup,  AddRef,  Release,    HandleNew,   nullptr,
                                              HandleFree, nullptr, nullptr, HandleLock, HandleUnlock};

  Object object_{{&kOps}, this};
  std::map<HostHandle, Block> blocks_;
  uintptr_t nextHandle_ = 0;
  int references_ = 0;
  int lockCalls_ = 0;
  int unlockCalls_ = 0;
  int unbalancedUnlocks_ = 0;
  int32_t lastSize_ = 0;
};
