// The MediaUtilities service: member values to and from MemberRef, and MediaFromFileData, which
// takes the module's handle over and records the bytes, format, depth and decoded size.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <variant>

#include "host/media_utilities.h"
#include "hostsim/core/faults.h"
#include "hostsim/imaging/formats.h"
#include "hostsim/memory/handle_allocator.h"
#include "hostsim/core/host.h"
#include "hostsim/imaging/imaging_install.h"
#include "hostsim/core/ledger.h"

namespace {

// Reads a whole fixture image as raw bytes. A file that cannot be opened gives an empty vector and
// no error, so the table test below asserts that the bytes are not empty before it builds a handle
// from them.
std::vector<uint8_t> FixtureBytes(const std::string& name) {
  std::ifstream file(std::string(LM_FIXTURES) + "/images/" + name, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), {});
}

// Keeps both sides of the service within reach: the service works through `media`, while the tests
// look at the same host, media table and handle allocator to see what a call really left behind.
class MediaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Faults are static state shared by the whole process, so whatever an earlier test planned or
    // recorded is dropped before the service is installed.
    hostsim::Faults::Clear();
    handles = hostsim::MakeObject<hostsim::HandleAllocatorObject>();
    hostsim::InstallMediaUtilities(host, table, handles);
    void* out = nullptr;
    ASSERT_EQ(host.GetService(kMediaUtilitiesId, &out), 0);
    media = static_cast<MediaUtilities*>(out);
    editableMedia = host.symbols().Intern("editableMedia");
  }
  void TearDown() override {
    hostsim::Faults::Clear();
    // The reference that GetService gave in SetUp goes back first, or the ledger would still count
    // it. The members are destroyed only after TearDown, so the count has to reach zero while they
    // are still alive.
    media->ops->Release(media);
    EXPECT_EQ(hostsim::Ledger::Snapshot().references, 0);
  }

  // A handle holding `bytes`, unlocked, as the import leaves it.
  HostHandle HandleOf(const std::vector<uint8_t>& bytes) {
    HostHandle handle = nullptr;
    EXPECT_EQ(handles->New(static_cast<int32_t>(bytes.size()), &handle), 0);
    void* address = nullptr;
    EXPECT_EQ(handles->Lock(handle, &address), 0);
    // The address is used only between Lock and Unlock. The handle must be unlocked afterwards,
    // because MediaFromFileData refuses a locked one.
    std::memcpy(address, bytes.data(), bytes.size());
    EXPECT_EQ(handles->Unlock(handle), 0);
    return handle;
  }
  // Makes the call with everything but the interesting arguments filled in, and returns the raw
  // code so that refusals can be checked too. A symbol of 0 means editableMedia, so 0 itself
  // cannot be passed to the service through this helper.
  ResultCode FromFile(HostHandle handle, uint16_t formatId, int32_t depth, HostValue* value,
                      HostSymbol symbol = 0) {
    const MediaParams params{depth, {0, 0, 0, 0}};
    return media->ops->MediaFromFileData(media, symbol ? symbol : editableMedia, formatId, handle,
                                         kMediaFromFileFlags, &params, value);
  }

  hostsim::Host host;
  hostsim::MediaTable table;
  std::shared_ptr<hostsim::HandleAllocatorObject> handles;
  MediaUtilities* media = nullptr;
  HostSymbol editableMedia = 0;
};

TEST_F(MediaTest, MediaKeepsTheBytesFormatDepthAndDecodedSize) {
  // `format` is what the bytes turn out to be, not what the caller claims: not-an-image.png is
  // passed with the PNG format id and is still recorded as "unknown", while its formatId is kept
  // as given.
  static const struct {
    const char* file;
    uint16_t formatId;
    int32_t depth;
    const char* format;
    int32_t width, height;
  } kCases[] = {
      {"rgba.png", hostsim::kPngFormatId, 32, "png", 5, 4},
      {"interlaced.gif", hostsim::kGifFormatId, 16, "gif", 6, 6},
      {"photo.jpg", hostsim::kJpegFormatId, 32, "jpeg", 16, 8},
      // Bytes the host cannot decode still make media, of no size.
      {"huge.png", hostsim::kPngFormatId, 16, "png", 0, 0},
      {"not-an-image.png", hostsim::kPngFormatId, 16, "unknown", 0, 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.file);
    const std::vector<uint8_t> bytes = FixtureBytes(c.file);
    ASSERT_FALSE(bytes.empty());
    const HostHandle handle = HandleOf(bytes);
    HostValue value{};
    ASSERT_EQ(FromFile(handle, c.formatId, c.depth, &value), 0);
    // The host owns the handle now.
    EXPECT_FALSE(handles->Bytes(handle).has_value());
    // The result is followed in two steps: the host value holds a MediaValue, and its `media` is
    // the key of the record in the table. Each pointer is asserted before the next step reads
    // through it.
    const hostsim::Value* held = host.values().Get(value);
    ASSERT_NE(held, nullptr);
    const auto* mediaValue = std::get_if<hostsim::MediaValue>(held);
    ASSERT_NE(mediaValue, nullptr);
    const hostsim::MediaRecord* record = table.Get(mediaValue->media);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->bytes, bytes);
    EXPECT_EQ(record->formatId, c.formatId);
    EXPECT_EQ(record->format, c.format);
    EXPECT_EQ(record->depth, c.depth);
    EXPECT_EQ(record->width, c.width);
    EXPECT_EQ(record->height, c.height);
    // The receiver of a value has to drop it; true says that it was still held until now.
    EXPECT_TRUE(host.values().Drop(value));
  }
  // The test frees none of the five handles itself, so a count of zero means that each successful
  // call took its handle over completely.
  EXPECT_EQ(handles->liveHandles(), 0);
}

// Three refusals in a row use the same handle: an unknown symbol, a locked handle and a planned
// fault. Each must leave the handle intact for the next, and the test frees it at the end.
TEST_F(MediaTest, RefusedRequestLeavesTheHandleWithTheModule) {
  const HostHandle handle = HandleOf(FixtureBytes("rgb.png"));
  // Starts as nonzero, so the zeros below prove that the refused call cleared the value.
  HostValue value{7, 7};
  EXPECT_EQ(FromFile(handle, hostsim::kPngFormatId, 32, &value, host.symbols().Intern("bitmap")),
            hostsim::kHostErrUnknownName);
  EXPECT_EQ(value.kind, 0u);
  EXPECT_EQ(value.data, 0u);

  void* address = nullptr;
  ASSERT_EQ(handles->Lock(handle, &address), 0);
  // The only thing wrong here is the lock still held from the line above. It is released right
  // after, so that the next refusal can come from the fault alone.
  EXPECT_EQ(FromFile(handle, hostsim::kPngFormatId, 32, &value), hostsim::kHostErrHandleLocked);
  ASSERT_EQ(handles->Unlock(handle), 0);

  hostsim::Faults::Clear();  // occurrences count from here
  hostsim::Faults::FailOperation("MediaUtilities.MediaFromFileData", Code(0x80049999u));
  EXPECT_EQ(FromFile(handle, hostsim::kPngFormatId, 32, &value), Code(0x80049999u));

  // The opposite of the success case: the bytes can still be reached, no value was made, and Free
  // accepts the handle because it still belongs to the module's side.
  EXPECT_TRUE(handles->Bytes(handle).has_value());
  EXPECT_EQ(host.values().Outstanding(), 0);
  EXPECT_EQ(handles->Free(handle), 0);
}

TEST_F(MediaTest, MemberValuesRoundTripAndOtherValuesNameNoMember) {
  const MemberRef ref{2, 7};
  HostValue value{};
  ASSERT_EQ(media->ops->ValueFromMemberRef(media, &ref, &value), 0);
  // Minus one in both fields is neither the expected member nor the zero answer, so each check
  // below shows a field that was really written.
  MemberRef back{-1, -1};
  ASSERT_EQ(media->ops->MemberRefFromValue(media, &value, &back), 0);
  EXPECT_EQ(back.castLib, 2);
  EXPECT_EQ(back.member, 7);
  EXPECT_TRUE(host.values().Drop(value));

  // The integer 7 equals the member number used above, yet it must not be taken for member 7. A
  // value of another kind is no error: the call succeeds and gives 0, 0.
  HostValue number = host.values().Make(int32_t{7});
  back = MemberRef{-1, -1};
  EXPECT_EQ(media->ops->MemberRefFromValue(media, &number, &back), 0);
  EXPECT_EQ(back.castLib, 0);
  EXPECT_EQ(back.member, 0);
  EXPECT_TRUE(host.values().Drop(number));
  // A value already dropped is the caller's mistake.
  back = MemberRef{-1, -1};
  // The bad value is reported by the code, and the member is cleared all the same, so a caller
  // that ignores the code does not go on with the old -1.
  EXPECT_EQ(media->ops->MemberRefFromValue(media, &number, &back), hostsim::kHostErrBadValue);
  EXPECT_EQ(back.member, 0);
  EXPECT_EQ(host.values().Outstanding(), 0);
}

}  // namespace
