// Importer start-up and shutdown as the host sees them: which services and readers an instance
// holds afterwards, how a later reader of a format replaces an earlier one, and that a failure at
// any host call leaves nothing held.
#include <algorithm>
#include <map>

#include "hostsim/core/host_codes.h"
#include "hostsim/imaging/formats.h"
#include "support/module_fixture.h"

namespace {

using lmtest::ModuleFixture;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

// A plain host object of the imaging class standing in for one the stand-in makes, so a test can
// give the module a host that answers in ways the stand-in does not. It counts its references.
template <class Abi, class Ops>
struct PlainObject {
  const Ops* ops;
  int32_t references = 1;

  static PlainObject* Of(Abi* self) { return reinterpret_cast<PlainObject*>(self); }
  static ResultCode HOSTCALL Lookup(Abi*, const Guid*, void** out) {
    *out = nullptr;
    return ErrNoSuchInterface;
  }
  static uint32_t HOSTCALL AddRef(Abi* self) { return ++Of(self)->references; }
  static uint32_t HOSTCALL Release(Abi* self) { return --Of(self)->references; }
  Abi* Handout() {
    ++references;
    return reinterpret_cast<Abi*>(this);
  }
};

// A catalogue that answers 0 to EnumerateReaders but gives no enumerator.
using NoEnumeratorCatalog = PlainObject<ReaderCatalog, ReaderCatalogOps>;
ResultCode HOSTCALL EnumerateNothing(ReaderCatalog*, int32_t, int32_t, const Guid*,
                                     ReaderEnumerator** out) {
  *out = nullptr;
  return kOk;
}
constexpr ReaderCatalogOps kNoEnumeratorOps = {
    &NoEnumeratorCatalog::Lookup, &NoEnumeratorCatalog::AddRef, &NoEnumeratorCatalog::Release,
    nullptr, &EnumerateNothing};

// A registry that gives the PNG id for every format name.
using OneIdRegistry = PlainObject<FormatRegistry, FormatRegistryOps>;
ResultCode HOSTCALL PngIdForEveryName(FormatRegistry*, const char*, uint16_t* out) {
  *out = hostsim::kPngFormatId;
  return kOk;
}
constexpr FormatRegistryOps kOneIdOps = {&OneIdRegistry::Lookup, &OneIdRegistry::AddRef,
                                         &OneIdRegistry::Release, &PngIdForEveryName,
                                         nullptr, nullptr, nullptr, nullptr};

class StartupTest : public ModuleFixture {
 protected:
  hostsim::StandardHostOptions HostOptions() override {
    hostsim::StandardHostOptions options;
    options.readers = readers;
    return options;
  }
  // References held on each installed reader, in catalogue order.
  std::vector<int32_t> ReaderReferences() {
    std::vector<int32_t> held;
    for (const auto& reader : standard().readers()) held.push_back(reader->references());
    return held;
  }

  std::vector<std::string> readers = {"png", "gif", "jpeg"};
};

TEST_F(StartupTest, WithAllReadersHoldsTheServicesAndOneReaderPerFormat) {
  hostsim::Faults::Clear();
  auto importer = StartImporter();
  ASSERT_TRUE(importer);
  EXPECT_THAT(ReaderReferences(), ElementsAre(1, 1, 1));
  EXPECT_THAT(hostsim::Ledger::Holders(),
              UnorderedElementsAre("ValueUtilities: 1", "MediaUtilities: 1", "HandleAllocator: 1",
                                   "ImageReader: 1", "ImageReader: 1", "ImageReader: 1",
                                   "DataSourceFactory: 1", "FormatRegistry: 1"));
  // The host calls of start-up, in order; the catalogue and enumerator are gone afterwards.
  EXPECT_THAT(hostsim::Faults::Trace(),
              ElementsAre("HostCallback.GetService", "HostCallback.GetService",
                          "HostCallback.GetService", "HostCallback.CreateObject",
                          "HostCallback.CreateObject", "HostCallback.CreateObject",
                          "ReaderCatalog.EnumerateReaders", "ReaderEnumerator.ResetEnumeration",
                          "FormatRegistry.FormatIdFromName", "FormatRegistry.FormatIdFromName",
                          "FormatRegistry.FormatIdFromName", "ReaderEnumerator.NextReader",
                          "ImageReader.GetReaderFormat", "ReaderEnumerator.NextReader",
                          "ImageReader.GetReaderFormat", "ReaderEnumerator.NextReader",
                          "ImageReader.GetReaderFormat", "ReaderEnumerator.NextReader"));
  importer->Stop();
  EXPECT_THAT(hostsim::Ledger::Holders(), IsEmpty());
}

class StartupWithoutPngTest : public StartupTest {
 protected:
  void SetUp() override {
    readers = {"gif", "jpeg"};
    StartupTest::SetUp();
  }
};

TEST_F(StartupWithoutPngTest, SucceedsAndHoldsTheOtherReaders) {
  auto importer = StartImporter();
  ASSERT_TRUE(importer);
  EXPECT_THAT(ReaderReferences(), ElementsAre(1, 1));
  EXPECT_EQ(References(), 7);  // five services and objects, two readers
  importer->Stop();
  EXPECT_EQ(References(), 0);
}

class StartupWithTwoPngReadersTest : public StartupTest {
 protected:
  void SetUp() override {
    readers = {"png", "gif", "png", "jpeg"};
    StartupTest::SetUp();
  }
};

TEST_F(StartupWithTwoPngReadersTest, TheLaterReaderOfAFormatReplacesTheEarlier) {
  // A reader of a format the importer does not know is passed over.
  standard().InstallReader(hostsim::MakeObject<hostsim::ImageReaderObject>("bmp", 0x0B01, nullptr));
  auto importer = StartImporter();
  ASSERT_TRUE(importer);
  EXPECT_THAT(ReaderReferences(), ElementsAre(0, 1, 1, 1, 0));
  importer->Stop();
  EXPECT_THAT(ReaderReferences(), ElementsAre(0, 0, 0, 0, 0));
}

TEST_F(StartupTest, FailingAtEachHostCallInTurnLeavesNothingHeld) {
  hostsim::Faults::Clear();
  {
    auto probe = StartImporter();
    ASSERT_TRUE(probe);
  }
  const std::vector<std::string> calls = hostsim::Faults::Trace();
  ASSERT_EQ(calls.size(), 18u);

  std::map<std::string, int> failedAt;
  for (size_t n = 1; n <= calls.size(); ++n) {
    SCOPED_TRACE("failing call " + std::to_string(n) + ", " + calls[n - 1]);
    hostsim::Faults::Clear();
    const ResultCode injected = Code(0x8004E000u + static_cast<uint32_t>(n));
    hostsim::Faults::FailCall(static_cast<int64_t>(n), injected);
    auto importer = Make(kImporterClassId);
    ASSERT_TRUE(importer);
    ASSERT_THAT(hostsim::Faults::Injected(), ElementsAre(calls[n - 1]));
    ++failedAt[calls[n - 1]];
    if (calls[n - 1] == "ReaderEnumerator.NextReader") {
      // Any answer but 0 ends the list of readers: start-up succeeds with those found so far.
      EXPECT_EQ(importer->startUpCode(), kOk);
    } else {
      EXPECT_EQ(importer->startUpCode(), injected);
      EXPECT_THAT(hostsim::Ledger::Holders(), IsEmpty());
    }
    importer->Stop();
    EXPECT_THAT(hostsim::Ledger::Holders(), IsEmpty());
  }
  EXPECT_EQ(failedAt["ImageReader.GetReaderFormat"], 3);
  EXPECT_EQ(failedAt["ReaderEnumerator.NextReader"], 4);
}

TEST_F(StartupTest, ReaderFormatFailureOnALaterReaderReleasesTheEarlierOnes) {
  const ResultCode injected = Code(0x8004E777u);
  hostsim::Faults::FailOperation("ImageReader.GetReaderFormat", injected, 3);
  auto importer = Make(kImporterClassId);
  ASSERT_TRUE(importer);
  EXPECT_EQ(importer->startUpCode(), injected);
  EXPECT_THAT(ReaderReferences(), ElementsAre(0, 0, 0));
  EXPECT_THAT(hostsim::Ledger::Holders(), IsEmpty());
}

TEST_F(StartupTest, AMissingServiceEndsStartUpWithTheHostsCode) {
  standard().host().RemoveService(kHandleAllocatorId);
  auto importer = Make(kImporterClassId);
  ASSERT_TRUE(importer);
  EXPECT_EQ(importer->startUpCode(), ErrNoSuchInterface);
  EXPECT_THAT(hostsim::Ledger::Holders(), IsEmpty());
}

// Each host call of start-up that gives an object, answering 0 with none: start-up fails instead
// of using the missing object, and gives back what it took.
TEST_F(StartupTest, AHostThatAnswersZeroButGivesNoObjectFailsStartUp) {
  const auto noObject = [](void** out) {
    *out = nullptr;
    return kOk;
  };
  static const struct {
    const char* what;
    bool service;
    Guid id;
  } kCases[] = {
      {"ValueUtilities", true, kValueUtilitiesId},
      {"HandleAllocator", true, kHandleAllocatorId},
      {"FormatRegistry", false, kFormatRegistryId},
      {"ReaderCatalog", false, kReaderCatalogId},
      {"DataSourceFactory", false, kDataSourceFactoryId},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    hostsim::StandardHost host;
    if (c.service) {
      host.host().AddService(c.id, noObject);
    } else {
      host.host().AddClass(kImagingServicesClassId, c.id, noObject);
    }
    ASSERT_EQ(host.loader().Load(LM_MODULE_PATH), kOk) << host.loader().error();
    auto importer = host.loader().CreateInstance(kImporterClassId);
    ASSERT_TRUE(importer);
    EXPECT_EQ(importer->startUpCode(), ErrImportFailed);
    EXPECT_THAT(hostsim::Ledger::Holders(), IsEmpty());
    importer.reset();
    EXPECT_EQ(host.loader().Unload(), kOk);
  }
}

TEST_F(StartupTest, ACatalogThatGivesNoEnumeratorFailsStartUp) {
  NoEnumeratorCatalog catalog{&kNoEnumeratorOps};
  standard().host().AddClass(kImagingServicesClassId, kReaderCatalogId, [&catalog](void** out) {
    *out = catalog.Handout();
    return kOk;
  });
  auto importer = Make(kImporterClassId);
  ASSERT_TRUE(importer);
  EXPECT_EQ(importer->startUpCode(), ErrImportFailed);
  EXPECT_EQ(catalog.references, 1) << "the catalogue is given back";
  EXPECT_THAT(hostsim::Ledger::Holders(), IsEmpty());
}

// A host whose registry gives one id to all three format names: the reader of that format is held
// in every field, one reference each; the readers of the other ids match none.
TEST_F(StartupTest, AReaderIsHeldInEveryFieldWhoseFormatIdMatches) {
  OneIdRegistry registry{&kOneIdOps};
  standard().host().AddClass(kImagingServicesClassId, kFormatRegistryId, [&registry](void** out) {
    *out = registry.Handout();
    return kOk;
  });
  auto importer = StartImporter();
  ASSERT_TRUE(importer);
  EXPECT_THAT(ReaderReferences(), ElementsAre(3, 0, 0));
  importer->Stop();
  EXPECT_THAT(ReaderReferences(), ElementsAre(0, 0, 0));
  EXPECT_EQ(registry.references, 1);
}

TEST_F(StartupTest, InstancesShareNothingButTheHostsObjects) {
  auto first = StartImporter();
  auto second = StartImporter();
  ASSERT_TRUE(first && second);
  EXPECT_THAT(ReaderReferences(), ElementsAre(2, 2, 2));
  first->Stop();
  EXPECT_THAT(ReaderReferences(), ElementsAre(1, 1, 1));
  second->Stop();
  EXPECT_EQ(References(), 0);
}

}  // namespace
