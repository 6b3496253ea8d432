// The path and file objects through their operation tables, as the import calls them: paths in
// the platform form with backslashes, bounded text buffers, and whole-file reads.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "host/files.h"
#include "host/host_classes.h"
#include "hostsim/core/faults.h"
#include "hostsim/files/files.h"
#include "hostsim/core/host.h"
#include "hostsim/imaging/imaging_install.h"
#include "hostsim/core/ledger.h"

namespace {

using hostsim::NativePath;

// Backslashes become slashes, and a drive letter with its colon is dropped in either case and
// before either separator, so "C:\\site\\a.png" gives "/site/a.png". A relative or empty path
// gains nothing in front.
TEST(NativePathTest, MapsPlatformPathsOntoThisFileSystem) {
  static const struct {
    const char* platform;
    const char* native;
  } kCases[] = {
      {"dir\\a.png", "dir/a.png"},
      {"/home/me/site\\images\\a.png", "/home/me/site/images/a.png"},
      {"C:\\site\\a.png", "/site/a.png"},
      {"d:/site/a.png", "/site/a.png"},
      {"a.png", "a.png"},
      {"", ""},
  };
  for (const auto& c : kCases) EXPECT_EQ(NativePath(c.platform), c.native) << c.platform;
}

// Gives each test its own host with the file objects installed and a scratch folder on disk. Every
// object a test creates must be released before it ends, because TearDown expects the ledger to
// count no references.
class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Faults are set through static calls and not on this host, so one left by an earlier test
    // would otherwise reach this one.
    hostsim::Faults::Clear();
    hostsim::InstallFiles(host);
    // The process id keeps test processes running side by side out of each other's folder. Tests
    // within one process reuse the name in turn, which works because TearDown removes the folder.
    folder = std::filesystem::temp_directory_path() /
             ("lm-files-test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
  }
  void TearDown() override {
    std::filesystem::remove_all(folder);
    // The host member is still alive at this point, so the count must reach zero through the
    // tests' own Release calls and not through the host's destruction.
    EXPECT_EQ(hostsim::Ledger::Snapshot().references, 0);
  }

  // The cast from void* is unchecked, so Abi must be the type that iid stands for. The caller owns
  // the returned reference and must release it.
  template <class Abi>
  Abi* Create(const Guid& classId, const Guid& iid) {
    void* out = nullptr;
    EXPECT_EQ(host.CreateObject(classId, iid, &out), 0);
    return static_cast<Abi*>(out);
  }
  // Opening with "wb" empties an existing file in place and writes it anew, which lets a test
  // change a file that a stream already has open.
  std::string WriteFile(const std::string& name, const std::string& content) {
    const std::filesystem::path path = folder / name;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    std::fwrite(content.data(), 1, content.size(), file);
    std::fclose(file);
    return folder.string() + "\\" + name;  // as the module joins it
  }

  hostsim::Host host;
  std::filesystem::path folder;
};

TEST_F(FilesTest, PathKeepsItsTextAndSplitsOnEitherSeparator) {
  auto* path = Create<PathObject>(kPathObjectClassId, kPathObjectId);
  ASSERT_NE(path, nullptr);
  const char* text = "/home/me/site/page\\images\\nav.png";
  ASSERT_EQ(path->ops->SetPathText(path, text, -1, 0, 0), 0);
  char buffer[64];
  ASSERT_EQ(path->ops->GetPathText(path, buffer, sizeof buffer), 0);
  EXPECT_STREQ(buffer, text);
  ASSERT_EQ(path->ops->GetLeafName(path, buffer, sizeof buffer, 0), 0);
  EXPECT_STREQ(buffer, "nav.png");

  // Each entry is the text after one more RemoveLeaf, so the order matters. The first two cuts
  // fall at backslashes and the later ones at slashes. "/home" leaves "/" and not an empty text,
  // and the root stays as it is however often it is cut.
  static const char* kFolders[] = {"/home/me/site/page\\images", "/home/me/site/page",
                                   "/home/me/site", "/home/me", "/home", "/", "/"};
  for (const char* want : kFolders) {
    ASSERT_EQ(path->ops->RemoveLeaf(path), 0);
    ASSERT_EQ(path->ops->GetPathText(path, buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, want);
  }
  // A bare file name's folder is the current one, so a joined path stays relative.
  ASSERT_EQ(path->ops->SetPathText(path, "page.html", -1, 0, 0), 0);
  ASSERT_EQ(path->ops->RemoveLeaf(path), 0);
  ASSERT_EQ(path->ops->GetPathText(path, buffer, sizeof buffer), 0);
  EXPECT_STREQ(buffer, ".");
  path->ops->Release(path);
}

TEST_F(FilesTest, TextThatDoesNotFitIsRefusedWithoutWritingPastTheCapacity) {
  auto* path = Create<PathObject>(kPathObjectClassId, kPathObjectId);
  ASSERT_EQ(path->ops->SetPathText(path, "dir\\leaf.png", -1, 0, 0), 0);  // 12 characters
  // The capacity includes the closing NUL: the 12-character path fits 13 bytes but not 12, and the
  // 8-character leaf fits 9 but not 8. A capacity of 1 has room for the NUL alone.
  static const struct {
    bool leaf;
    int32_t capacity;
    ResultCode want;
  } kCases[] = {
      {false, 13, 0}, {false, 12, hostsim::kHostErrTextTooLong},
      {true, 9, 0},   {true, 8, hostsim::kHostErrTextTooLong},
      {true, 1, hostsim::kHostErrTextTooLong},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << (c.leaf ? "leaf " : "path ") << c.capacity);
    char buffer[32];
    // The filler makes any byte written at or after the capacity show up in the loop below.
    std::memset(buffer, 'x', sizeof buffer);
    const ResultCode got = c.leaf ? path->ops->GetLeafName(path, buffer, c.capacity, 0)
                                  : path->ops->GetPathText(path, buffer, c.capacity);
    EXPECT_EQ(got, c.want);
    // A refused call still leaves an empty string, never a shortened path that could name another
    // file.
    if (c.want == 0) EXPECT_STREQ(buffer, c.leaf ? "leaf.png" : "dir\\leaf.png");
    else EXPECT_EQ(buffer[0], '\0');
    for (size_t i = static_cast<size_t>(c.capacity); i < sizeof buffer; ++i)
      ASSERT_EQ(buffer[i], 'x') << "byte " << i;
  }
  path->ops->Release(path);
}

TEST_F(FilesTest, AccessorReadsTheWholeFileThroughABackslashPath) {
  // The length is given because the content holds a NUL after "GIF89a", where a plain conversion
  // would stop at 6 bytes. The 16 are the 15 characters written and the literal's own closing NUL.
  const std::string content = std::string("GIF89a\0\x01\x02 bytes", 16);
  const std::string platformPath = WriteFile("data.bin", content);
  auto* accessor = Create<FileAccessor>(kFileAccessorClassId, kFileAccessorId);
  ASSERT_NE(accessor, nullptr);
  ASSERT_EQ(accessor->ops->SetFilePath(accessor, platformPath.c_str()), 0);
  int32_t size = -1;
  ASSERT_EQ(accessor->ops->GetFileSize(accessor, &size), 0);
  EXPECT_EQ(size, 16);

  ReadStream* stream = nullptr;
  ASSERT_EQ(accessor->ops->NewReadStream(accessor, 0, &stream), 0);
  char byte = 0;
  // A new stream starts closed, and reading needs OpenStream first.
  EXPECT_EQ(stream->ops->ReadBytes(stream, &byte, 1, 0), hostsim::kHostErrStreamNotOpen);
  ASSERT_EQ(stream->ops->OpenStream(stream, 0, 0), 0);
  std::string read(16, '\0');
  ASSERT_EQ(stream->ops->ReadBytes(stream, read.data(), 16, 0), 0);
  EXPECT_EQ(read, content);
  // The read before took all 16 bytes, so even one more is an error and not a short read.
  EXPECT_EQ(stream->ops->ReadBytes(stream, &byte, 1, 0), hostsim::kHostErrReadPastEnd);
  EXPECT_EQ(stream->ops->CloseStream(stream), 0);
  stream->ops->Release(stream);
  accessor->ops->Release(accessor);
}

TEST_F(FilesTest, MissingFileFailsItsSizeAndItsStream) {
  auto* accessor = Create<FileAccessor>(kFileAccessorClassId, kFileAccessorId);
  int32_t size = -1;
  // An accessor given no path has its own error, distinct from a path that leads to no file.
  EXPECT_EQ(accessor->ops->GetFileSize(accessor, &size), hostsim::kHostErrNoPath);
  const std::string missing = folder.string() + "\\missing.png";
  ASSERT_EQ(accessor->ops->SetFilePath(accessor, missing.c_str()), 0);
  EXPECT_EQ(accessor->ops->GetFileSize(accessor, &size), hostsim::kHostErrFileNotFound);
  EXPECT_EQ(size, 0);
  // A folder is not a file either.
  ASSERT_EQ(accessor->ops->SetFilePath(accessor, folder.c_str()), 0);
  EXPECT_EQ(accessor->ops->GetFileSize(accessor, &size), hostsim::kHostErrFileNotFound);

  ASSERT_EQ(accessor->ops->SetFilePath(accessor, missing.c_str()), 0);
  ReadStream* stream = nullptr;
  // Making the stream succeeds for a missing file; the failure comes only when it is opened.
  ASSERT_EQ(accessor->ops->NewReadStream(accessor, 0, &stream), 0);
  EXPECT_EQ(stream->ops->OpenStream(stream, 0, 0), hostsim::kHostErrFileNotFound);
  stream->ops->Release(stream);
  accessor->ops->Release(accessor);
}

TEST_F(FilesTest, AStreamOpensOnlyARegularFileAndReadsNoMoreThanItHeld) {
  // Neither may block or read for ever: a FIFO no one writes to, a device without end, a folder.
  const std::filesystem::path fifo = folder / "pipe.png";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& special : {fifo.string(), std::string("/dev/zero"), folder.string()}) {
    SCOPED_TRACE(special);
    auto* accessor = Create<FileAccessor>(kFileAccessorClassId, kFileAccessorId);
    ASSERT_EQ(accessor->ops->SetFilePath(accessor, special.c_str()), 0);
    int32_t size = -1;
    EXPECT_EQ(accessor->ops->GetFileSize(accessor, &size), hostsim::kHostErrFileNotFound);
    ReadStream* stream = nullptr;
    ASSERT_EQ(accessor->ops->NewReadStream(accessor, 0, &stream), 0);
    EXPECT_EQ(stream->ops->OpenStream(stream, 0, 0), hostsim::kHostErrFileNotFound);
    char byte = 0;
    // The failed open leaves the stream closed, so a read reports that and not the end of the
    // file.
    EXPECT_EQ(stream->ops->ReadBytes(stream, &byte, 1, 0), hostsim::kHostErrStreamNotOpen);
    stream->ops->Release(stream);
    accessor->ops->Release(accessor);
  }

  // A file that grows after it was opened is read as long as it was.
  const std::string platformPath = WriteFile("growing.bin", "abc");
  auto* accessor = Create<FileAccessor>(kFileAccessorClassId, kFileAccessorId);
  ASSERT_EQ(accessor->ops->SetFilePath(accessor, platformPath.c_str()), 0);
  ReadStream* stream = nullptr;
  ASSERT_EQ(accessor->ops->NewReadStream(accessor, 0, &stream), 0);
  ASSERT_EQ(stream->ops->OpenStream(stream, 0, 0), 0);
  WriteFile("growing.bin", "abcdefgh");
  char read[8] = {};
  // Asking for 8 bytes when 3 are held is refused whole and does not move the position, so the
  // next read still gets "abc" from the start.
  EXPECT_EQ(stream->ops->ReadBytes(stream, read, 8, 0), hostsim::kHostErrReadPastEnd);
  EXPECT_EQ(stream->ops->ReadBytes(stream, read, 3, 0), 0);
  EXPECT_EQ(std::string(read, 3), "abc");
  EXPECT_EQ(stream->ops->ReadBytes(stream, read, 1, 0), hostsim::kHostErrReadPastEnd);
  stream->ops->Release(stream);
  accessor->ops->Release(accessor);
}

TEST_F(FilesTest, InjectedFaultEmptiesTheOutValue) {
  const std::string platformPath = WriteFile("a.bin", "abc");
  auto* accessor = Create<FileAccessor>(kFileAccessorClassId, kFileAccessorId);
  ASSERT_EQ(accessor->ops->SetFilePath(accessor, platformPath.c_str()), 0);
  hostsim::Faults::FailOperation("FileAccessor.NewReadStream", Code(0x80049999u));
  // Starting from a pointer that is not null shows that the failing call itself cleared it. It is
  // never used as a stream.
  ReadStream* stream = reinterpret_cast<ReadStream*>(accessor);  // anything but none
  EXPECT_EQ(accessor->ops->NewReadStream(accessor, 0, &stream), Code(0x80049999u));
  EXPECT_EQ(stream, nullptr);
  hostsim::Faults::Clear();
  accessor->ops->Release(accessor);
}

}  // namespace
