/*
 * Keeps each memory block in a map under a made-up handle number, with its size and lock count, so
 * the address can change while the handle stays the same. The Handle* calls clear their result,
 * pass the gate and then do the work in New, Free, Lock and Unlock, which the host can also call
 * directly. A block must be unlocked as often as it was locked before it can be freed or taken
 * over. With checking on, the last unlock moves it. The allocators register in one shared set,
 * over which the ledger's counters sum.
 */
#include "hostsim/memory/handle_allocator.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>

#include "hostsim/core/host_codes.h"
#include "hostsim/core/ledger.h"
#include "hostsim/core/operation_table.h"
#include "hostsim/platform/platform.h"

namespace hostsim {
namespace {

constexpr HandleAllocatorOps kHandleAllocatorOps = [] {
  HandleAllocatorOps ops = OperationTable<HandleAllocatorOps>();
  Bind<&HandleAllocatorObject::HandleNew>(ops.HandleNew);
  Bind<&HandleAllocatorObject::HandleFree>(ops.HandleFree);
  Bind<&HandleAllocatorObject::HandleLock>(ops.HandleLock);
  Bind<&HandleAllocatorObject::HandleUnlock>(ops.HandleUnlock);
  return ops;
}();
// New blocks hold this byte, so bytes read before anything was written show.
constexpr uint8_t kFreshByte = 0xCD;
// Blocks from this size on (a long page read whole) are worth backing with large pages.
constexpr int32_t kLargeBlock = 8 << 20;
// A block left behind by a move, or freed, holds this byte.
constexpr uint8_t kPoisonByte = 0xDD;

// Every live allocator adds its handles to the ledger's counts.
std::set<const HandleAllocatorObject*>& LiveAllocators() {
  // Built on first use, so an allocator made during another file's static initialization can
  // already register.
  static std::set<const HandleAllocatorObject*> live;
  return live;
}
int64_t LiveHandleCount() {
  int64_t count = 0;
  for (const HandleAllocatorObject* allocator : LiveAllocators()) count += allocator->liveHandles();
  return count;
}
// Sums locks rather than handles: one block locked twice adds 2.
int64_t LockedHandleCount() {
  int64_t count = 0;
  for (const HandleAllocatorObject* allocator : LiveAllocators()) {
    count += allocator->outstandingLocks();
  }
  return count;
}

std::string HandleText(HostHandle handle) {
  char text[32];
  std::snprintf(text, sizeof text, "%#llx",
                static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(handle)));
  return text;
}

// The fill has to come before the free, while the memory still belongs to the allocator. For a
// zero-sized block it writes nothing, although one byte was allocated.
void FreeBlock(uint8_t* address, int32_t size, bool poison) {
  if (poison) std::memset(address, kPoisonByte, static_cast<size_t>(size));
  std::free(address);
}

// Read once by each constructor, so a change reaches later allocators and leaves existing ones as
// they are.
bool& CheckingByDefault() {
  static bool checking = false;
  return checking;
}

}  // namespace

void HandleAllocatorObject::SetCheckingByDefault(bool checking) { CheckingByDefault() = checking; }

HandleAllocatorObject::HandleAllocatorObject()
    : HostObjectBase(&kHandleAllocatorOps, "HandleAllocator"), checking_(CheckingByDefault()) {
  LiveAllocators().insert(this);
  // The counters walk the whole set instead of this object, so they hold for several allocators at
  // once and still work after this one is destroyed.
  Ledger::SetHandleCounters(LiveHandleCount, LockedHandleCount);
}

HandleAllocatorObject::~HandleAllocatorObject() {
  // Leaves the set first, so handles still live at this point drop out of the ledger's counts
  // along with the allocator.
  LiveAllocators().erase(this);
  // Blocks go back whatever their lock count, without a poison fill and without an entry in
  // problems_.
  for (auto& [id, block] : blocks_) std::free(block.address);
}

HandleAllocatorObject::Block* HandleAllocatorObject::Find(HostHandle handle) {
  auto found = blocks_.find(reinterpret_cast<uintptr_t>(handle));
  return found == blocks_.end() ? nullptr : &found->second;
}

const HandleAllocatorObject::Block* HandleAllocatorObject::Find(HostHandle handle) const {
  auto found = blocks_.find(reinterpret_cast<uintptr_t>(handle));
  return found == blocks_.end() ? nullptr : &found->second;
}

ResultCode HandleAllocatorObject::HandleNew(int32_t size, HostHandle* out) {
  if (out != nullptr) *out = nullptr;
  HOSTSIM_GATE("HandleAllocator.HandleNew");
  return New(size, out);
}

ResultCode HandleAllocatorObject::HandleFree(HostHandle handle) {
  HOSTSIM_GATE("HandleAllocator.HandleFree");
  return Free(handle);
}

ResultCode HandleAllocatorObject::HandleLock(HostHandle handle, void** address) {
  if (address != nullptr) *address = nullptr;
  HOSTSIM_GATE("HandleAllocator.HandleLock");
  return Lock(handle, address);
}

ResultCode HandleAllocatorObject::HandleUnlock(HostHandle handle) {
  HOSTSIM_GATE("HandleAllocator.HandleUnlock");
  return Unlock(handle);
}

ResultCode HandleAllocatorObject::New(int32_t size, HostHandle* out) {
  if (out == nullptr || size < 0) return kHostErrBadArgument;
  // A zero-sized block still gets an address of its own, so locking it gives something.
  auto* address = static_cast<uint8_t*>(std::malloc(size == 0 ? 1 : static_cast<size_t>(size)));
  if (address == nullptr) return kHostErrNoMemory;
  if (size >= kLargeBlock) platform::AdviseLargeBlock(address, static_cast<size_t>(size));
  // The fill covers the requested size, so the single byte behind a zero-sized block keeps
  // whatever malloc left there.
  if (checking_) std::memset(address, kFreshByte, static_cast<size_t>(size));
  // Handle numbers are never reused, so a freed handle stays unknown for good.
  const uintptr_t id = nextHandle_;
  // The first handles are 0x10000, 0x10010 and 0x10020. They are map keys and not addresses, so a
  // block is reached through Find and never by dereferencing its handle.
  nextHandle_ += 0x10;
  blocks_.emplace(id, Block{address, size, 0});
  *out = reinterpret_cast<HostHandle>(id);
  return kOk;
}

ResultCode HandleAllocatorObject::Free(HostHandle handle) {
  Block* block = Find(handle);
  if (block == nullptr) {
    problems_.push_back("HandleFree of unknown handle " + HandleText(handle));
    return kHostErrBadHandle;
  }
  // A nonzero count means someone may still hold the address, so the block and its handle stay
  // usable and the caller can unlock and try again.
  if (block->locks != 0) {
    problems_.push_back("HandleFree of locked handle " + HandleText(handle));
    return kHostErrHandleLocked;
  }
  FreeBlock(block->address, block->size, checking_);
  blocks_.erase(reinterpret_cast<uintptr_t>(handle));
  return kOk;
}

ResultCode HandleAllocatorObject::Lock(HostHandle handle, void** address) {
  if (address == nullptr) return kHostErrBadArgument;
  Block* block = Find(handle);
  if (block == nullptr) {
    problems_.push_back("HandleLock of unknown handle " + HandleText(handle));
    return kHostErrBadHandle;
  }
  // Locks nest, and each one gives the same address, because a block moves only when its count
  // returns to 0.
  ++block->locks;
  *address = block->address;
  return kOk;
}

ResultCode HandleAllocatorObject::Unlock(HostHandle handle) {
  Block* block = Find(handle);
  if (block == nullptr) {
    problems_.push_back("HandleUnlock of unknown handle " + HandleText(handle));
    return kHostErrBadHandle;
  }
  if (block->locks == 0) {
    problems_.push_back("HandleUnlock of handle not locked " + HandleText(handle));
    return kHostErrNotLocked;
  }
  // After two locks, the first unlock brings the count to 1 and the block stays put; the second
  // brings it to 0 and, with checking on, moves it. Moving any earlier would break the pointer of
  // the remaining lock.
  if (--block->locks == 0 && checking_) Relocate(*block);
  return kOk;
}

void HandleAllocatorObject::Relocate(Block& block) {
  // Asks for one byte when the size is 0, as New does, since malloc(0) may return null and would
  // then look like a lack of memory.
  const size_t bytes = block.size == 0 ? 1 : static_cast<size_t>(block.size);
  auto* moved = static_cast<uint8_t*>(std::malloc(bytes));
  // Without memory to move to, the block stays where it is: still correct, only less watchful.
  if (moved == nullptr) return;
  // The copy must precede FreeBlock, which overwrites the old bytes. Unlock comes here only with
  // checking on, so the poison fill is unconditional.
  std::memcpy(moved, block.address, static_cast<size_t>(block.size));
  FreeBlock(block.address, block.size, true);
  // The reference points into blocks_, so this assignment is what makes the handle find the new
  // address at its next lock.
  block.address = moved;
  ++moves_;
}

ResultCode HandleAllocatorObject::TakeHandleBytes(HostHandle handle, std::vector<uint8_t>* bytes) {
  if (bytes == nullptr) return kHostErrBadArgument;
  Block* block = Find(handle);
  // Unlike Free, this answers an unknown handle without recording a problem; a locked one is
  // recorded.
  if (block == nullptr) return kHostErrBadHandle;
  if (block->locks != 0) {
    problems_.push_back("handle taken over while locked " + HandleText(handle));
    return kHostErrHandleLocked;
  }
  // Copied out before the block is poisoned and freed. A zero-sized block gives an empty vector.
  bytes->assign(block->address, block->address + block->size);
  FreeBlock(block->address, block->size, checking_);
  blocks_.erase(reinterpret_cast<uintptr_t>(handle));
  return kOk;
}

// Works on locked handles too. The result is a separate copy, so later moves or frees do not touch
// it.
std::optional<std::vector<uint8_t>> HandleAllocatorObject::Bytes(HostHandle handle) const {
  const Block* block = Find(handle);
  if (block == nullptr) return std::nullopt;
  return std::vector<uint8_t>(block->address, block->address + block->size);
}

int64_t HandleAllocatorObject::outstandingLocks() const {
  int64_t locks = 0;
  for (const auto& [id, block] : blocks_) locks += block.locks;
  return locks;
}

}  // namespace hostsim
