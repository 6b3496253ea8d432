// libFuzzer target over the whole import: a fuzzed page whose image sources point into a small
// folder of fuzzed image files, imported through the stand-in host exactly as lumora-import does
// it (the module is loaded once and kept for the whole run). After every input the host's ledger
// must show nothing more than before it: a reference, handle, lock, value or global block left over
// is a leak, and the target aborts on it, as it does when the module could not be started or the
// loader objects.
//
// Input: one byte of dialog answers, one byte naming the host call to fail (0: none), then the
// page and up to four image files, split at the separator "\n#img\n". The n-th file is written
// as "n.png", "n.gif", "n.jpg", "n.png" by turn; the seeds' pages name those files.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "hostsim/core/faults.h"
#include "hostsim/core/host_codes.h"
#include "hostsim/core/ledger.h"
#include "hostsim/movie/movie_model.h"
#include "hostsim/session/import_session.h"
#include "hostsim/session/standard_host.h"
#include "winapi/control.h"

namespace fs = std::filesystem;
using namespace hostsim;

namespace {

constexpr std::string_view kSeparator = "\n#img\n";
constexpr size_t kMaxImages = 4;
const char* const kImageNames[kMaxImages] = {"1.png", "2.gif", "3.jpg", "4.png"};

struct Session {
  fs::path folder;
  StandardHost standard;
  MovieModel pristine;
};

Session& TheSession() {
  static Session* session = [] {
    char pattern[] = "/tmp/whole_import_fuzz.XXXXXX";
    if (::mkdtemp(pattern) == nullptr) std::abort();
    auto* made = new Session{pattern, StandardHost{}, MovieModel{}};
    made->pristine = made->standard.movie();
    std::atexit([] { fs::remove_all(TheSession().folder); });
    return made;
  }();
  return *session;
}

void WriteFile(const fs::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) std::abort();
}

// Operations that give something back to the host.
const std::set<std::string> kGivesBack = {"ValueUtilities.DropValue", "HandleAllocator.HandleUnlock",
                                          "HandleAllocator.HandleFree", "HostAllocator.FreeBlock"};

bool Unchanged(const LedgerSnapshot& before, const LedgerSnapshot& after) {
  return after.references == before.references && after.handles == before.handles &&
         after.lockedHandles == before.lockedHandles && after.values == before.values &&
         after.globalBlocks == before.globalBlocks && after.overReleases == before.overReleases;
}

[[noreturn]] void Finding(const char* what, const ImportOutcome& outcome) {
  std::fprintf(stderr, "whole_import_fuzz: %s (result %s)\n", what,
               outcome.result ? ResultText(*outcome.result).c_str() : "none");
  if (!outcome.error.empty()) std::fprintf(stderr, "  %s\n", outcome.error.c_str());
  const LedgerSnapshot& left = outcome.ledger;
  std::fprintf(stderr,
               "  references %lld, handles %lld, locked %lld, values %lld, global blocks %lld, "
               "over-releases %lld\n",
               static_cast<long long>(left.references), static_cast<long long>(left.handles),
               static_cast<long long>(left.lockedHandles), static_cast<long long>(left.values),
               static_cast<long long>(left.globalBlocks), static_cast<long long>(left.overReleases));
  for (const std::string& call : outcome.injected) std::fprintf(stderr, "  failed: %s\n", call.c_str());
  for (const std::string& holder : outcome.holders) std::fprintf(stderr, "  held: %s\n", holder.c_str());
  for (const std::string& problem : outcome.problems) {
    std::fprintf(stderr, "  loader: %s\n", problem.c_str());
  }
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  Session& session = TheSession();
  const uint8_t answers = data[0];
  const uint8_t failCall = data[1];
  std::string_view rest(reinterpret_cast<const char*>(data + 2), size - 2);

  std::vector<std::string_view> parts;
  for (size_t at = rest.find(kSeparator); at != std::string_view::npos && parts.size() < kMaxImages;
       at = rest.find(kSeparator)) {
    parts.push_back(rest.substr(0, at));
    rest.remove_prefix(at + kSeparator.size());
  }
  parts.push_back(rest);

  WriteFile(session.folder / "page.html", parts[0]);
  for (size_t i = 0; i < kMaxImages; ++i) {
    const fs::path image = session.folder / kImageNames[i];
    if (i + 1 < parts.size()) {
      WriteFile(image, parts[i + 1]);
    } else {
      fs::remove(image);
    }
  }

  // Every input starts from the same empty movie and a fresh desktop.
  MovieModel& movie = session.standard.movie();
  movie = session.pristine;
  *movie.media = MediaTable{};
  if (answers & 0x80) {
    SelectionValue selection;
    if (ParseSelection("[[2, 3, 1, 4]]", &selection)) movie.scoreSelection = selection;
  }
  WinapiReset();
  Faults::Clear();

  ImportRequest request;
  request.modulePath = LM_FUZZ_MODULE_PATH;
  request.page = (session.folder / "page.html").string();
  request.toScore = (answers & 1) != 0;
  request.rolloverBehaviours = (answers & 2) != 0;
  request.registrationItem = ((answers >> 2) & 3) % 3;
  request.colorItem = ((answers >> 4) & 3) % 3;
  request.failCall = failCall;
  request.faultCode = kHostErrRefused;

  const size_t problemsBefore = session.standard.loader().problems().size();
  const LedgerSnapshot before = Ledger::Snapshot();
  const ImportOutcome outcome = RunImportSession(session.standard, request);
  if (!outcome.result) Finding("the import did not run", outcome);
  // A host that refuses to take something back keeps it on its own books; that is no leak.
  const bool refusedGivingBack =
      !outcome.injected.empty() && kGivesBack.count(outcome.injected.front()) != 0;
  if (!refusedGivingBack && !Unchanged(before, outcome.ledger)) {
    Finding("the ledger is not empty after the import", outcome);
  }
  if (outcome.problems.size() != problemsBefore) Finding("the loader objected", outcome);
  return 0;
}
