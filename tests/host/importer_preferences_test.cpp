// The importer's options as the host sees them: read from the preference store into the
// instance and the module's defaults at once, carried to the next instance by shutdown, and back
// to the initial options after a fresh load.
#include "hostsim/core/host_codes.h"
#include "support/module_fixture.h"

namespace {

using lmtest::InterfaceRef;
using lmtest::kInitialOptions;
using lmtest::ModuleFixture;
using lmtest::OptionBytes;
using lmtest::OptionsOf;

// "Import to Score" off, registration "Default", colour "24-Bit", no rollover behaviours.
constexpr OptionBytes kStored = {0, 1, 0, 0, 0, 1, 0, 0};

class PreferencesTest : public ModuleFixture {
 protected:
  ResultCode SetStore(hostsim::ModuleInstance& instance, PreferenceStore* store) {
    InterfaceRef<PreferencesInterface> prefs;
    EXPECT_EQ(instance.GetInterface(kPreferencesInterfaceId, prefs.Out()), kOk);
    if (!prefs) return hostsim::kHostErrBadArgument;
    return prefs->ops->SetPreferenceStore(prefs.get(), store);
  }
  // The format the instance's pixel receiver takes from the offer {RGBA, RGB}: RGBA only while
  // its options ask for "32-Bit with Alpha". What the module itself shows of its options.
  int32_t ChosenFormat(hostsim::ModuleInstance& instance) {
    InterfaceRef<PixelReceiverInterface> pixels;
    EXPECT_EQ(instance.GetInterface(kPixelReceiverInterfaceId, pixels.Out()), kOk);
    if (!pixels) return -1;
    int32_t offer[2] = {PixelFormatRGBA, PixelFormatRGB};
    int32_t out = -1;
    EXPECT_EQ(pixels->ops->ChoosePixelFormat(pixels.get(), 2, offer, 0, 0, 0, 0, &out), kOk);
    return offer[0];
  }
  PreferenceStore* Store() { return standard().preferences()->Borrow<PreferenceStore>(); }
  void PutOptions(const OptionBytes& options, int32_t type = kValueTypeBytes) {
    ASSERT_EQ(standard().preferences()->Put("myData", type, {options.begin(), options.end()}),
              kOk);
  }
};

TEST_F(PreferencesTest, StoredOptionsReachTheInstanceAndTheDefaultsAtOnce) {
  PutOptions(kStored);
  auto first = StartImporter();
  ASSERT_TRUE(first);
  EXPECT_EQ(OptionsOf(*first), kInitialOptions);
  EXPECT_EQ(ChosenFormat(*first), PixelFormatRGBA);
  EXPECT_EQ(SetStore(*first, Store()), kOk);
  EXPECT_EQ(OptionsOf(*first), kStored);
  EXPECT_EQ(ChosenFormat(*first), PixelFormatRGB);
  // Before any shutdown, a new instance already starts from the stored options.
  auto second = StartImporter();
  ASSERT_TRUE(second);
  EXPECT_EQ(OptionsOf(*second), kStored);
  EXPECT_EQ(ChosenFormat(*second), PixelFormatRGB);
  // The store is held by the instance it was handed to, until its shutdown.
  EXPECT_EQ(standard().preferences()->references(), 1);
  first->Stop();
  EXPECT_EQ(standard().preferences()->references(), 0);
}

TEST_F(PreferencesTest, WithoutAUsableRecordTheOptionsStayAndTheStoreIsStillHeld) {
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
    int32_t type;
  } kCases[] = {
      {"no record", {}, -1},
      {"record of another size", {0, 1, 0, 0}, kValueTypeBytes},
      {"record of another type", {kStored.begin(), kStored.end()}, kValueTypeText},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    auto store = hostsim::MakeObject<hostsim::PreferenceStoreObject>();
    if (c.type >= 0) {
      ASSERT_EQ(store->Put("myData", c.type, c.bytes), kOk);
    }
    auto importer = StartImporter();
    ASSERT_TRUE(importer);
    EXPECT_EQ(SetStore(*importer, store->Borrow<PreferenceStore>()), kOk);
    EXPECT_EQ(OptionsOf(*importer), kInitialOptions);
    EXPECT_EQ(store->references(), 1);
    importer->Stop();
    EXPECT_EQ(store->references(), 0);
  }
}

TEST_F(PreferencesTest, NoStoreAnswersZeroAndChangesNothing) {
  PutOptions(kStored);
  auto importer = StartImporter();
  ASSERT_TRUE(importer);
  EXPECT_EQ(SetStore(*importer, nullptr), kOk);
  EXPECT_EQ(OptionsOf(*importer), kInitialOptions);
  EXPECT_THAT(hostsim::Faults::Trace(),
              ::testing::Not(::testing::Contains("PreferenceStore.GetPreference")));
}

TEST_F(PreferencesTest, AFailedReadLeavesTheOptions) {
  PutOptions(kStored);
  hostsim::Faults::FailOperation("PreferenceStore.GetPreference", Code(0x8004E123u));
  auto importer = StartImporter();
  ASSERT_TRUE(importer);
  EXPECT_EQ(SetStore(*importer, Store()), kOk);
  EXPECT_EQ(OptionsOf(*importer), kInitialOptions);
}

TEST_F(PreferencesTest, ShutdownHandsTheOptionsToTheNextInstanceOfTheLoad) {
  PutOptions(kStored);
  {
    auto withStore = StartImporter();
    ASSERT_TRUE(withStore);
    EXPECT_EQ(SetStore(*withStore, Store()), kOk);
  }
  // Without a store, the next instance starts where the last one stopped.
  auto next = StartImporter();
  ASSERT_TRUE(next);
  EXPECT_EQ(OptionsOf(*next), kStored);
  EXPECT_EQ(ChosenFormat(*next), PixelFormatRGB);
}

TEST_F(PreferencesTest, TheInstanceThatStopsLastLeavesItsOptions) {
  PutOptions(kStored);
  auto older = StartImporter();  // starts from the initial options
  auto newer = StartImporter();
  ASSERT_TRUE(older && newer);
  EXPECT_EQ(SetStore(*newer, Store()), kOk);
  newer->Stop();
  older->Stop();  // its options, the initial ones, become the defaults again
  auto next = StartImporter();
  ASSERT_TRUE(next);
  EXPECT_EQ(OptionsOf(*next), kInitialOptions);
}

TEST_F(PreferencesTest, AFreshLoadStartsFromTheInitialOptions) {
  PutOptions(kStored);
  {
    auto importer = StartImporter();
    ASSERT_TRUE(importer);
    EXPECT_EQ(SetStore(*importer, Store()), kOk);
  }
  Reload();
  auto importer = StartImporter();
  ASSERT_TRUE(importer);
  EXPECT_EQ(OptionsOf(*importer), kInitialOptions);
}

}  // namespace
