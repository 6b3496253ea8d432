// The module frame as the application meets it: the class table, the class forms, the interface
// objects and their references on the instance, out of memory, the fixed answers of the four
// operation tables, and when the module lets itself be unloaded.
#include <new>

#include "hostsim/core/host_codes.h"
#include "hostsim/core/operation_table.h"
#include "support/module_fixture.h"

namespace {

using lmtest::InterfaceRef;
using lmtest::ModuleFixture;

// A GUID's Windows in-memory bytes, from its registry text "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX":
// the first three groups little-endian, the last two as they are written.
std::vector<uint8_t> GuidBytes(const std::string& text) {
  // Without the dashes 32 hex digits remain, and byte i of the text is the pair at digits 2i and
  // 2i + 1.
  std::string hex;
  for (char c : text) {
    if (c != '-') hex += c;
  }
  auto byteAt = [&](size_t i) {
    return static_cast<uint8_t>(std::stoi(hex.substr(2 * i, 2), nullptr, 16));
  };
  // Each of the first three groups is reversed within itself. For "AC3E7803-0002-8FE5" the text
  // bytes are AC 3E 78 03, 00 02, 8F E5, and they come out as 03 78 3E AC, 02 00, E5 8F.
  std::vector<uint8_t> bytes = {byteAt(3), byteAt(2), byteAt(1), byteAt(0),
                                byteAt(5), byteAt(4), byteAt(7), byteAt(6)};
  // The last two groups, bytes 8 to 15, keep the order of the text.
  for (size_t i = 8; i < 16; ++i) bytes.push_back(byteAt(i));
  return bytes;
}

// A 32-bit value as four bytes, lowest first: 0x01000043 gives 43 00 00 01. The shifts make the
// result independent of the byte order of the machine running the test.
std::vector<uint8_t> Word(uint32_t value) {
  return {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
          static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
}

// The ids are spelled out as text here, so the byte comparison below does not lean on the Guid
// constants that the other tests share with the module.
const char* const kRegistration = "6ABCBF02-D4B5-11D3-8D34-005004D309A1";
const char* const kImporter = "6ABCBF01-D4B5-11D3-8D34-005004D309A1";
const char* const kFactory = "00000001-0000-0000-C000-000000000046";
const char* const kRegister = "AC3E7803-0002-8FE5-0000-080007160DC3";
const char* const kPixels = "BCC00E6A-B303-11CF-9432-080007160DC3";
const char* const kAsset = "AC401E5C-0001-A855-0000-0800072C6326";
const char* const kPrefs = "AC416431-000D-7D16-0000-080007160DC3";

// Checks the helper against bytes written out by hand, so that a failing class table test can be
// told from wrong expectations.
TEST(GuidBytesTest, FollowsTheWindowsLayout) {
  EXPECT_EQ(GuidBytes(kRegister),
            (std::vector<uint8_t>{0x03, 0x78, 0x3E, 0xAC, 0x02, 0x00, 0xE5, 0x8F, 0x00, 0x00, 0x08,
                                  0x00, 0x07, 0x16, 0x0D, 0xC3}));
}

using FrameTest = ModuleFixture;

// The seven records are the six listed here and a terminator. Each takes 40 bytes: a 16-byte class
// id, a 4-byte version, a 16-byte interface id and another 4-byte version.
TEST_F(FrameTest, ClassInfoGivesSevenRecordsByteForByte) {
  const struct {
    const char* classId;
    uint32_t classVersion;
    const char* iid;
    uint32_t interfaceVersion;
  } kExpected[] = {
      {kRegistration, 0x01000043, kFactory, 1}, {kRegistration, 0x01000043, kRegister, 0x01000043},
      {kImporter, 0x01000043, kFactory, 1},     {kImporter, 0x01000043, kPixels, 0x01000043},
      {kImporter, 0x01000043, kAsset, 0x01000043}, {kImporter, 0x01000043, kPrefs, 0x01000043},
  };

  ClassInfoRecord* table = nullptr;
  auto& allocator = loader().allocator();
  // The allocator may already hold blocks for the loaded module, so the test counts from here
  // instead of from zero.
  const int64_t blocksBefore = allocator.liveBlocks();
  ASSERT_EQ(exports().getClassInfo(allocator.abi(), &table), kOk);
  ASSERT_NE(table, nullptr);
  // The whole table is one block, which is why a single Free by the caller can dispose of it.
  EXPECT_EQ(allocator.liveBlocks(), blocksBefore + 1);
  // Seven records of 40 bytes make 280, so the terminator lies inside the block and a reader
  // stopping at it never runs past the end.
  EXPECT_EQ(allocator.BlockSize(table), 280u);

  const auto* bytes = reinterpret_cast<const uint8_t*>(table);
  for (size_t i = 0; i < std::size(kExpected); ++i) {
    std::vector<uint8_t> want = GuidBytes(kExpected[i].classId);
    for (uint8_t b : Word(kExpected[i].classVersion)) want.push_back(b);
    for (uint8_t b : GuidBytes(kExpected[i].iid)) want.push_back(b);
    for (uint8_t b : Word(kExpected[i].interfaceVersion)) want.push_back(b);
    // Record i occupies bytes 40 * i to 40 * i + 39; the second one, for example, is bytes 40 to
    // 79. Comparing raw bytes also catches padding or a changed field order, which a comparison by
    // field would miss.
    EXPECT_EQ(std::vector<uint8_t>(bytes + 40 * i, bytes + 40 * i + 40), want) << "record " << i + 1;
  }
  // The terminating record: both ids all zero; its version words mean nothing.
  const uint8_t* last = bytes + 6 * 40;
  // The terminator starts at byte 240. Its class id is the first 16 bytes and its interface id
  // starts 20 bytes in, after the class version, so neither check touches a version word.
  EXPECT_EQ(std::vector<uint8_t>(last, last + 16), std::vector<uint8_t>(16, 0));
  EXPECT_EQ(std::vector<uint8_t>(last + 20, last + 36), std::vector<uint8_t>(16, 0));

  // The block is the host's: the module never frees it.
  EXPECT_EQ(allocator.liveBlocks(), blocksBefore + 1);
  EXPECT_EQ(allocator.Free(table), kOk);

  // What the loader read at load matches: six records, the terminator not among them.
  EXPECT_EQ(loader().classTable().size(), 6u);
}

TEST_F(FrameTest, ClassInfoWithoutMemoryAnswersOutOfMemoryAndGivesNothing) {
  auto& allocator = loader().allocator();
  allocator.FailAlways(true);
  const int64_t callsBefore = allocator.allocCalls();
  // A made-up address that is only compared, never read. Starting from something other than null
  // shows that the failing call wrote null itself.
  auto* table = reinterpret_cast<ClassInfoRecord*>(uintptr_t{0x1234});
  EXPECT_EQ(exports().getClassInfo(allocator.abi(), &table), ErrOutOfMemory);
  EXPECT_EQ(table, nullptr);
  EXPECT_EQ(allocator.allocCalls(), callsBefore + 1) << "a single attempt";
}

// The form gives the size of an instance and its start and stop callbacks. The registration class
// needs no more than the common header, while the importer has state of its own and must report
// exactly 380 bytes.
TEST_F(FrameTest, ClassFormReportsSizeAndCallbacksPerClass) {
  uint32_t size = 0;
  StartUpCallback importerStart = nullptr;
  ShutdownCallback importerStop = nullptr;
  ASSERT_EQ(exports().getClassForm(&kImporterClassId, &size, &importerStart, &importerStop), kOk);
  EXPECT_EQ(size, 380u);
  EXPECT_NE(importerStart, nullptr);
  EXPECT_NE(importerStop, nullptr);

  StartUpCallback registrationStart = nullptr;
  ShutdownCallback registrationStop = nullptr;
  ASSERT_EQ(exports().getClassForm(&kRegistrationClassId, &size, &registrationStart,
                                   &registrationStop),
            kOk);
  EXPECT_EQ(size, sizeof(HostInstanceHeader));
  EXPECT_NE(registrationStart, nullptr);
  EXPECT_NE(registrationStop, nullptr);
  // The classes must not share callbacks, or one class would be started or stopped by the code of
  // the other.
  EXPECT_NE(registrationStart, importerStart);
  EXPECT_NE(registrationStop, importerStop);

  // No class id: the first class of the table answers, the registration class.
  uint32_t anySize = 0;
  StartUpCallback anyStart = nullptr;
  ShutdownCallback anyStop = nullptr;
  ASSERT_EQ(exports().getClassForm(nullptr, &anySize, &anyStart, &anyStop), kOk);
  EXPECT_EQ(anySize, sizeof(HostInstanceHeader));
  // Equal callbacks identify the class that answered, as the size alone could also fit another
  // class without state.
  EXPECT_EQ(anyStart, registrationStart);
  EXPECT_EQ(anyStop, registrationStop);

  // An unknown class: ErrNoSuchClass, and the out locations keep what they held.
  const Guid unknown = {0x12345678, 0x1, 0x2, {1, 2, 3, 4, 5, 6, 7, 8}};
  uint32_t keptSize = 77;
  // Invented callback addresses, only compared and never called.
  auto keptStart = reinterpret_cast<StartUpCallback>(uintptr_t{0x10});
  auto keptStop = reinterpret_cast<ShutdownCallback>(uintptr_t{0x20});
  EXPECT_EQ(exports().getClassForm(&unknown, &keptSize, &keptStart, &keptStop), ErrNoSuchClass);
  EXPECT_EQ(keptSize, 77u);
  EXPECT_EQ(keptStart, reinterpret_cast<StartUpCallback>(uintptr_t{0x10}));
  EXPECT_EQ(keptStop, reinterpret_cast<ShutdownCallback>(uintptr_t{0x20}));
}

TEST_F(FrameTest, RegistrationInstanceStartsAndStopsWithoutTouchingTheHost) {
  // Making the fixture may already have recorded host operations. Clearing here limits the trace
  // to this instance's own life.
  hostsim::Faults::Clear();
  auto instance = Make(kRegistrationClassId);
  ASSERT_NE(instance, nullptr);
  EXPECT_EQ(instance->startUpCode(), kOk);
  instance->Stop();
  // An empty trace means that neither start nor stop called a recorded host operation; the zero
  // below means that no reference was kept either.
  EXPECT_THAT(hostsim::Faults::Trace(), ::testing::IsEmpty());
  EXPECT_EQ(References(), 0);
}

TEST_F(FrameTest, GetInterfaceAnswersOnlyTheClassesOwnInterfaces) {
  const Guid unknownClass = {0x0BADC0DE, 0x1, 0x2, {1, 2, 3, 4, 5, 6, 7, 8}};
  const Guid unknownInterface = {0x0BADF00D, 0x3, 0x4, {8, 7, 6, 5, 4, 3, 2, 1}};
  // With a class id, only that class's interfaces are found; without one, any class may answer.
  // The class factory is refused even though the class table lists it for the importer, so a
  // listed interface is not always one that can be had here.
  const struct {
    const char* name;
    const Guid* classId;
    const Guid* iid;
    ResultCode want;
  } kCases[] = {
      {"registration/register", &kRegistrationClassId, &kRegisterInterfaceId, kOk},
      {"importer/pixels", &kImporterClassId, &kPixelReceiverInterfaceId, kOk},
      {"importer/asset", &kImporterClassId, &kAssetInterfaceId, kOk},
      {"importer/preferences", &kImporterClassId, &kPreferencesInterfaceId, kOk},
      {"no class id finds the asset interface", nullptr, &kAssetInterfaceId, kOk},
      {"registration/asset", &kRegistrationClassId, &kAssetInterfaceId, ErrNoSuchInterface},
      {"registration/preferences", &kRegistrationClassId, &kPreferencesInterfaceId,
       ErrNoSuchInterface},
      {"importer/register", &kImporterClassId, &kRegisterInterfaceId, ErrNoSuchInterface},
      {"importer/unknown interface", &kImporterClassId, &unknownInterface, ErrNoSuchInterface},
      {"importer/class factory", &kImporterClassId, &kClassFactoryId, ErrNoSuchInterface},
      {"unknown class", &unknownClass, &kAssetInterfaceId, ErrNoSuchInterface},
  };
  auto importer = StartImporter();
  auto registration = Make(kRegistrationClassId);
  ASSERT_TRUE(importer && registration);
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    // The instance passed in has to suit the class asked for. Rows with no class id or an unknown
    // one use the importer, which is also the class that owns the asset interface.
    hostsim::ModuleInstance& owner =
        c.classId != nullptr && GuidEqual(*c.classId, kRegistrationClassId) ? *registration
                                                                            : *importer;
    // An address that no real object has, so an out location left alone can be told from one set
    // to null or to an object.
    void* const sentinel = reinterpret_cast<void*>(uintptr_t{0x5A5A});
    void* object = sentinel;
    EXPECT_EQ(exports().getInterface(owner.record(), c.classId, c.iid, &object), c.want);
    if (c.want == kOk) {
      ASSERT_NE(object, nullptr);
      ASSERT_NE(object, sentinel);
      // A new object takes two references on its instance, one for its life and one for the
      // reference handed out. The single Release ends both, so the count falls from 2 to 0.
      EXPECT_EQ(owner.references(), 2);
      auto* held = static_cast<HostObject*>(object);
      EXPECT_EQ(held->ops->Release(held), 0u);
      EXPECT_EQ(owner.references(), 0);
    } else {
      // A refused interface leaves the out location as it was. This differs from running out of
      // memory, where the location is set to null.
      EXPECT_EQ(object, sentinel);
      EXPECT_EQ(owner.references(), 0);
    }
  }
}

TEST_F(FrameTest, ClassObjectAlwaysRefusesAndWritesNothing) {
  int first = 1;
  int second = 2;
  void* const sentinel = reinterpret_cast<void*>(uintptr_t{0x77});
  void* out = sentinel;
  EXPECT_EQ(exports().getClassObject(&kImporterClassId, &kClassFactoryId, &out), ErrNoSuchClass);
  EXPECT_EQ(out, sentinel);
  // Two plain integers stand where the ids should be, and the last call passes null throughout.
  // The answer is the same each time, so it must not depend on reading any argument.
  EXPECT_EQ(exports().getClassObject(&first, &second, &out), ErrNoSuchClass);
  EXPECT_EQ(out, sentinel);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 2);
  EXPECT_EQ(exports().getClassObject(nullptr, nullptr, nullptr), ErrNoSuchClass);
}

// The answer follows the number of living interface objects in the whole module, across both
// classes, and neither the instances nor the references on one object.
TEST_F(FrameTest, CanUnloadNowOnlyWhenNoInterfaceObjectLives) {
  EXPECT_EQ(exports().canUnloadNow(), kOk);
  auto importer = StartImporter();
  auto registration = Make(kRegistrationClassId);
  ASSERT_TRUE(importer && registration);
  // An instance alone does not keep the module.
  EXPECT_EQ(exports().canUnloadNow(), kOk);

  InterfaceRef<AssetInterface> asset;
  InterfaceRef<RegisterInterface> reg;
  ASSERT_EQ(importer->GetInterface(kAssetInterfaceId, asset.Out()), kOk);
  EXPECT_EQ(exports().canUnloadNow(), ErrObjectsAlive);
  ASSERT_EQ(registration->GetInterface(kRegisterInterfaceId, reg.Out()), kOk);
  // An extra reference taken and given back must leave the object alive and counted once. If
  // references were counted as objects and got out of step, the module could be unloaded under an
  // object still in use.
  asset->ops->AddRef(asset.get());
  asset->ops->Release(asset.get());
  // The two objects belong to different instances, so this leaves the registration's object as the
  // only one holding the module.
  asset.Release();
  EXPECT_EQ(exports().canUnloadNow(), ErrObjectsAlive) << "the register object still lives";
  reg.Release();
  EXPECT_EQ(exports().canUnloadNow(), kOk);
}

TEST_F(FrameTest, LoaderUnloadsOnlyWhenTheModuleAllows) {
  auto importer = StartImporter();
  ASSERT_TRUE(importer);
  InterfaceRef<PreferencesInterface> prefs;
  ASSERT_EQ(importer->GetInterface(kPreferencesInterfaceId, prefs.Out()), kOk);
  // This refusal is the loader's own, because an instance is live; the later one is the module's,
  // because an object is.
  EXPECT_EQ(loader().Unload(), hostsim::kHostErrInUse) << "an instance is live";

  // The host ends the instance while the module still holds an object of it: the loader says so
  // and keeps the record for the object, and the module refuses to be unloaded.
  importer.reset();
  // `prefs` still refers to an object of the ended instance. That one object accounts for the 2
  // references in the report: one for its life and one for the reference held here.
  EXPECT_EQ(loader().Unload(), ErrObjectsAlive);
  EXPECT_TRUE(loader().loaded());
  EXPECT_THAT(loader().TakeProblems(),
              ::testing::ElementsAre(::testing::HasSubstr("unload asked while 1 instances live"),
                                     ::testing::HasSubstr("ended with 2 references"),
                                     ::testing::HasSubstr("DllCanUnloadNow refused")));

  // With the last object given back, the module unloads and loads afresh.
  prefs.Reset();
  Reload();
  EXPECT_EQ(loader().classTable().size(), 6u);
}

TEST_F(FrameTest, InterfaceObjectsCountTheirReferencesOnTheInstance) {
  auto importer = StartImporter();
  ASSERT_TRUE(importer);
  EXPECT_EQ(importer->references(), 0);

  InterfaceRef<AssetInterface> asset;
  ASSERT_EQ(importer->GetInterface(kAssetInterfaceId, asset.Out()), kOk);
  EXPECT_EQ(importer->references(), 2) << "one for the object's life, one for its reference";

  // The two counts differ by one: AddRef answers the object's own count, 2, while the instance
  // shows 3, those two and the one for the object's life.
  EXPECT_EQ(asset->ops->AddRef(asset.get()), 2u);
  EXPECT_EQ(importer->references(), 3);
  EXPECT_EQ(asset->ops->Release(asset.get()), 1u);
  EXPECT_EQ(importer->references(), 2);

  // A second object of the same instance holds its own references.
  InterfaceRef<PixelReceiverInterface> pixels;
  ASSERT_EQ(importer->GetInterface(kPixelReceiverInterfaceId, pixels.Out()), kOk);
  // Two for the asset object and two for the new one.
  EXPECT_EQ(importer->references(), 4);
  EXPECT_EQ(pixels.Release(), 0u);
  EXPECT_EQ(importer->references(), 2);

  // Taken after the pixel object is gone, so the drop by one below can only be the asset object's
  // block.
  const int64_t blocksBefore = loader().allocator().liveBlocks();
  EXPECT_EQ(asset.Release(), 0u);
  EXPECT_EQ(importer->references(), 0);
  // The object's block went back to the instance's allocator.
  EXPECT_EQ(loader().allocator().liveBlocks(), blocksBefore - 1);
  // Returning a block to an allocator that never gave it out would show up here, even if the
  // number of live blocks still came out right.
  EXPECT_EQ(loader().allocator().badFrees(), 0);
  EXPECT_EQ(exports().canUnloadNow(), kOk);
}

TEST_F(FrameTest, LookupThroughAnObjectGoesThroughTheInstance) {
  auto importer = StartImporter();
  ASSERT_TRUE(importer);
  InterfaceRef<AssetInterface> asset;
  ASSERT_EQ(importer->GetInterface(kAssetInterfaceId, asset.Out()), kOk);

  // The instance's own lookup, reached through the asset object, makes a pixel receiver.
  InterfaceRef<PixelReceiverInterface> viaAsset;
  ASSERT_EQ(asset->ops->Lookup(asset.get(), &kPixelReceiverInterfaceId, viaAsset.Out()), kOk);
  // The object found through the lookup counts on the same instance as the asset object, two
  // references each.
  EXPECT_EQ(importer->references(), 4);
  InterfaceRef<PixelReceiverInterface> direct;
  ASSERT_EQ(importer->GetInterface(kPixelReceiverInterfaceId, direct.Out()), kOk);
  // Objects of one interface share a single operation table, so equal tables show that both ways
  // lead to the same kind of object.
  EXPECT_EQ(viaAsset->ops, direct->ops);
  EXPECT_NE(viaAsset.get(), direct.get()) << "each lookup makes a new object";

  InterfaceRef<RegisterInterface> none;
  // The asset object can reach only what its instance's class offers. The register interface
  // belongs to the other class and is refused here just as in a direct request.
  EXPECT_EQ(asset->ops->Lookup(asset.get(), &kRegisterInterfaceId, none.Out()),
            ErrNoSuchInterface);
  EXPECT_FALSE(none);
  // The trace proves the route: the object passed the request on to the host's instance and did
  // not answer it by itself.
  EXPECT_THAT(hostsim::Faults::Trace(), ::testing::Contains("Instance.Lookup"));
}

// The new-handler tests own the process-wide handler; each puts the earlier one back.
class NewHandlerGuard {
 public:
  // std::set_new_handler returns the handler it replaces, which is kept for the destructor.
  explicit NewHandlerGuard(std::new_handler handler) : previous_(std::set_new_handler(handler)) {}
  // Also runs when a failed assertion leaves the test early, and when the handler has meanwhile
  // removed itself.
  ~NewHandlerGuard() { std::set_new_handler(previous_); }

 private:
  std::new_handler previous_;
};

// A new handler is a plain function without arguments, so what it counts and what it acts on have
// to be globals. Each use sets them before the guard installs the handler.
int handlerCalls = 0;
hostsim::HostAllocatorObject* allocatorToRelieve = nullptr;

// Removes itself on its first call. A handler that stayed without freeing anything would be called
// again and again, and the request would never end.
void UninstallingHandler() {
  ++handlerCalls;
  std::set_new_handler(nullptr);
}

// Stays installed but lets the allocator succeed again, so the next attempt ends the loop.
void RelievingHandler() {
  ++handlerCalls;
  allocatorToRelieve->FailAlways(false);
}

TEST_F(FrameTest, OutOfMemoryWithoutNewHandlerFailsAtOnce) {
  auto importer = StartImporter();
  ASSERT_TRUE(importer);
  // Makes sure that no handler is installed, whatever the test program or a library had set.
  NewHandlerGuard guard(nullptr);
  auto& allocator = loader().allocator();
  allocator.FailAlways(true);
  // Read after the failure is switched on and just before the request, so the difference of one
  // means that a single attempt was made and nothing was retried.
  const int64_t callsBefore = allocator.allocCalls();
  void* object = reinterpret_cast<void*>(uintptr_t{0x99});
  EXPECT_EQ(importer->GetInterface(kAssetInterfaceId, &object), ErrOutOfMemory);
  // The made-up address must be gone: a caller that looks only at the pointer would otherwise take
  // it for an object.
  EXPECT_EQ(object, nullptr);
  EXPECT_EQ(allocator.allocCalls(), callsBefore + 1);
  // The failed request must undo or never take its counts, both on the instance and in the module.
  // One left over would keep the module loaded for good.
  EXPECT_EQ(importer->references(), 0);
  EXPECT_EQ(exports().canUnloadNow(), kOk);
}

TEST_F(FrameTest, OutOfMemoryCallsTheNewHandlerUntilItGoes) {
  auto importer = StartImporter();
  ASSERT_TRUE(importer);
  auto& allocator = loader().allocator();
  allocator.FailAlways(true);

  handlerCalls = 0;
  {
    NewHandlerGuard guard(UninstallingHandler);
    void* object = reinterpret_cast<void*>(uintptr_t{0x99});
    EXPECT_EQ(importer->GetInterface(kAssetInterfaceId, &object), ErrOutOfMemory);
    EXPECT_EQ(object, nullptr);
    // One call is enough: the handler removes itself, and with none installed the request gives
    // up.
    EXPECT_EQ(handlerCalls, 1);
    EXPECT_EQ(importer->references(), 0);
  }

  // A handler that makes memory available: the allocation is tried again and succeeds.
  handlerCalls = 0;
  // The allocator is still failing from the first half, so the handler really has something to
  // relieve.
  allocatorToRelieve = &allocator;
  {
    NewHandlerGuard guard(RelievingHandler);
    // Declared after the guard and therefore released before the earlier handler is put back. By
    // the check after this block the object is gone and the module may unload.
    InterfaceRef<AssetInterface> asset;
    EXPECT_EQ(importer->GetInterface(kAssetInterfaceId, asset.Out()), kOk);
    EXPECT_TRUE(asset);
    EXPECT_EQ(handlerCalls, 1);
    EXPECT_EQ(importer->references(), 2);
  }
  EXPECT_EQ(exports().canUnloadNow(), kOk);
}

// An object the host hands to SetAssetCallback that has no AssetCallback interface.
class PlainObject : public hostsim::HostObjectBase {
 public:
  // Its operation table is the basic object table alone, so it can be asked for other interfaces
  // but has none to give.
  PlainObject() : HostObjectBase(&kPlainOps, "PlainObject") {}
  static constexpr HostObjectOps kPlainOps = hostsim::OperationTable<HostObjectOps>();
};

TEST_F(FrameTest, EveryFixedAnswerOfTheFourTables) {
  auto importer = StartImporter();
  auto registration = Make(kRegistrationClassId);
  ASSERT_TRUE(importer && registration);
  // Outlives the whole table of cases. The calls below capture it by reference and run only within
  // this test.
  auto plain = hostsim::MakeObject<PlainObject>();

  using Call = std::function<ResultCode(void* object, int32_t* out)>;
  // These casts trust the row: the interface id asked for must be the one whose table the call
  // uses, because a void pointer cannot be checked.
  auto asset = [](void* o) { return static_cast<AssetInterface*>(o); };
  auto pixels = [](void* o) { return static_cast<PixelReceiverInterface*>(o); };
  const struct {
    const char* name;
    const Guid* iid;
    ResultCode want;
    // Whether the call must set its out argument to 0. This does not depend on the result: asset
    // 20 answers an error and clears it all the same.
    bool clearsOut;
    Call call;
  } kCases[] = {
      {"asset 3", &kAssetInterfaceId, ErrNotProvided2005, false,
       [&](void* o, int32_t*) { return asset(o)->ops->Slot3(asset(o), 1, 2); }},
      {"asset 4", &kAssetInterfaceId, ErrNotProvided2005, false,
       [&](void* o, int32_t*) { return asset(o)->ops->Slot4(asset(o), 1, 2); }},
      {"asset 5", &kAssetInterfaceId, ErrNotProvided2015, false,
       [&](void* o, int32_t*) { return asset(o)->ops->Slot5(asset(o), 1, 2, 3, 4); }},
      {"asset 6 without AssetCallback", &kAssetInterfaceId, kOk, false,
       [&](void* o, int32_t*) {
         // The object is asked for AssetCallback and has none. The call still answers kOk, so the
         // host cannot tell from the code whether its callback was taken.
         return asset(o)->ops->SetAssetCallback(asset(o), plain->Borrow<HostObject>());
       }},
      {"asset 7", &kAssetInterfaceId, kOk, false,
       [&](void* o, int32_t*) { return asset(o)->ops->Slot7(asset(o), 1, 2); }},
      {"asset 10", &kAssetInterfaceId, kOk, false,
       [&](void* o, int32_t*) { return asset(o)->ops->Slot10(asset(o), 1); }},
      {"asset 11", &kAssetInterfaceId, kOk, false,
       [&](void* o, int32_t*) { return asset(o)->ops->Slot11(asset(o), 1); }},
      {"asset 12", &kAssetInterfaceId, kOk, false,
       [&](void* o, int32_t*) { return asset(o)->ops->Slot12(asset(o)); }},
      {"asset 13", &kAssetInterfaceId, kOk, true,
       [&](void* o, int32_t* out) { return asset(o)->ops->Slot13(asset(o), out); }},
      {"asset 14", &kAssetInterfaceId, kOk, true,
       [&](void* o, int32_t* out) { return asset(o)->ops->Slot14(asset(o), out); }},
      {"asset 15", &kAssetInterfaceId, kOk, false,
       [&](void* o, int32_t*) { return asset(o)->ops->Slot15(asset(o), 1); }},
      {"asset 16", &kAssetInterfaceId, kOk, false,
       [&](void* o, int32_t*) { return asset(o)->ops->Slot16(asset(o), 1); }},
      {"asset 17", &kAssetInterfaceId, kOk, false,
       [&](void* o, int32_t*) { return asset(o)->ops->Slot17(asset(o)); }},
      {"asset 18", &kAssetInterfaceId, kOk, true,
       [&](void* o, int32_t* out) { return asset(o)->ops->Slot18(asset(o), out); }},
      {"asset 19", &kAssetInterfaceId, kOk, true,
       [&](void* o, int32_t* out) { return asset(o)->ops->Slot19(asset(o), out); }},
      {"asset 20", &kAssetInterfaceId, ErrNotProvided2000, true,
       [&](void* o, int32_t* out) { return asset(o)->ops->Slot20(asset(o), out); }},
      {"asset 21", &kAssetInterfaceId, kOk, false,
       [&](void* o, int32_t*) { return asset(o)->ops->Slot21(asset(o), 1); }},
      {"asset 22", &kAssetInterfaceId, kOk, false,
       [&](void* o, int32_t*) { return asset(o)->ops->Slot22(asset(o)); }},
      {"asset 23", &kAssetInterfaceId, kOk, false,
       [&](void* o, int32_t*) { return asset(o)->ops->Slot23(asset(o), 1, 2); }},
      {"asset 24", &kAssetInterfaceId, kOk, false,
       [&](void* o, int32_t*) { return asset(o)->ops->Slot24(asset(o)); }},
      {"asset 25", &kAssetInterfaceId, ErrNotProvided2000, false,
       [&](void* o, int32_t*) { return asset(o)->ops->Slot25(asset(o), 1, 2); }},
      {"asset 26", &kAssetInterfaceId, ErrNotProvided2000, false,
       [&](void* o, int32_t*) { return asset(o)->ops->Slot26(asset(o), 1, 2); }},
      {"asset 27", &kAssetInterfaceId, ErrNotProvided2000, false,
       [&](void* o, int32_t*) { return asset(o)->ops->Slot27(asset(o), 1, 2); }},
      {"asset 28", &kAssetInterfaceId, ErrNotProvided2000, false,
       [&](void* o, int32_t*) { return asset(o)->ops->Slot28(asset(o), 1, 2); }},
      {"pixels 3", &kPixelReceiverInterfaceId, kOk, false,
       [&](void* o, int32_t*) { return pixels(o)->ops->Slot3(pixels(o), 1); }},
      {"pixels 4", &kPixelReceiverInterfaceId, kOk, false,
       [&](void* o, int32_t*) { return pixels(o)->ops->Slot4(pixels(o), 1); }},
      {"pixels 8", &kPixelReceiverInterfaceId, kOk, false,
       [&](void* o, int32_t*) { return pixels(o)->ops->Slot8(pixels(o)); }},
      {"preferences 3 without a store", &kPreferencesInterfaceId, kOk, false,
       [&](void* o, int32_t*) {
         auto* p = static_cast<PreferencesInterface*>(o);
         // Null is a legal argument here and is answered with kOk.
         return p->ops->SetPreferenceStore(p, nullptr);
       }},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    InterfaceRef<HostObject> object;
    // Each row gets a new object from the same importer, and it is given back at the end of the
    // round.
    ASSERT_EQ(importer->GetInterface(*c.iid, object.Out()), kOk);
    // A pattern that is neither 0 nor a likely answer. Rows whose call takes no out argument
    // ignore it, so for them the check below holds by itself.
    int32_t out = 0x5A5A5A5A;
    EXPECT_EQ(c.call(object.get(), &out), c.want);
    EXPECT_EQ(out, c.clearsOut ? 0 : 0x5A5A5A5A);
  }

  // GetDefaultRect: a 32 by 32 square about the origin, whatever the rectangle held.
  InterfaceRef<AssetInterface> assetObject;
  ASSERT_EQ(importer->GetInterface(kAssetInterfaceId, assetObject.Out()), kOk);
  // Four different values that are not in the answer, so each of the four must be written. From
  // -16 to 16 is 32 in both directions.
  int32_t rect[4] = {7, 8, 9, 10};
  EXPECT_EQ(assetObject->ops->GetDefaultRect(assetObject.get(), rect), kOk);
  EXPECT_THAT(rect, ::testing::ElementsAre(-16, -16, 16, 16));

  // The object without the interface was asked, and no reference on it was kept.
  EXPECT_EQ(plain->references(), 0);
  EXPECT_THAT(hostsim::Faults::Trace(), ::testing::Contains("PlainObject.Lookup"));
}

TEST_F(FrameTest, SetAssetCallbackHoldsTheCallbackUntilShutdown) {
  auto importer = StartImporter();
  ASSERT_TRUE(importer);
  auto callback = standard().MakeAssetCallback();
  InterfaceRef<AssetInterface> asset;
  ASSERT_EQ(importer->GetInterface(kAssetInterfaceId, asset.Out()), kOk);
  // Taken once the asset object exists, so its references are already included and the difference
  // below is the callback's alone.
  const int64_t before = References();
  EXPECT_EQ(asset->ops->SetAssetCallback(asset.get(), callback->Borrow<HostObject>()), kOk);
  EXPECT_EQ(References(), before + 1);
  // A second callback replaces the first, which is given back.
  auto second = standard().MakeAssetCallback();
  EXPECT_EQ(asset->ops->SetAssetCallback(asset.get(), second->Borrow<HostObject>()), kOk);
  // Still one more and not two: the second callback gained a reference and the first lost its own.
  // A missed release would show as before + 2.
  EXPECT_EQ(References(), before + 1);
  // The asset object goes first, so its references cannot blur the final count. By the end of Stop
  // the second callback must have been given back too, although the test still owns both
  // callbacks.
  asset.Reset();
  importer->Stop();
  EXPECT_EQ(References(), 0);
}

}  // namespace
