// Replacing a file through a temporary and a rename, as --save and the preference store do: what
// each kind of target becomes, that a link is followed and kept, that a special file is refused
// and left as it was, and that no temporary is ever left beside the target.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>

#include "hostsim/files/replace_file.h"

namespace fs = std::filesystem;

namespace {

class ReplaceFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = fs::path(testing::TempDir()) /
             ("replace_file_" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) +
              "_" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
  }
  void TearDown() override { fs::remove_all(folder); }

  std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  std::set<std::string> Names() {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename());
    return names;
  }

  fs::path folder;
};

TEST_F(ReplaceFileTest, RegularFilesAndLinksToThemAreReplacedAndNothingIsLeftBeside) {
  const struct {
    const char* name;
    std::function<void(const fs::path&)> make;  // what stands at folder/"target" before
    std::set<std::string> after;                // the folder's names afterwards
    const char* written;                        // the file that holds the new text
  } kCases[] = {
      {"nothing yet", [](const fs::path&) {}, {"target"}, "target"},
      {"a regular file", [](const fs::path& f) { std::ofstream(f / "target") << "old"; },
       {"target"}, "target"},
      {"a link to a regular file",
       [](const fs::path& f) {
         std::ofstream(f / "real") << "old";
         fs::create_symlink("real", f / "target");
       },
       {"real", "target"}, "real"},
      {"a link to where nothing is yet",
       [](const fs::path& f) { fs::create_symlink("later", f / "target"); },
       {"later", "target"}, "later"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(folder);
    fs::create_directories(folder);
    c.make(folder);
    std::string error;
    ASSERT_TRUE(hostsim::ReplaceFileContents((folder / "target").string(), "new text", &error))
        << error;
    EXPECT_EQ(Names(), c.after);
    EXPECT_EQ(Read(folder / c.written), "new text");
  }
  EXPECT_TRUE(fs::is_symlink(folder / "target")) << "a link stays a link";
}

TEST_F(ReplaceFileTest, AnExistingFileKeepsItsPermissions) {
  const fs::path target = folder / "movie.json";
  std::ofstream(target) << "old";
  ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
  std::string error;
  ASSERT_TRUE(hostsim::ReplaceFileContents(target.string(), "new", &error)) << error;
  struct stat info {};
  ASSERT_EQ(::stat(target.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);
}

TEST_F(ReplaceFileTest, SpecialFilesAreRefusedAndLeftAsTheyWere) {
  const fs::path fifo = folder / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  fs::create_directories(folder / "sub");
  fs::create_symlink("fifo", folder / "to-fifo");
  fs::create_symlink("/dev/null", folder / "to-device");
  fs::create_symlink("loop-b", folder / "loop-a");
  fs::create_symlink("loop-a", folder / "loop-b");
  const std::set<std::string> before = Names();
  const struct {
    const char* name;
    const char* says;
  } kCases[] = {
      {"fifo", "a FIFO"},          {"sub", "a folder"},
      {"to-fifo", "a FIFO"},       {"to-device", "a device"},
      {"loop-a", "symbolic-link loop"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::string path = (folder / c.name).string();
    std::string error;
    EXPECT_FALSE(hostsim::ReplaceFileContents(path, "text", &error));
    EXPECT_THAT(error, ::testing::HasSubstr(path));
    EXPECT_THAT(error, ::testing::HasSubstr(c.says));
  }
  EXPECT_EQ(Names(), before);
  EXPECT_TRUE(fs::is_fifo(fifo));
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
  std::string error;
  EXPECT_FALSE(hostsim::ReplaceFileContents((folder / "gone" / "x").string(), "text", &error));
  EXPECT_THAT(error, ::testing::HasSubstr("gone"));
}

// What a write stopped in its middle leaves. The writer runs in a child process whose hook,
// called when half the text is written, counts the names in the folder (what another program
// would see then) and, in most rows, sends the process a signal that ends it.
int gEndingSignal = 0;
const char* gWatchedFolder = nullptr;
int gNamesDuringWrite = -1;

void AtMidWrite() {
  gNamesDuringWrite = 0;
  for (const auto& entry : fs::directory_iterator(gWatchedFolder)) {
    (void)entry;
    ++gNamesDuringWrite;
  }
  if (gEndingSignal != 0) ::raise(gEndingSignal);
}

TEST_F(ReplaceFileTest, AWriteEndedInItsMiddleLeavesTheOldFileAndNoTemporary) {
  const struct {
    const char* what;
    bool named;   // the named temporary, as where the file system has no unnamed files
    int signal;   // 0: the write goes on to its end
    size_t left;  // temporaries left beside the target
  } kCases[] = {
      {"unnamed, not stopped", false, 0, 0},
      {"unnamed, SIGTERM", false, SIGTERM, 0},
      {"unnamed, SIGINT", false, SIGINT, 0},
      {"unnamed, SIGHUP", false, SIGHUP, 0},
      {"unnamed, SIGKILL", false, SIGKILL, 0},
      {"named, not stopped", true, 0, 0},
      {"named, SIGTERM", true, SIGTERM, 0},
      {"named, SIGINT", true, SIGINT, 0},
      {"named, SIGHUP", true, SIGHUP, 0},
      {"named, SIGKILL", true, SIGKILL, 1},  // what only SIGKILL can leave, as documented
  };
  const std::string text(1 << 20, 'n');
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path target = folder / "movie.json";
    std::ofstream(target) << "old";
    const std::string watched = folder.string();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      gEndingSignal = c.signal;
      gWatchedFolder = watched.c_str();
      hostsim::replace_file_testing::SetMidWriteHook(&AtMidWrite);
      hostsim::replace_file_testing::SetNamedTemporaryOnly(c.named);
      std::string error;
      const bool replaced = hostsim::ReplaceFileContents(target.string(), text, &error);
      // Exit status: the names seen at the hook, or 100 for a failed write.
      ::_exit(replaced ? gNamesDuringWrite : 100);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    if (c.signal == 0) {
      ASSERT_TRUE(WIFEXITED(status)) << status;
      // While the text was written, only the target was there to see, or the named temporary
      // beside it.
      EXPECT_EQ(WEXITSTATUS(status), c.named ? 2 : 1);
      EXPECT_EQ(Read(target), text);
      EXPECT_EQ(Names(), std::set<std::string>{"movie.json"});
      continue;
    }
    ASSERT_TRUE(WIFSIGNALED(status)) << "the signal's own ending, as without the writer";
    EXPECT_EQ(WTERMSIG(status), c.signal);
    EXPECT_EQ(Read(target), "old");
    std::set<std::string> names = Names();
    EXPECT_EQ(names.erase("movie.json"), 1u);
    EXPECT_EQ(names.size(), c.left);
    for (const std::string& name : names) EXPECT_EQ(name.rfind(".movie.json.", 0), 0u) << name;
  }
}

// A text written as it is made: the target keeps its old bytes until the last piece is written,
// and a writer that gives up, throws, or whose piece cannot be written leaves it as it was and
// nothing beside it, with the reason named; both kinds of new file.
TEST_F(ReplaceFileTest, AStreamedTextReplacesTheTargetOnlyWhenWhole) {
  const fs::path target = folder / "report.html";
  const struct {
    const char* what;
    std::function<bool(const hostsim::TextPut&, std::string*)> write;
    const char* reason;  // in the error; none when the target is replaced
  } kCases[] = {
      {"whole",
       [&](const hostsim::TextPut& put, std::string*) {
         for (int i = 0; i < 1000; ++i) {
           if (Read(target) != "old") return false;  // nothing shows before the end
           if (!put(std::string(1000, static_cast<char>('a' + i % 26)))) return false;
         }
         return true;
       },
       nullptr},
      {"gives up",
       [](const hostsim::TextPut& put, std::string* why) {
         put("half");
         *why = "the pictures ran out";
         return false;
       },
       "the pictures ran out"},
      {"throws",
       [](const hostsim::TextPut& put, std::string*) -> bool {
         put("half");
         throw std::bad_alloc();
       },
       "the text could not be made: std::bad_alloc"},
      {"a piece not written",  // past the file size limit set below
       [](const hostsim::TextPut& put, std::string*) {
         return put(std::string(1 << 10, 'x')) && put(std::string(1 << 16, 'y'));
       },
       "File too large"},
  };
  for (const bool named : {false, true}) {
    hostsim::replace_file_testing::SetNamedTemporaryOnly(named);
    for (const auto& c : kCases) {
      SCOPED_TRACE(std::string(c.what) + (named ? ", named" : ", unnamed"));
      std::ofstream(target) << "old";
      std::string error;
      // The system refuses a write past this process's file size limit, and says so.
      rlimit was{};
      ::getrlimit(RLIMIT_FSIZE, &was);
      const bool limited = std::string(c.what) == "a piece not written";
      if (limited) {
        ::signal(SIGXFSZ, SIG_IGN);
        rlimit small = was;
        small.rlim_cur = 1 << 12;
        ::setrlimit(RLIMIT_FSIZE, &small);
      }
      const bool replaced = hostsim::ReplaceFileWith(target.string(), c.write, &error);
      if (limited) {
        ::setrlimit(RLIMIT_FSIZE, &was);
        ::signal(SIGXFSZ, SIG_DFL);
      }
      EXPECT_EQ(Names(), std::set<std::string>{"report.html"});
      if (c.reason == nullptr) {
        EXPECT_TRUE(replaced) << error;
        std::string whole;
        for (int i = 0; i < 1000; ++i) whole += std::string(1000, static_cast<char>('a' + i % 26));
        EXPECT_EQ(Read(target), whole);
      } else {
        EXPECT_FALSE(replaced);
        EXPECT_EQ(Read(target), "old");
        EXPECT_EQ(error, "cannot write " + target.string() + ": " + c.reason);
      }
    }
  }
  hostsim::replace_file_testing::SetNamedTemporaryOnly(false);
}

TEST_F(ReplaceFileTest, ReplacingALinkItselfWritesNothingThroughIt) {
  const fs::path outside = folder / "outside";
  fs::create_directories(outside / "sub");
  fs::create_directories(folder / "render");
  std::ofstream(outside / "passwd") << "root";
  fs::create_symlink(outside / "passwd", folder / "render" / "to-file");
  fs::create_symlink(outside / "sub", folder / "render" / "to-folder");
  fs::create_symlink(outside / "nothing", folder / "render" / "dangling");
  ASSERT_EQ(::mkfifo((folder / "render" / "fifo").c_str(), 0600), 0);
  for (const char* name : {"to-file", "to-folder", "dangling"}) {
    SCOPED_TRACE(name);
    const fs::path path = folder / "render" / name;
    std::string error;
    ASSERT_TRUE(hostsim::ReplaceFileContents(path.string(), "picture", &error,
                                             hostsim::LinkRule::kReplaceLink))
        << error;
    EXPECT_FALSE(fs::is_symlink(path));
    EXPECT_TRUE(fs::is_regular_file(path));
    EXPECT_EQ(Read(path), "picture");
  }
  EXPECT_EQ(Read(outside / "passwd"), "root");
  EXPECT_TRUE(fs::is_empty(outside / "sub"));
  EXPECT_FALSE(fs::exists(outside / "nothing"));
  // A special file is refused as with links followed.
  std::string error;
  EXPECT_FALSE(hostsim::ReplaceFileContents((folder / "render" / "fifo").string(), "picture",
                                            &error, hostsim::LinkRule::kReplaceLink));
  EXPECT_THAT(error, ::testing::HasSubstr("a FIFO"));
  EXPECT_TRUE(fs::is_fifo(folder / "render" / "fifo"));
}

// In a folder every user may write to and that is sticky, as /tmp is, a link another user made
// is not followed (the kernel's protected_symlinks would not follow it either, and this code reads
// links itself); this user's own link, or one the folder's owner made, is. In a folder that is
// not shared, a link of any owner is followed as before.
TEST_F(ReplaceFileTest, ALinkAnotherUserPlantedInAStickySharedFolderIsRefused) {
  const fs::path outside = folder / "outside";
  fs::create_directories(outside);
  std::ofstream(outside / "victim") << "precious";
  const uid_t stranger = ::geteuid() == 65534 ? 65533 : 65534;
  const struct {
    const char* what;
    mode_t folderMode;
    bool strangersLink;
    bool followed;
  } kCases[] = {
      {"sticky and shared, a stranger's link", 01777, true, false},
      {"sticky and shared, this user's link", 01777, false, true},
      {"shared, not sticky, a stranger's link", 0777, true, true},
      {"sticky, not shared, a stranger's link", 01755, true, true},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    const fs::path shared = folder / "shared";
    fs::remove_all(shared);
    fs::create_directories(shared);
    std::ofstream(outside / "victim", std::ios::trunc) << "precious";
    const fs::path link = shared / "report.html";
    fs::create_symlink(outside / "victim", link);
    if (c.strangersLink && ::lchown(link.c_str(), stranger, static_cast<gid_t>(-1)) != 0) {
      GTEST_SKIP() << "this user cannot give a link to another (not root)";
    }
    ASSERT_EQ(::chmod(shared.c_str(), c.folderMode), 0);
    std::string error;
    const bool written = hostsim::ReplaceFileContents(link.string(), "report", &error);
    EXPECT_EQ(written, c.followed) << error;
    EXPECT_EQ(Read(outside / "victim"), c.followed ? "report" : "precious");
    EXPECT_TRUE(fs::is_symlink(link)) << "the link is left where it is";
    if (!c.followed) {
      EXPECT_THAT(error, ::testing::HasSubstr(link.string() + " is a symbolic link that another "
                                              "user (uid " + std::to_string(stranger) + ") made"));
      EXPECT_THAT(error, ::testing::HasSubstr("a folder every user may write to"));
    }
    ::chmod(shared.c_str(), 0755);
  }
}

}  // namespace
