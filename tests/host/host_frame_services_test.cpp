// The stand-in host's core services, reached through their operation tables as the module reaches
// them: relocatable handles, values and symbols, format identification, the reader catalogue and
// the preference store's file.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <thread>

#include <nlohmann/json.hpp>

#include "host/host.h"
#include "hostsim/imaging/formats.h"
#include "hostsim/core/host_codes.h"
#include "hostsim/core/ledger.h"
#include "hostsim/session/standard_host.h"
#include "hostsim/stores/store_lock.h"
#include "support/lock_holder.h"
#include "support/module_fixture.h"
#include "support/tool_run.h"
#include "winapi/control.h"
#include "winapi/win32.h"

namespace {

using ::testing::ElementsAre;

// These tests reach the host the way a module does: a service pointer comes from an id, calls go
// through its ops table, and the test releases it at the end. The fixture holds one fresh
// StandardHost for each test, whose own accessors let a test compare what the module sees with
// what the host recorded. After the test body the ledger must list no holder, so a test has to
// give back what it took on its normal path.
class ServicesTest : public ::testing::Test {
 protected:
  // Clear() is called without an object, so what it resets is not part of the fixture and would
  // not be renewed along with it.
  void SetUp() override { hostsim::Faults::Clear(); }
  // This runs while `standard` still exists, so the check sees what the test itself left held
  // rather than what remains once the host is destroyed.
  void TearDown() override { EXPECT_THAT(hostsim::Ledger::Holders(), ::testing::IsEmpty()); }

  // The id and T must belong together: the host answers through a void pointer and the cast checks
  // nothing. A failed lookup is only an EXPECT, so the caller carries on with whatever `out`
  // holds. The caller owes a Release through the ops table.
  template <class T>
  T* Service(const Guid& id) {
    void* out = nullptr;
    EXPECT_EQ(standard.host().GetService(id, &out), kOk);
    return static_cast<T*>(out);
  }
  // Unlike Service(), this makes an object of the imaging services class, and the iid chooses
  // which of its interfaces comes back. The same rule of matching T to the id applies, and the
  // caller releases the result.
  template <class T>
  T* Create(const Guid& iid) {
    void* out = nullptr;
    EXPECT_EQ(standard.host().CreateObject(kImagingServicesClassId, iid, &out), kOk);
    return static_cast<T*>(out);
  }

  hostsim::StandardHost standard;
};

TEST_F(ServicesTest, AHandleMovesOnItsLastUnlockAndKeepsItsBytes) {
  HandleAllocator* handles = Service<HandleAllocator>(kHandleAllocatorId);
  HostHandle handle = nullptr;
  ASSERT_EQ(handles->ops->HandleNew(handles, 6, &handle), kOk);
  void* first = nullptr;
  ASSERT_EQ(handles->ops->HandleLock(handles, handle, &first), kOk);
  // Six bytes are five letters and the NUL, which fills the block exactly and lets the later
  // string comparison cover all of it.
  std::memcpy(first, "abcde", 6);
  // A nested lock keeps the block in place until the last unlock.
  void* nested = nullptr;
  ASSERT_EQ(handles->ops->HandleLock(handles, handle, &nested), kOk);
  EXPECT_EQ(nested, first);
  EXPECT_EQ(handles->ops->HandleUnlock(handles, handle), kOk);
  // Two locks less one unlock leaves one, so the block may not move yet; the ledger below still
  // counts one locked handle.
  EXPECT_EQ(standard.handles().moves(), 0);
  EXPECT_EQ(hostsim::Ledger::Snapshot().lockedHandles, 1);
  EXPECT_EQ(handles->ops->HandleUnlock(handles, handle), kOk);
  // The lock count has now reached zero and the block moves once. `first` and `nested` are stale
  // from here on, which is why the bytes are read through a new lock.
  EXPECT_EQ(standard.handles().moves(), 1);

  void* second = nullptr;
  ASSERT_EQ(handles->ops->HandleLock(handles, handle, &second), kOk);
  EXPECT_NE(second, nullptr);
  EXPECT_STREQ(static_cast<const char*>(second), "abcde");
  EXPECT_EQ(handles->ops->HandleUnlock(handles, handle), kOk);
  EXPECT_EQ(hostsim::Ledger::Snapshot().handles, 1);
  EXPECT_EQ(handles->ops->HandleFree(handles, handle), kOk);
  EXPECT_EQ(hostsim::Ledger::Snapshot().handles, 0);
  handles->ops->Release(handles);
}

TEST_F(ServicesTest, HandleMisuseIsRefusedAndRecorded) {
  HandleAllocator* handles = Service<HandleAllocator>(kHandleAllocatorId);
  HostHandle handle = nullptr;
  ASSERT_EQ(handles->ops->HandleNew(handles, 4, &handle), kOk);
  EXPECT_EQ(handles->ops->HandleUnlock(handles, handle), hostsim::kHostErrNotLocked);
  void* address = nullptr;
  ASSERT_EQ(handles->ops->HandleLock(handles, handle, &address), kOk);
  // Freeing is refused while a lock is out, and the handle stays valid: the unlock and the second
  // free below both succeed on it.
  EXPECT_EQ(handles->ops->HandleFree(handles, handle), hostsim::kHostErrHandleLocked);
  EXPECT_EQ(hostsim::Ledger::Snapshot().handles, 1) << "a refused free frees nothing";
  EXPECT_EQ(handles->ops->HandleUnlock(handles, handle), kOk);
  EXPECT_EQ(handles->ops->HandleFree(handles, handle), kOk);
  EXPECT_EQ(handles->ops->HandleFree(handles, handle), hostsim::kHostErrBadHandle);
  EXPECT_EQ(handles->ops->HandleLock(handles, handle, &address), hostsim::kHostErrBadHandle);
  // `address` still held the result of the earlier successful lock, so null here shows that a
  // refused lock clears its output.
  EXPECT_EQ(address, nullptr);
  EXPECT_EQ(handles->ops->HandleNew(handles, -1, &handle), hostsim::kHostErrBadArgument);
  // `handle` held the freed handle until now; a refused HandleNew overwrites it with null instead
  // of leaving the old value behind.
  EXPECT_EQ(handle, nullptr);
  // Five calls are refused in this test but four problems are recorded, so a refusal does not
  // always add an entry. Recount when adding a case.
  EXPECT_EQ(standard.handles().problems().size(), 4u);
  handles->ops->Release(handles);
}

TEST_F(ServicesTest, ATakenHandleLeavesTheModulesAccount) {
  HandleAllocator* handles = Service<HandleAllocator>(kHandleAllocatorId);
  HostHandle handle = nullptr;
  ASSERT_EQ(handles->ops->HandleNew(handles, 3, &handle), kOk);
  void* address = nullptr;
  ASSERT_EQ(handles->ops->HandleLock(handles, handle, &address), kOk);
  std::memcpy(address, "xyz", 3);
  std::vector<uint8_t> bytes;
  // Taking follows the same rule as freeing: it is refused while the module has the block locked.
  // It is called on the host's own object, not through the ops table, because it is the host's
  // side of a hand-over.
  EXPECT_EQ(standard.handles().TakeHandleBytes(handle, &bytes), hostsim::kHostErrHandleLocked);
  EXPECT_EQ(handles->ops->HandleUnlock(handles, handle), kOk);
  EXPECT_EQ(standard.handles().TakeHandleBytes(handle, &bytes), kOk);
  EXPECT_EQ(bytes, (std::vector<uint8_t>{'x', 'y', 'z'}));
  EXPECT_EQ(hostsim::Ledger::Snapshot().handles, 0);
  // Taking the bytes ended the handle, so a module that frees it afterwards gets the answer for a
  // handle that no longer exists.
  EXPECT_EQ(handles->ops->HandleFree(handles, handle), hostsim::kHostErrBadHandle);
  handles->ops->Release(handles);
}

// A lock of a global block that is never given back leaves the ledger unclean; freeing the block
// ends its locks with it.
TEST_F(ServicesTest, TheLedgerCountsLocksOfGlobalBlocks) {
  // The Windows calls take no host object, so a new fixture does not give them new state. The
  // counts below are absolute, so they rely on starting from a reset.
  WinapiReset();
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 16);
  ASSERT_NE(block, nullptr);
  ASSERT_NE(GlobalLock(block), nullptr);
  ASSERT_NE(GlobalLock(block), nullptr);
  // Locks are counted, not locked blocks: one block locked twice gives 2.
  EXPECT_EQ(hostsim::Ledger::Snapshot().globalLocks, 2);
  GlobalUnlock(block);
  EXPECT_EQ(hostsim::Ledger::Snapshot().globalLocks, 1);
  EXPECT_FALSE(hostsim::Ledger::Snapshot().Clean());
  GlobalFree(block);
  EXPECT_EQ(hostsim::Ledger::Snapshot().globalLocks, 0);
  EXPECT_EQ(hostsim::Ledger::Snapshot().globalBlocks, 0);
}

TEST_F(ServicesTest, TextFromValueWritesAtMostTheLimitAndANul) {
  ValueUtilities* values = Service<ValueUtilities>(kValueUtilitiesId);
  HostValue text{};
  ASSERT_EQ(values->ops->ValueFromText(values, "abcdef", &text), kOk);
  // The limits cover nothing at all, a cut in the middle, the exact length of the text, and more
  // room than the text needs.
  const struct {
    int32_t limit;
    const char* want;
  } kCases[] = {{0, ""}, {3, "abc"}, {6, "abcdef"}, {10, "abcdef"}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.limit);
    char buffer[16];
    // The filler makes a byte written too far visible, since neither a NUL nor a letter of the
    // text is an X.
    std::memset(buffer, 'X', sizeof buffer);
    EXPECT_EQ(values->ops->TextFromValue(values, &text, buffer, c.limit), kOk);
    EXPECT_STREQ(buffer, c.want);
    // The limit counts characters without the NUL, so a caller's buffer needs limit + 1 bytes.
    // With limit 3, "abc" takes indexes 0 to 2 and the NUL index 3; `written` is 4, and buffer[4]
    // must still be X.
    const size_t written = std::strlen(c.want) + 1;
    EXPECT_EQ(buffer[written], 'X') << "nothing beyond the NUL";
  }
  EXPECT_EQ(values->ops->DropValue(values, &text), kOk);
  values->ops->Release(values);
}

TEST_F(ServicesTest, ValuesConvertOnlyToTheirOwnKindAndCountUntilDropped) {
  ValueUtilities* values = Service<ValueUtilities>(kValueUtilitiesId);
  HostValue number{};
  HostValue point{};
  HostValue symbol{};
  const HostPoint where{25, 50};
  ASSERT_EQ(values->ops->ValueFromInt(values, 42, &number), kOk);
  ASSERT_EQ(values->ops->ValueFromPoint(values, &where, &point), kOk);
  HostSymbol name = 0;
  ASSERT_EQ(values->ops->SymbolFromText(values, "regPoint", &name), kOk);
  HostSymbol again = 0;
  ASSERT_EQ(values->ops->SymbolFromText(values, "REGPOINT", &again), kOk);
  EXPECT_EQ(again, name) << "symbols ignore case";
  ASSERT_EQ(values->ops->ValueFromSymbol(values, name, &symbol), kOk);
  // Three values were made. The two symbol lookups add nothing to the count, so a symbol has no
  // drop of its own.
  EXPECT_EQ(hostsim::Ledger::Snapshot().values, 3);

  int32_t read = 0;
  EXPECT_EQ(values->ops->IntFromValue(values, &number, &read), kOk);
  EXPECT_EQ(read, 42);
  HostPoint gotPoint{1, 1};
  EXPECT_EQ(values->ops->PointFromValue(values, &point, &gotPoint), kOk);
  EXPECT_EQ(gotPoint.v, 25);
  EXPECT_EQ(gotPoint.h, 50);
  EXPECT_EQ(values->ops->PointFromValue(values, &number, &gotPoint), hostsim::kHostErrWrongKind);
  // `gotPoint` held 25 and 50 from the successful read, so the zeros show that a read of the wrong
  // kind clears its output.
  EXPECT_EQ(gotPoint.v, 0);
  EXPECT_EQ(gotPoint.h, 0);
  EXPECT_EQ(values->ops->IntFromValue(values, &point, &read), hostsim::kHostErrWrongKind);
  HostValue unknown{};
  EXPECT_EQ(values->ops->ValueFromSymbol(values, 9999, &unknown), hostsim::kHostErrUnknownName);
  EXPECT_EQ(values->ops->SymbolFromText(values, "", &again), hostsim::kHostErrUnknownName);

  // This copies the struct only; the host still counts a single value. Dropping `number` ends that
  // value and voids `number`, but the copy knows nothing of it and still names the ended value, so
  // its drop is refused.
  HostValue copy = number;
  EXPECT_EQ(values->ops->DropValue(values, &number), kOk);
  EXPECT_EQ(values->ops->DropValue(values, &copy), hostsim::kHostErrBadValue);
  EXPECT_EQ(values->ops->DropValue(values, &number), kOk) << "a voided value drops to nothing";
  EXPECT_EQ(values->ops->DropValue(values, &point), kOk);
  EXPECT_EQ(values->ops->DropValue(values, &symbol), kOk);
  EXPECT_EQ(hostsim::Ledger::Snapshot().values, 0);
  // Of the two extra drops only the one through the copy counts as a double drop; dropping the
  // voided `number` again is allowed and is not counted.
  EXPECT_EQ(standard.valueUtilities().doubleDrops(), 1);
  values->ops->Release(values);
}

TEST_F(ServicesTest, IdentifyFileReadsTheMagicBytesOfAPlatformPath) {
  FormatRegistry* registry = Create<FormatRegistry>(kFormatRegistryId);
  const std::string images = std::string(LM_FIXTURES) + "/images/";
  // The host takes paths in Windows form, so the slashes of the fixture path are turned into
  // backslashes before the call, which must still find the file on this system.
  auto windowsForm = [](std::string path) {
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
  };
  uint16_t png = 0;
  uint16_t gif = 0;
  uint16_t jpeg = 0;
  ASSERT_EQ(registry->ops->FormatIdFromName(registry, "kQonCfFormat_PNG", &png), kOk);
  ASSERT_EQ(registry->ops->FormatIdFromName(registry, "kQonCfFormat_GIF", &gif), kOk);
  ASSERT_EQ(registry->ops->FormatIdFromName(registry, "kQonCfFormat_JPEG", &jpeg), kOk);
  // A set drops duplicates, so a size of 3 proves that the ids differ. Without that, the format
  // cases below could pass with one id for everything.
  EXPECT_EQ(std::set<uint16_t>({png, gif, jpeg}).size(), 3u);
  // Starting from 7 shows that an unknown name writes 0 to the output rather than leaving it
  // alone.
  uint16_t none = 7;
  EXPECT_EQ(registry->ops->FormatIdFromName(registry, "kQonCfFormat_TIFF", &none),
            hostsim::kHostErrUnknownName);
  EXPECT_EQ(none, 0);

  // A file that can be read but matches no format is a success with format 0, even when its name
  // ends in .png. Only a file that cannot be found gives a failure code.
  const struct {
    const char* file;
    ResultCode code;
    uint16_t format;
  } kCases[] = {
      {"rgb.png", kOk, png},           {"plain.gif", kOk, gif},
      {"photo.jpg", kOk, jpeg},        {"not-an-image.png", kOk, 0},
      {"missing.png", hostsim::kHostErrFileNotFound, 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.file);
    uint32_t first = 0;
    // The start value differs from every expected format, so even the missing file must have its
    // output set to 0. The output is 32 bits wide while format ids have 16, hence the mask in the
    // comparison.
    uint32_t format = 0xFFFF;
    const std::string path = windowsForm(images + c.file);
    EXPECT_EQ(registry->ops->IdentifyFile(registry, path.c_str(), 0, 1, &first, &format), c.code);
    EXPECT_EQ(format & 0xFFFF, c.format);
  }
  registry->ops->Release(registry);
}

TEST_F(ServicesTest, TheCatalogueListsInstalledReadersInOrder) {
  // The host's own set of readers is removed first, so the list holds just these two. JPEG goes in
  // before PNG, and the formats are later expected in that same order.
  standard.RemoveReaders();
  standard.InstallReader(standard.MakeReader("jpeg"));
  standard.InstallReader(standard.MakeReader("png"));
  ReaderCatalog* catalog = Create<ReaderCatalog>(kReaderCatalogId);

  const Guid receiver[1] = {kPixelReceiverInterfaceId};
  ReaderEnumerator* readers = nullptr;
  ASSERT_EQ(catalog->ops->EnumerateReaders(catalog, 0, 1, receiver, &readers), kOk);
  ImageReader* got[3] = {};
  uint32_t fetched = 0;
  // Asking for three when two are left fills two slots and returns the end code. A caller must
  // therefore go by `fetched` and not by the code, or it would lose the readers it was given and
  // never release them.
  EXPECT_EQ(readers->ops->NextReader(readers, 3, got, &fetched), hostsim::kHostEnumerationEnd);
  ASSERT_EQ(fetched, 2u);
  std::vector<uint16_t> formats;
  for (uint32_t i = 0; i < fetched; ++i) {
    uint16_t format = 0;
    HostObject* extra = nullptr;
    EXPECT_EQ(got[i]->ops->GetReaderFormat(got[i], &format, &extra), kOk);
    // The format call hands out a second object along with the id. It carries its own reference
    // and is released apart from the reader.
    formats.push_back(format);
    ASSERT_NE(extra, nullptr);
    extra->ops->Release(extra);
    got[i]->ops->Release(got[i]);
  }
  EXPECT_THAT(formats, ElementsAre(hostsim::kJpegFormatId, hostsim::kPngFormatId));
  // The fetched count may be null when one reader is asked for. At the end of the list the slot is
  // set to null, which matters here because got[0] still held a pointer that was already released.
  EXPECT_EQ(readers->ops->NextReader(readers, 1, got, nullptr), hostsim::kHostEnumerationEnd);
  EXPECT_EQ(got[0], nullptr);
  // After a reset the list starts again.
  EXPECT_EQ(readers->ops->ResetEnumeration(readers), kOk);
  EXPECT_EQ(readers->ops->NextReader(readers, 1, got, nullptr), kOk);
  got[0]->ops->Release(got[0]);
  readers->ops->Release(readers);

  // Readers deliver only to a pixel receiver: a request for something else finds none.
  const Guid other[1] = {kAssetInterfaceId};
  // Finding no reader is not a failure of the call: it succeeds with an empty enumerator, which
  // still has to be released.
  ASSERT_EQ(catalog->ops->EnumerateReaders(catalog, 0, 1, other, &readers), kOk);
  EXPECT_EQ(readers->ops->NextReader(readers, 1, got, nullptr), hostsim::kHostEnumerationEnd);
  readers->ops->Release(readers);
  catalog->ops->Release(catalog);
}

// Gives each test an empty folder of its own, so it can check exactly which files a store leaves
// there. The process id and the test's name form the folder name, which keeps test processes
// running side by side apart. `file` is only a path; a test that needs content writes it first.
class PreferenceFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    directory = std::filesystem::temp_directory_path() /
                ("lm-prefs-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A process id can come round again, so a folder left by a run that was cut short is removed
    // before this one is made.
    std::filesystem::remove_all(directory);
    std::filesystem::create_directories(directory);
    file = directory / "prefs.json";
  }
  void TearDown() override { std::filesystem::remove_all(directory); }

  std::filesystem::path directory;
  std::filesystem::path file;
};

TEST_F(PreferenceFileTest, ARecordSurvivesInTheFileAndNoTemporaryIsLeft) {
  const uint8_t options[8] = {0, 1, 0, 0, 0, 1, 0, 0};
  {
    // The inner scope destroys this store before the second one opens the file, so the bytes read
    // later can only have come from disk.
    auto store = hostsim::MakeObject<hostsim::PreferenceStoreObject>(file);
    EXPECT_TRUE(store->records().empty()) << "no file yet: an empty store";
    // The pointer is borrowed: the tests do not release it, and they use it only while the store
    // object lives.
    PreferenceStore* abi = store->Borrow<PreferenceStore>();
    EXPECT_EQ(abi->ops->SetPreference(abi, kValueTypeBytes, options, 8, "myData"), kOk);
  }
  // The store and its lock file, which stays and holds nothing.
  EXPECT_THAT(std::vector<std::filesystem::path>(std::filesystem::directory_iterator(directory),
                                                 std::filesystem::directory_iterator()),
              ::testing::UnorderedElementsAre(file, directory / "prefs.json.lock"));
  EXPECT_EQ(std::filesystem::file_size(directory / "prefs.json.lock"), 0u);

  auto reopened = hostsim::MakeObject<hostsim::PreferenceStoreObject>(file);
  EXPECT_EQ(reopened->loadProblem(), "");
  PreferenceStore* abi = reopened->Borrow<PreferenceStore>();
  uint8_t read[8] = {9, 9, 9, 9, 9, 9, 9, 9};
  EXPECT_EQ(abi->ops->GetPreference(abi, kValueTypeBytes, read, 8, "myData"), kOk);
  EXPECT_THAT(read, ElementsAre(0, 1, 0, 0, 0, 1, 0, 0));
}

TEST_F(PreferenceFileTest, RecordBytesAreReadInEitherCaseAndBadDigitsRejectTheFile) {
  // Two hex digits make one byte, so "0a1bfF00" gives four bytes and an empty string gives a
  // record with no bytes, which is still a record. "0a1" leaves half a byte over, and "0g" has a
  // character that is no hex digit.
  const struct {
    const char* bytes;
    bool loads;
    std::vector<uint8_t> want;
  } kCases[] = {
      {"0a1bfF00", true, {0x0A, 0x1B, 0xFF, 0x00}},  // as written before digits were upper-case
      {"", true, {}},
      {"0a1", false, {}},
      {"0g", false, {}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.bytes);
    // The stream is a temporary that is closed at the end of this statement, so the text is on
    // disk before the store opens the file. Each pass replaces the whole file.
    std::ofstream(file) << "{\"myData\": {\"type\": 1, \"bytes\": \"" << c.bytes << "\"}}";
    auto store = hostsim::MakeObject<hostsim::PreferenceStoreObject>(file);
    const hostsim::PreferenceRecord* record = store->Find("myData");
    if (!c.loads) {
      EXPECT_EQ(record, nullptr);
      EXPECT_NE(store->loadProblem(), "");
      continue;
    }
    ASSERT_NE(record, nullptr) << store->loadProblem();
    EXPECT_EQ(record->bytes, c.want);
    // Written again and read back, the bytes stay the same.
    ASSERT_EQ(store->Put("myData", record->type, record->bytes), kOk);
    auto reopened = hostsim::MakeObject<hostsim::PreferenceStoreObject>(file);
    ASSERT_NE(reopened->Find("myData"), nullptr) << reopened->loadProblem();
    EXPECT_EQ(reopened->Find("myData")->bytes, c.want);
  }
}

TEST_F(PreferenceFileTest, AMismatchedReadFailsAndLeavesTheBuffer) {
  auto store = hostsim::MakeObject<hostsim::PreferenceStoreObject>(file);
  ASSERT_EQ(store->Put("myData", kValueTypeBytes, {1, 2, 3, 4, 5, 6, 7, 8}), kOk);
  PreferenceStore* abi = store->Borrow<PreferenceStore>();
  // The stored record is 8 bytes of type kValueTypeBytes, and each case departs from it in one
  // respect. All three get the same code, so a caller cannot tell a wrong size from an absent key.
  const struct {
    const char* name;
    int32_t type;
    int32_t size;
    const char* key;
  } kCases[] = {
      {"missing key", kValueTypeBytes, 8, "otherData"},
      {"other size", kValueTypeBytes, 4, "myData"},
      {"other type", kValueTypeInt32, 8, "myData"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    uint8_t buffer[8] = {9, 9, 9, 9, 9, 9, 9, 9};
    EXPECT_EQ(abi->ops->GetPreference(abi, c.type, buffer, c.size, c.key),
              hostsim::kHostErrNoPreference);
    // Unlike the value conversions, which clear their output on failure, a failed read leaves the
    // caller's bytes alone, so defaults put there beforehand survive.
    EXPECT_THAT(buffer, ElementsAre(9, 9, 9, 9, 9, 9, 9, 9));
  }
}

TEST_F(PreferenceFileTest, RecordsItDoesNotUnderstandAreWrittenBackUnchanged) {
  // The last three types do not fit in 32 bits. Cut down to 32 bits, 4294967296 and the lowest
  // 64-bit number would become 0 and the highest unsigned one -1, so a store that narrowed them
  // without a range check would accept the records.
  std::ofstream(file) << R"({"myData": {"type": 3, "bytes": "0100010001000001"},
      "otherTool": {"type": "text", "bytes": "zz", "note": [1, 2]},
      "bare": 7,
      "wide": {"type": 4294967296, "bytes": "00"},
      "huge": {"type": 18446744073709551615, "bytes": "00"},
      "low": {"type": -9223372036854775808, "bytes": "00"}})";
  auto store = hostsim::MakeObject<hostsim::PreferenceStoreObject>(file);
  EXPECT_THAT(store->loadProblem(), ::testing::HasSubstr("\"otherTool\""));
  EXPECT_THAT(store->loadProblem(), ::testing::HasSubstr("\"bare\""));
  for (const char* key : {"\"wide\"", "\"huge\"", "\"low\""}) {
    EXPECT_THAT(store->loadProblem(), ::testing::HasSubstr(key));
    // Strips the quotes kept in `key` for the message check: "wide" with quotes is 6 characters,
    // so 4 are taken from the second one on.
    EXPECT_EQ(store->Find(std::string(key + 1, std::strlen(key) - 2)), nullptr) << key;
  }
  ASSERT_NE(store->Find("myData"), nullptr) << "one bad record does not cost the good ones";
  // One Put rewrites the whole file, so the records that Find does not offer must be carried
  // along, or this save would delete them.
  ASSERT_EQ(store->Put("myData", kValueTypeBytes, {1, 2, 3, 4, 5, 6, 7, 8}), kOk);

  std::ifstream in(file);
  const nlohmann::json saved = nlohmann::json::parse(in);
  EXPECT_EQ(saved["otherTool"], nlohmann::json::parse(R"({"type": "text", "bytes": "zz", "note": [1, 2]})"));
  EXPECT_EQ(saved["bare"], 7);
  EXPECT_EQ(saved["wide"]["type"], 4294967296);
  EXPECT_EQ(saved["huge"]["type"].get<uint64_t>(), 18446744073709551615u);
  EXPECT_EQ(saved["low"]["type"].get<int64_t>(), INT64_MIN);
  EXPECT_EQ(saved["myData"]["bytes"], "0102030405060708");
  // The module's own key, once written, replaces what was there.
  ASSERT_EQ(store->Put("bare", kValueTypeInt32, {1, 0, 0, 0}), kOk);
  std::ifstream again(file);
  EXPECT_EQ(nlohmann::json::parse(again)["bare"]["bytes"], "01000000");
}

TEST_F(PreferenceFileTest, AFileItCannotParseOrThatIsNoFileIsNeverOverwritten) {
  const std::string kText = "{ not json, but someone's";
  std::ofstream(file) << kText;
  const std::filesystem::path fifo = directory / "prefs.fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // The three paths are text that is not JSON, a named pipe and a folder. Opening a pipe for
  // reading normally blocks until a writer comes, so a store that opened it without looking would
  // hang this test.
  for (const std::filesystem::path& kept : {file, fifo, directory}) {
    SCOPED_TRACE(kept.string());
    auto store = hostsim::MakeObject<hostsim::PreferenceStoreObject>(kept);
    EXPECT_TRUE(store->records().empty());
    EXPECT_THAT(store->loadProblem(), ::testing::HasSubstr(kept.string()));
    PreferenceStore* abi = store->Borrow<PreferenceStore>();
    const uint8_t options[8] = {};
    EXPECT_EQ(abi->ops->SetPreference(abi, kValueTypeBytes, options, 8, "myData"),
              hostsim::kHostErrStoreWrite);
    // A record that could not be written is not kept in memory either, so Find does not report
    // something the file lacks.
    EXPECT_EQ(store->Find("myData"), nullptr);
  }
  std::ifstream in(file);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), kText);
  EXPECT_TRUE(std::filesystem::is_fifo(fifo));
  // Neither a lock file nor a temporary appears in the folder, although saving was tried on both
  // paths inside it.
  EXPECT_THAT(std::vector<std::filesystem::path>(std::filesystem::directory_iterator(directory),
                                                 std::filesystem::directory_iterator()),
              ::testing::UnorderedElementsAre(file, fifo));
}

TEST_F(PreferenceFileTest, AnUnreadableOrUnwritableFileLeavesTheStoreEmpty) {
  std::ofstream(file) << "{ not json";
  auto corrupt = hostsim::MakeObject<hostsim::PreferenceStoreObject>(file);
  EXPECT_TRUE(corrupt->records().empty());
  EXPECT_NE(corrupt->loadProblem(), "");

  // A store whose folder is gone cannot keep a record, and says so.
  auto lost = hostsim::MakeObject<hostsim::PreferenceStoreObject>(directory / "gone" / "p.json");
  PreferenceStore* abi = lost->Borrow<PreferenceStore>();
  const uint8_t options[8] = {};
  EXPECT_EQ(abi->ops->SetPreference(abi, kValueTypeBytes, options, 8, "myData"),
            hostsim::kHostErrStoreWrite);
  EXPECT_EQ(lost->Find("myData"), nullptr);
}

// Two runs that store at the same time: each read the file when it began, and each stores a
// record of its own. Both are started while the test holds the store's lock, so both have read
// the file before either writes; both records, and the one before them, are there after.
TEST_F(PreferenceFileTest, TwoProcessesStoringAtOnceKeepEachOthersRecords) {
  std::ofstream(file) << R"({"earlier": {"type": 1, "bytes": "01"}})";
  // The lock is held by a process of its own: a descriptor locked here would be inherited by the
  // writers forked below and keep the lock with them.
  int locked[2], release[2], ready[2];
  ASSERT_EQ(::pipe(locked), 0);
  ASSERT_EQ(::pipe(release), 0);
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t holder = ::fork();
  ASSERT_GE(holder, 0);
  if (holder == 0) {
    std::string error;
    std::unique_ptr<hostsim::StoreLock> held =
        hostsim::StoreLock::Take(file.string() + ".lock", hostsim::LockWait{}, &error);
    if (!held || ::write(locked[1], "l", 1) != 1) ::_exit(1);
    // The read keeps the holder alive, and the lock with it, until the test sends its byte; the
    // end of the process then gives up the lock. _exit skips the exit handlers and destructors
    // copied from the test process.
    char go;
    ::_exit(::read(release[0], &go, 1) == 1 ? 0 : 1);
  }
  char seen;
  ASSERT_EQ(::read(locked[0], &seen, 1), 1) << "the holder could not take the lock";
  std::vector<pid_t> writers;
  for (const char* key : {"first", "second"}) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      auto store = hostsim::MakeObject<hostsim::PreferenceStoreObject>(file);
      // The constructor has already read the file, so this writer's view is fixed before it
      // reports ready.
      const bool loaded = store->Find("earlier") != nullptr;
      if (::write(ready[1], "r", 1) != 1) ::_exit(3);
      // Put waits here for the lock. This store knows only "earlier", so it has to take in what
      // the file holds once the lock is its own; writing its own view would wipe out the other
      // writer's record.
      const ResultCode stored = store->Put(key, kValueTypeBytes, {2});
      ::_exit(!loaded ? 2 : stored == kOk ? 0 : 1);
    }
    writers.push_back(child);
  }
  // Both writers have read the file; it is as it was, since each waits for the lock.
  ASSERT_EQ(::read(ready[0], &seen, 1), 1);
  ASSERT_EQ(::read(ready[0], &seen, 1), 1);
  // Still one record: both writers are past their read, and neither can have written while the
  // holder has the lock.
  EXPECT_EQ(nlohmann::json::parse(std::ifstream(file)).size(), 1u);
  ASSERT_EQ(::write(release[1], "g", 1), 1);
  for (const pid_t child : {holder, writers[0], writers[1]}) {
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
  for (int* pipe : {locked, release, ready}) {
    ::close(pipe[0]);
    ::close(pipe[1]);
  }
  auto store = hostsim::MakeObject<hostsim::PreferenceStoreObject>(file);
  EXPECT_EQ(store->loadProblem(), "");
  EXPECT_NE(store->Find("earlier"), nullptr);
  EXPECT_NE(store->Find("first"), nullptr);
  EXPECT_NE(store->Find("second"), nullptr);
}

// A lock held elsewhere is waited for up to the limit, said once after the notice's delay with
// the file's name, then given up: the record is not stored, the file not written, and the next
// save of the same run fails at once instead of waiting again.
TEST_F(PreferenceFileTest, ALockHeldElsewhereIsWaitedForWithinTheLimitAndSaid) {
  std::ofstream(file) << R"({"earlier": {"type": 1, "bytes": "01"}})";
  const std::string before = lmtest::ReadAll(file);
  const std::filesystem::path lock = directory / "prefs.json.lock";
  lmtest::LockHolder holder(lock);
  ASSERT_TRUE(holder.holding());
  auto store = hostsim::MakeObject<hostsim::PreferenceStoreObject>(file);
  std::vector<std::string> said;
  hostsim::LockWait wait;
  // The limit lies well beyond the notice's delay, so one wait passes both: the notice at 50 ms
  // and the end at 300 ms, which the message gives as 0.3 s.
  wait.limit = std::chrono::milliseconds(300);
  wait.noticeAfter = std::chrono::milliseconds(50);
  wait.notice = [&said](const std::string& text) { said.push_back(text); };
  store->SetLockWait(wait);
  EXPECT_EQ(store->Put("myData", kValueTypeBytes, {1}), hostsim::kHostErrStoreWrite);
  EXPECT_TRUE(store->lockGaveUp());
  EXPECT_TRUE(store->saveFailed());
  ASSERT_EQ(said.size(), 1u);
  EXPECT_THAT(said[0], ::testing::HasSubstr("waiting for the lock " + lock.string()));
  EXPECT_THAT(store->saveProblem(),
              ::testing::HasSubstr("gave up waiting for the lock " + lock.string() + " after 0.3 s"));
  // Another key on the same store is refused too, so having given up belongs to the store and not
  // to the record. A second full wait would have passed 50 ms and added a second notice.
  EXPECT_EQ(store->Put("updateMembers", kValueTypeBytes, {1}), hostsim::kHostErrStoreWrite);
  EXPECT_EQ(said.size(), 1u) << "the second save did not wait again";
  EXPECT_EQ(lmtest::ReadAll(file), before);
  EXPECT_EQ(store->Find("myData"), nullptr);
}

// A lock released within the limit is taken, and nothing is said when it came before the notice.
TEST_F(PreferenceFileTest, ALockReleasedWithinTheLimitIsTaken) {
  const std::filesystem::path lock = directory / "prefs.json.lock";
  auto store = hostsim::MakeObject<hostsim::PreferenceStoreObject>(file);
  std::vector<std::string> said;
  hostsim::LockWait wait;
  // Both times are far above the 100 ms the lock is held, so a slow machine neither runs into the
  // limit nor sets off the notice.
  wait.limit = std::chrono::seconds(60);
  wait.noticeAfter = std::chrono::seconds(60);
  wait.notice = [&said](const std::string& text) { said.push_back(text); };
  store->SetLockWait(wait);
  auto holder = std::make_unique<lmtest::LockHolder>(lock);
  ASSERT_TRUE(holder->holding());
  std::thread release([&holder] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    holder.reset();
  });
  // This stays an EXPECT because the thread must be joined: leaving the test early would destroy a
  // joinable std::thread, which ends the whole program.
  EXPECT_EQ(store->Put("myData", kValueTypeBytes, {1}), kOk);
  release.join();
  EXPECT_FALSE(store->lockGaveUp());
  EXPECT_TRUE(said.empty());
}

// The lock file is its owner's alone, whatever the umask, and one an earlier build left open to
// others is closed to them.
TEST_F(PreferenceFileTest, TheLockFileIsReadableAndWritableByItsOwnerOnly) {
  const std::filesystem::path lock = directory / "prefs.json.lock";
  // With no umask bits the system takes nothing away from the mode a file is created with, so the
  // 0600 found below must come from the store itself. The umask belongs to the whole process, so
  // the old one is put back afterwards.
  const mode_t umask = ::umask(0);
  {
    std::string error;
    // The returned lock is a temporary that is gone at the end of the statement. The file stays
    // behind, which is what the mode checks look at.
    EXPECT_NE(hostsim::StoreLock::Take(lock.string(), hostsim::LockWait{}, &error), nullptr)
        << error;
  }
  struct stat info {};
  ASSERT_EQ(::stat(lock.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  ASSERT_EQ(::chmod(lock.c_str(), 0666), 0);
  {
    std::string error;
    EXPECT_NE(hostsim::StoreLock::Take(lock.string(), hostsim::LockWait{}, &error), nullptr)
        << error;
  }
  ::umask(umask);
  ASSERT_EQ(::stat(lock.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(PreferenceFileTest, ALockFileThatIsNoRegularFileRefusesTheWrite) {
  const std::filesystem::path lock = directory / "prefs.json.lock";
  // The link's target does not exist. An ordinary open that may create files would follow the link
  // and make "elsewhere", so its absence below shows that the link was not followed.
  std::filesystem::create_symlink(directory / "elsewhere", lock);
  auto store = hostsim::MakeObject<hostsim::PreferenceStoreObject>(file);
  EXPECT_EQ(store->Put("myData", kValueTypeBytes, {1}), hostsim::kHostErrStoreWrite);
  EXPECT_THAT(store->saveProblem(), ::testing::HasSubstr(lock.string()));
  EXPECT_FALSE(std::filesystem::exists(directory / "elsewhere")) << "nothing made through a link";
  EXPECT_FALSE(std::filesystem::exists(file));
}

}  // namespace
