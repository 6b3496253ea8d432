// Global memory of the stand-in: real heap blocks behind opaque handles, counted so that the
// simulated desktop sees every block the module leaves alive, with a switch that makes one
// allocation fail.
#include <cstdlib>
#include <cstring>
#include <map>

#include "winapi/control.h"
#include "winapi/linux/part_resets.h"
#include "winapi/win32.h"

namespace {

struct Block {
  UINT flags = 0;
  SIZE_T size = 0;
  uint32_t lockCount = 0;
  uint64_t serial = 0;
  void* data = nullptr;  // none for a zero-byte moveable block, as on the system
};

struct GlobalMemory {
  std::map<HGLOBAL, Block> blocks;
  uint64_t allocCalls = 0;
  uint64_t failAt = 0;  // absolute call number that fails; 0 = none
  size_t peakLive = 0;  // the most blocks alive at once since the last reset
  uintptr_t nextHandle = 0x1000;
  bool uninitialisedFill = false;
};

GlobalMemory& Memory() {
  static GlobalMemory memory;
  return memory;
}

Block* Find(HGLOBAL handle) {
  auto found = Memory().blocks.find(handle);
  return found == Memory().blocks.end() ? nullptr : &found->second;
}

}  // namespace

extern "C" HGLOBAL WINAPI GlobalAlloc(UINT flags, SIZE_T bytes) {
  GlobalMemory& memory = Memory();
  ++memory.allocCalls;
  if (memory.failAt != 0 && memory.allocCalls == memory.failAt) {
    memory.failAt = 0;
    return nullptr;
  }
  Block block;
  block.flags = flags;
  block.size = bytes;
  block.serial = memory.allocCalls;
  bool moveable = (flags & GMEM_MOVEABLE) != 0;
  if (bytes > 0 || !moveable) {
    // A fixed block of 0 bytes still has an address on the system; take one byte for it.
    const SIZE_T size = bytes > 0 ? bytes : 1;
    // calloc gives fresh pages from the system as they are, already zero, so a large bitmap
    // block costs no fill pass.
    block.data = (flags & GMEM_ZEROINIT) != 0 ? std::calloc(1, size) : std::malloc(size);
    if (block.data == nullptr) {
      return nullptr;
    }
    if ((flags & GMEM_ZEROINIT) == 0 && memory.uninitialisedFill) {
      std::memset(block.data, kWinapiUninitialisedByte, size);
    }
  }
  HGLOBAL handle;
  if (moveable) {
    // Handles of moveable blocks are small numbers, never addresses, so that code using a handle
    // as a pointer faults at once.
    handle = reinterpret_cast<HGLOBAL>(memory.nextHandle);
    memory.nextHandle += 8;
  } else {
    handle = block.data;
  }
  memory.blocks.emplace(handle, block);
  if (memory.blocks.size() > memory.peakLive) memory.peakLive = memory.blocks.size();
  return handle;
}

extern "C" LPVOID WINAPI GlobalLock(HGLOBAL handle) {
  Block* block = Find(handle);
  if (block == nullptr || block->data == nullptr) {
    return nullptr;
  }
  if ((block->flags & GMEM_MOVEABLE) != 0) {
    ++block->lockCount;
  }
  return block->data;
}

extern "C" BOOL WINAPI GlobalUnlock(HGLOBAL handle) {
  Block* block = Find(handle);
  if (block == nullptr || block->lockCount == 0) {
    return FALSE;
  }
  --block->lockCount;
  return block->lockCount > 0 ? TRUE : FALSE;
}

extern "C" HGLOBAL WINAPI GlobalFree(HGLOBAL handle) {
  auto found = Memory().blocks.find(handle);
  if (found == Memory().blocks.end()) {
    return handle;  // the system answers the handle it could not free
  }
  std::free(found->second.data);
  Memory().blocks.erase(found);
  return nullptr;
}

extern "C" SIZE_T WINAPI GlobalSize(HGLOBAL handle) {
  Block* block = Find(handle);
  return block == nullptr ? 0 : block->size;
}

std::vector<WinapiGlobalBlock> WinapiLiveGlobalBlocks() {
  std::map<uint64_t, WinapiGlobalBlock> bySerial;
  for (const auto& [handle, block] : Memory().blocks) {
    bySerial[block.serial] = WinapiGlobalBlock{handle, block.flags, block.size, block.lockCount};
  }
  std::vector<WinapiGlobalBlock> live;
  for (const auto& entry : bySerial) {
    live.push_back(entry.second);
  }
  return live;
}

size_t WinapiLiveGlobalBlockCount() { return Memory().blocks.size(); }

size_t WinapiPeakLiveGlobalBlockCount() { return Memory().peakLive; }

uint64_t WinapiGlobalAllocCalls() { return Memory().allocCalls; }

void WinapiFailGlobalAlloc(uint64_t nth) {
  Memory().failAt = nth == 0 ? 0 : Memory().allocCalls + nth;
}

void WinapiSetUninitialisedFill(bool on) { Memory().uninitialisedFill = on; }

void WinapiResetGlobalMemory() {
  GlobalMemory& memory = Memory();
  for (auto& entry : memory.blocks) {
    std::free(entry.second.data);
  }
  memory.blocks.clear();
  memory.allocCalls = 0;
  memory.failAt = 0;
  memory.peakLive = 0;
}
