// What the registration class writes into the host's registry: the announcement of the
// importer's preferences interface and the six values of its asset entry, and what happens when
// the store refuses an entry or a value.
#include "hostsim/core/host_codes.h"
#include "support/module_fixture.h"

namespace {

using lmtest::InterfaceRef;
using lmtest::ModuleFixture;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// One value as the store should hold it. The declared size is kept apart from the bytes because
// the two can differ: text entries and "actorType" expect size 0 although their bytes are not
// empty.
struct ExpectedValue {
  std::string key;
  int32_t type;
  int32_t size;
  std::vector<uint8_t> bytes;
};

// Text is stored with its terminating zero, so "lumo" gives five bytes, not four.
std::vector<uint8_t> TextBytes(const std::string& text) {
  std::vector<uint8_t> bytes(text.begin(), text.end());
  bytes.push_back(0);
  return bytes;
}

// The order is part of the expectation: ExpectValues compares by position, and a smaller count
// checks just the leading values.
const std::vector<ExpectedValue>& SixValues() {
  static const std::vector<ExpectedValue> values = {
      {"symbolString", 9, 0, TextBytes("lumo")},
      {"displayNameString", 9, 0, TextBytes("Images from Lumora HTML...")},
      {"displayCategoryString", 9, 0, TextBytes("Lumora")},
      {"actorType", 3, 0, {1, 0, 0, 0}},
      {"assetCaps", 8, 4, {0, 0, 0, 0}},
      {"safeForGlintcast", 6, 1, {0}},
  };
  return values;
}

constexpr uint32_t kModuleToken = 0x00C0FFEE;

class RegistrationTest : public ModuleFixture {
 protected:
  // Gives back the code of WriteRegistryEntries. If the instance or its interface can't be had,
  // kHostErrBadArgument is returned, so the caller's comparison fails instead of a null pointer
  // being used.
  ResultCode Register() {
    auto instance = Make(kRegistrationClassId);
    if (!instance) return hostsim::kHostErrBadArgument;
    InterfaceRef<RegisterInterface> reg;
    EXPECT_EQ(instance->GetInterface(kRegisterInterfaceId, reg.Out()), kOk);
    if (!reg) return hostsim::kHostErrBadArgument;
    return reg->ops->WriteRegistryEntries(reg.get(), registry().Borrow<RegistryStore>(),
                                          kModuleToken);
  }
  hostsim::RegistryStoreObject& registry() { return standard().registry(); }

  // The values of an entry, compared field by field for a readable failure.
  void ExpectValues(const hostsim::RegistryEntryObject& entry, size_t count) {
    // Guards the indexing below; on a mismatch it leaves this helper, not the calling test. The
    // count may be at most six, the length of SixValues().
    ASSERT_EQ(entry.values().size(), count);
    for (size_t i = 0; i < count; ++i) {
      const ExpectedValue& want = SixValues()[i];
      const hostsim::RegistryValue& got = entry.values()[i];
      SCOPED_TRACE(want.key);
      EXPECT_EQ(got.key, want.key);
      EXPECT_EQ(got.type, want.type);
      EXPECT_EQ(got.size, want.size);
      EXPECT_EQ(got.bytes, want.bytes);
    }
  }
};

TEST_F(RegistrationTest, WritesTheAnnouncementThenTheSixValuesInOrder) {
  EXPECT_EQ(Register(), kOk);
  // Must stop the test on a mismatch, since both entries are indexed next.
  ASSERT_EQ(registry().entries().size(), 2u);
  const auto& announcement = *registry().entries()[0];
  EXPECT_TRUE(GuidEqual(announcement.classId(), kImporterClassId));
  EXPECT_TRUE(GuidEqual(announcement.iid(), kPreferencesInterfaceId));
  EXPECT_THAT(announcement.values(), IsEmpty());
  const auto& asset = *registry().entries()[1];
  EXPECT_TRUE(GuidEqual(asset.classId(), kImporterClassId));
  EXPECT_TRUE(GuidEqual(asset.iid(), kAssetInterfaceId));
  ExpectValues(asset, 6);
  // The module's token goes unchanged with both entries; the entries are never released.
  EXPECT_EQ(announcement.moduleToken(), kModuleToken);
  EXPECT_EQ(asset.moduleToken(), kModuleToken);
  EXPECT_EQ(hostsim::Ledger::Snapshot().overReleases, 0);
}

TEST_F(RegistrationTest, ARefusedAnnouncementChangesNothingElse) {
  // Entries are counted from 1 in the order they are asked for: 1 is the announcement, 2 the asset
  // entry.
  registry().RefuseEntry(1, hostsim::kHostErrRefused);
  // The refusal code isn't passed on here, unlike that of the asset entry in the next test.
  EXPECT_EQ(Register(), kOk);
  ASSERT_EQ(registry().entries().size(), 1u);
  ASSERT_NE(registry().Find(kImporterClassId, kAssetInterfaceId), nullptr);
  ExpectValues(*registry().Find(kImporterClassId, kAssetInterfaceId), 6);
}

TEST_F(RegistrationTest, ARefusedAssetEntryIsTheAnswer) {
  registry().RefuseEntry(2, hostsim::kHostErrRefused);
  EXPECT_EQ(Register(), hostsim::kHostErrRefused);
  EXPECT_EQ(registry().Find(kImporterClassId, kAssetInterfaceId), nullptr);
  EXPECT_THAT(hostsim::Faults::Trace(),
              ::testing::Not(::testing::Contains("RegistryEntry.PutEntryValue")));
}

TEST_F(RegistrationTest, ARefusedValueEndsTheWritingWithItsCode) {
  const ResultCode refusal = Code(0x8004E0A1u);
  // "actorType" is the fourth value, at index 3, so three values are accepted before the refusal.
  registry().RefuseKey("actorType", refusal);
  EXPECT_EQ(Register(), refusal);
  const auto* asset = registry().Find(kImporterClassId, kAssetInterfaceId);
  ASSERT_NE(asset, nullptr);
  // The entry and the values already written stay in place; nothing is rolled back.
  ExpectValues(*asset, 3);
  // Nothing was tried after the refusal.
  size_t puts = 0;
  for (const std::string& call : hostsim::Faults::Trace()) {
    if (call == "RegistryEntry.PutEntryValue") ++puts;
  }
  // Three accepted calls plus the refused one, which the trace records too.
  EXPECT_EQ(puts, 4u);
}

}  // namespace
