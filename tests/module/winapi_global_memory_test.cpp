// Global memory of the Windows stand-in: the counting that makes a leaked block visible, the
// system's answers for bad handles, zero-filling, and the switch that fails one allocation.
#include <gtest/gtest.h>

#include <cstring>

#include "support/desktop_fixture.h"

namespace {

using GlobalMemoryTest = DesktopTest;

bool AllBytes(const void* data, size_t size, uint8_t value) {
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  for (size_t i = 0; i < size; ++i) {
    if (bytes[i] != value) {
      return false;
    }
  }
  return true;
}

TEST_F(GlobalMemoryTest, MoveableBlockFromAllocationToFree) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 100);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(WinapiLiveGlobalBlockCount(), 1u);
  EXPECT_EQ(GlobalSize(block), 100u);

  void* data = GlobalLock(block);
  ASSERT_NE(data, nullptr);
  EXPECT_NE(data, block) << "a moveable block's handle must not be its address";
  std::memset(data, 0x5A, 100);  // the whole block is usable
  EXPECT_EQ(WinapiLiveGlobalBlocks().front().lockCount, 1u);
  // The second lock gives the same address and raises the count to 2, which is why the first
  // unlock below still answers TRUE.
  EXPECT_EQ(GlobalLock(block), data);
  EXPECT_EQ(GlobalUnlock(block), TRUE);   // still locked once
  EXPECT_EQ(GlobalUnlock(block), FALSE);  // now unlocked
  EXPECT_EQ(GlobalUnlock(block), FALSE);  // was not locked

  EXPECT_EQ(GlobalFree(block), nullptr);
  EXPECT_EQ(WinapiLiveGlobalBlockCount(), 0u);
  // From here the handle is only a number that names no block, and each call has to notice that.
  EXPECT_EQ(GlobalLock(block), nullptr);
  EXPECT_EQ(GlobalSize(block), 0u);
  EXPECT_EQ(GlobalFree(block), block) << "a second free must fail with the handle";
}

TEST_F(GlobalMemoryTest, ZeroFilledOnlyWhenAsked) {
  // Without the fill, fresh memory could happen to be zero and the two blocks would look alike.
  WinapiSetUninitialisedFill(true);
  HGLOBAL zeroed = GlobalAlloc(GHND, 64);
  HGLOBAL raw = GlobalAlloc(GMEM_MOVEABLE, 64);
  ASSERT_NE(zeroed, nullptr);
  ASSERT_NE(raw, nullptr);
  EXPECT_TRUE(AllBytes(GlobalLock(zeroed), 64, 0));
  EXPECT_TRUE(AllBytes(GlobalLock(raw), 64, kWinapiUninitialisedByte));
  GlobalFree(zeroed);
  GlobalFree(raw);
  // Switched off again so that later allocations are not filled.
  WinapiSetUninitialisedFill(false);
}

TEST_F(GlobalMemoryTest, HandlesThatNameNoBlock) {
  HGLOBAL madeUp = reinterpret_cast<HGLOBAL>(static_cast<uintptr_t>(0x1234));
  // The cast gives both list elements one type, without which the loop's list would not compile.
  for (HGLOBAL handle : {static_cast<HGLOBAL>(nullptr), madeUp}) {
    EXPECT_EQ(GlobalLock(handle), nullptr);
    EXPECT_EQ(GlobalUnlock(handle), FALSE);
    EXPECT_EQ(GlobalSize(handle), 0u);
    // A failed free returns the handle it was given. For null that equals the answer for success,
    // so only the made-up handle tells the two apart.
    EXPECT_EQ(GlobalFree(handle), handle);
  }
  EXPECT_EQ(WinapiLiveGlobalBlockCount(), 0u);
}

TEST_F(GlobalMemoryTest, FixedBlockHandleIsItsAddressAndEmptyMoveableHasNone) {
  HGLOBAL fixed = GlobalAlloc(GPTR, 16);
  ASSERT_NE(fixed, nullptr);
  // GPTR asks for fixed memory, so the handle can be used as a pointer without a lock.
  EXPECT_EQ(GlobalLock(fixed), fixed);
  EXPECT_TRUE(AllBytes(fixed, 16, 0));

  // As on the system, a moveable block of no bytes has a handle but no address.
  HGLOBAL empty = GlobalAlloc(GHND, 0);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(GlobalLock(empty), nullptr);
  // The empty block counts as live although it has no address, so it has to be freed like the
  // other.
  EXPECT_EQ(WinapiLiveGlobalBlockCount(), 2u);
  EXPECT_EQ(GlobalFree(fixed), nullptr);
  EXPECT_EQ(GlobalFree(empty), nullptr);
}

TEST_F(GlobalMemoryTest, BlocksNeverFreedAreListedInOrder) {
  HGLOBAL first = GlobalAlloc(GHND, 10);
  HGLOBAL second = GlobalAlloc(GHND, 20);
  HGLOBAL third = GlobalAlloc(GHND, 30);
  GlobalLock(third);
  // Taking out the middle block shows that the remaining two keep their order of allocation.
  ASSERT_EQ(GlobalFree(second), nullptr);

  auto live = WinapiLiveGlobalBlocks();
  ASSERT_EQ(live.size(), 2u);
  EXPECT_EQ(live[0].handle, first);
  EXPECT_EQ(live[0].size, 10u);
  EXPECT_EQ(live[0].lockCount, 0u);
  EXPECT_EQ(live[1].handle, third);
  EXPECT_EQ(live[1].size, 30u);
  EXPECT_EQ(live[1].lockCount, 1u);
  EXPECT_EQ(live[1].flags, GHND);
  // Counts calls, not blocks: three were made although two blocks are left.
  EXPECT_EQ(WinapiGlobalAllocCalls(), 3u);

  WinapiReset();
  EXPECT_EQ(WinapiLiveGlobalBlockCount(), 0u);
  EXPECT_EQ(WinapiGlobalAllocCalls(), 0u);
}

TEST_F(GlobalMemoryTest, NthAllocationFailsOnce) {
  for (uint64_t nth : {1u, 2u, 3u}) {
    SCOPED_TRACE("failing call " + std::to_string(nth));
    WinapiReset();
    GlobalFree(GlobalAlloc(GHND, 8));  // calls before arming do not count towards nth
    WinapiFailGlobalAlloc(nth);
    for (uint64_t call = 1; call <= 4; ++call) {
      HGLOBAL block = GlobalAlloc(GHND, 8);
      // With nth 2, calls 1, 3 and 4 give a block and call 2 gives null; the failure does not
      // repeat.
      EXPECT_EQ(block == nullptr, call == nth) << "call " << call;
      GlobalFree(block);
    }
    // One call before arming and four after it; the failed one counts too.
    EXPECT_EQ(WinapiGlobalAllocCalls(), 5u);
    EXPECT_EQ(WinapiLiveGlobalBlockCount(), 0u);
  }

  WinapiFailGlobalAlloc(1);
  // Zero takes back the failure armed just above, so the next call succeeds.
  WinapiFailGlobalAlloc(0);  // disarmed
  HGLOBAL block = GlobalAlloc(GHND, 8);
  EXPECT_NE(block, nullptr);
  GlobalFree(block);
}

}  // namespace
