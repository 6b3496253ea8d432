/*
 * Lets a loaded module ask the host for services and objects, and hands it memory blocks that are
 * tracked one by one. The callback object checks its arguments and passes the request on to the
 * Host it refers to. The allocator enters each block in a map when it is given and removes it when
 * it is freed; that map is what tells a valid free from a bad one and what the destructor clears
 * up from.
 */
#include "hostsim/session/callback.h"

#include <cstdlib>
#include <cstring>

#include "hostsim/core/host_codes.h"
#include "hostsim/core/operation_table.h"

namespace hostsim {
namespace {

// Position 0 of the callback is the service lookup, not the usual interface lookup.
constexpr HostCallbackOps kHostCallbackOps = [] {
  // Starts from the table OperationTable gives and binds just these two entries. It is built at
  // compile time and shared by all objects of the class.
  HostCallbackOps ops = OperationTable<HostCallbackOps>();
  Bind<&HostCallbackObject::GetService>(ops.GetService);
  Bind<&HostCallbackObject::CreateObject>(ops.CreateObject);
  return ops;
}();

constexpr HostAllocatorOps kHostAllocatorOps = [] {
  HostAllocatorOps ops = OperationTable<HostAllocatorOps>();
  Bind<&HostAllocatorObject::AllocBlock>(ops.AllocBlock);
  Bind<&HostAllocatorObject::FreeBlock>(ops.FreeBlock);
  return ops;
}();

// Fresh blocks are filled with this byte, so a reader of memory nobody wrote sees it.
constexpr uint8_t kFreshBlockByte = 0xCD;

}  // namespace

HostCallbackObject::HostCallbackObject(Host& host)
    : HostObjectBase(&kHostCallbackOps, "HostCallback"), host_(host) {}

ResultCode HostCallbackObject::GetService(const Guid* id, void** out) {
  // The result is cleared before the gate and the argument checks, so a refused call leaves null
  // there and not an old pointer.
  if (out != nullptr) *out = nullptr;
  HOSTSIM_GATE("HostCallback.GetService");
  if (id == nullptr || out == nullptr) return kHostErrBadArgument;
  return host_.GetService(*id, out);
}

ResultCode HostCallbackObject::CreateObject(const Guid* classId, const Guid* iid, void** out) {
  if (out != nullptr) *out = nullptr;
  HOSTSIM_GATE("HostCallback.CreateObject");
  if (classId == nullptr || iid == nullptr || out == nullptr) return kHostErrBadArgument;
  return host_.CreateObject(*classId, *iid, out);
}

HostAllocatorObject::HostAllocatorObject() : HostObjectBase(&kHostAllocatorOps, "HostAllocator") {}

HostAllocatorObject::~HostAllocatorObject() {
  // Blocks still in the map were never given back, so they are released here; pointers to them are
  // dead afterwards.
  for (auto& [block, size] : blocks_) std::free(block);
}

ResultCode HostAllocatorObject::AllocBlock(uint32_t size, void** out) {
  if (out != nullptr) *out = nullptr;
  HOSTSIM_GATE("HostAllocator.AllocBlock");
  if (out == nullptr) return kHostErrBadArgument;
  // Counted before the failure test, so calls made to fail count too. After 4 calls, FailNth(1)
  // sets failAt_ to 5: the next call fails and the sixth works again. The count is at least 1
  // here, so a failAt_ of 0 matches nothing.
  ++allocCalls_;
  if (failAlways_ || allocCalls_ == failAt_) return kHostErrNoMemory;
  // malloc(0) may return null, which would look like a lack of memory, so one byte is asked for.
  // The size recorded is still 0.
  void* block = std::malloc(size == 0 ? 1 : size);
  if (block == nullptr) return kHostErrNoMemory;
  std::memset(block, kFreshBlockByte, size);
  blocks_.emplace(block, size);
  *out = block;
  return kOk;
}

ResultCode HostAllocatorObject::FreeBlock(void* block) {
  HOSTSIM_GATE("HostAllocator.FreeBlock");
  return Free(block);
}

ResultCode HostAllocatorObject::Free(void* block) {
  // Only the exact address of a live block is found. Null, a pointer into a block or a second free
  // is counted as bad and does not reach std::free.
  auto found = blocks_.find(block);
  if (found == blocks_.end()) {
    ++badFrees_;
    return kHostErrBadArgument;
  }
  std::free(block);
  blocks_.erase(found);
  return kOk;
}

uint32_t HostAllocatorObject::BlockSize(const void* block) const {
  // The cast only fits the map's key type; the block itself is not touched.
  auto found = blocks_.find(const_cast<void*>(block));
  return found == blocks_.end() ? 0 : found->second;
}

}  // namespace hostsim
