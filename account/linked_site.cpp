/*
 * Reads a site of linked pages from disk and matches it with the frames in which the movie's new
 * members stand. ReadSite walks the pages, using its list of pages as the queue, and settles where
 * each link ends. SiteFrames divides the range of new frames evenly among the pages that could be
 * read. AddSiteToAccount and PrintSite both work from a SiteAccount and that same division, so the
 * account and the summary give the same page numbers and frames. Links hold indices into the list
 * of pages, so its order must not change once they are made.
 */
#include "linked_site.h"

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>

#include "hostsim/memory/handle_allocator.h"
#include "hostsim/files/regular_file.h"
#include "scanner/html_document.h"
#include "support/import_limits.h"

namespace fs = std::filesystem;
using namespace hostsim;

namespace {

// The bound holds for each page, not for the site as a whole.
constexpr int32_t kMostLayersRead = 1000;
constexpr int32_t kPathSize = import_limits::kJoinedPathSize;

// Opens only a regular file, so a FIFO named like a page is never waited on.
std::FILE* OpenPage(const std::string& path) {
  // A refused file and one that fails to open both give null, which ReadSite takes as an
  // unreadable page.
  if (!RegularFileProblem(path).empty()) return nullptr;
  return std::fopen(path.c_str(), "r");
}

}  // namespace

SiteAccount ReadSite(const std::string& firstPage) {
  SiteAccount site;
  const std::string first = fs::absolute(firstPage).string();
  // The separator is taken from the path itself: one backslash anywhere in it selects the
  // backslash, otherwise the slash is used.
  const char separator = first.find('\\') != std::string::npos ? '\\' : '/';
  bool climbed = false;
  const std::string root = FolderOf(first);
  // The first page is listed by its normalised path because pages are compared as plain strings
  // below; a link back to it would otherwise be able to add it a second time.
  site.pages.push_back({NormalisedPath(first, separator, &climbed), LeafOf(first), false});
  std::set<std::string> pastTheLimit;
  const std::shared_ptr<HandleAllocatorObject> handles = MakeObject<HandleAllocatorObject>();
  // The loop goes by index because the body appends to site.pages, which can move its elements; a
  // page appended here is visited in a later round.
  for (size_t index = 0; index < site.pages.size(); ++index) {
    std::FILE* file = OpenPage(site.pages[index].path);
    // An unreadable page keeps its number and its place within the limit, but adds no links.
    if (file == nullptr) continue;
    site.pages[index].readable = true;
    const std::string folder = index == 0 ? root : FolderOf(site.pages[index].path);
    {
      HtmlDocument document(file, handles->Borrow<HandleAllocator>());
      // The file is closed before any layer is looked for, so the scanner must have taken in all
      // it needs when it was constructed.
      std::fclose(file);
      char href[kPathSize];
      // The count goes up for layers without a link too, so a page with links on its first and
      // third layers records layers 1 and 3.
      for (int32_t layer = 1; layer <= kMostLayersRead && document.FindNextLayer() >= 0; ++layer) {
        if (document.ReadLinkTarget(href, kPathSize) != HtmlDocument::LinkRead::kFound) continue;
        SiteLink link;
        link.page = static_cast<int32_t>(index);
        link.layer = layer;
        link.href = href;
        std::string joined;
        // Any verdict but kFollow leaves the link at its defaults: not followed, with target -1.
        link.verdict = ResolveLink(root, folder, link.href, separator, &joined);
        if (link.verdict == LinkVerdict::kFollow) {
          // The pages already listed are searched first, so a link to one of them still finds its
          // target when the list is full; only a new page can fall past the limit.
          for (size_t i = 0; i < site.pages.size(); ++i) {
            if (site.pages[i].path == joined) link.target = static_cast<int32_t>(i);
          }
          if (link.target < 0 &&
              static_cast<int32_t>(site.pages.size()) < import_limits::kMostLinkedPages) {
            // The size before the append is the new page's index: with three pages listed, the
            // target is 3.
            link.target = static_cast<int32_t>(site.pages.size());
            site.pages.push_back({joined, LeafOf(joined), false});
          }
          link.end = link.target >= 0 ? SiteLinkEnd::kPage : SiteLinkEnd::kPastTheLimit;
          if (link.target < 0) pastTheLimit.insert(joined);
        }
        site.links.push_back(link);
      }
    }
  }
  // This waits until the walk is over, because a link's target may still have been in the queue,
  // not yet opened, when the link was recorded. The target is kept so that the page can be named.
  for (SiteLink& link : site.links) {
    if (link.end == SiteLinkEnd::kPage && !site.pages[link.target].readable) {
      link.end = SiteLinkEnd::kUnreadable;
    }
  }
  site.pagesPastTheLimit = static_cast<int32_t>(pastTheLimit.size());
  return site;
}

namespace {

// Where a link leads, as one phrase: the page, or why it leads nowhere.
std::string LinkEnd(const SiteAccount& site, const SiteLink& link) {
  // Targets count from 0 and are shown from 1, so target 2 reads as page 3. A link the rules
  // refused leaves the switch and is explained by its verdict.
  switch (link.end) {
    case SiteLinkEnd::kPage:
      return "page " + std::to_string(link.target + 1) + " " + site.pages[link.target].name;
    case SiteLinkEnd::kUnreadable:
      return "not followed: " + site.pages[link.target].name + " could not be read";
    case SiteLinkEnd::kPastTheLimit:
      return "not followed: past the " + std::to_string(import_limits::kMostLinkedPages) +
             " pages the import takes";
    case SiteLinkEnd::kNotFollowed:
      break;
  }
  return std::string("not followed: the link ") + LinkVerdictText(link.verdict);
}

}  // namespace

namespace {

// The frames the import filled, shared evenly among the pages it read: every page takes the
// first page's span, one after another.
struct SiteFrames {
  std::map<MemberKey, std::set<int32_t>> framesOf;  // the frames each new member stands in
  std::vector<int32_t> readIndex;                   // per page, its place among those read
  int32_t read = 0;
  int32_t first = 0;
  // Frames per page; 0 when no new member has a frame, no page was read, or there are fewer frames
  // than pages read.
  int32_t span = 0;

  SiteFrames(const SiteAccount& site, const MovieModel& movie, const std::set<MemberKey>& before) {
    std::set<int32_t> frames;
    for (const auto& [number, frame] : movie.frames) {
      for (const auto& [channel, cell] : frame.sprites) {
        const MemberKey key{cell.member.castLib, cell.member.member};
        // Sprites of members that were there before are left out, so the movie's own score does
        // not widen the range that is divided.
        if (!cell.Occupied() || before.count(key) != 0) continue;
        frames.insert(number);
        framesOf[key].insert(number);
      }
    }
    // Unreadable pages keep -1 and take up no frames: for pages read, unreadable and read the
    // places are 0, -1 and 1, so the third page follows directly on the first.
    readIndex.assign(site.pages.size(), -1);
    for (size_t i = 0; i < site.pages.size(); ++i) {
      if (site.pages[i].readable) readIndex[i] = read++;
    }
    first = frames.empty() ? 0 : *frames.begin();
    // New frames 5 to 34 over three pages read give (34 - 5 + 1) / 3 = 10 frames each, starting at
    // 5, 15 and 25. The division drops any remainder.
    span = frames.empty() || read == 0 ? 0 : (*frames.rbegin() - first + 1) / read;
  }
  // The page's first frame, 0 when it has none.
  int32_t FirstOf(int32_t page) const {
    return span == 0 || readIndex[page] < 0 ? 0 : first + readIndex[page] * span;
  }
  std::string Text(int32_t page) const {
    const int32_t start = FirstOf(page);
    if (start == 0) return "no frames";
    return "frames " + std::to_string(start) + " to " + std::to_string(start + span - 1);
  }
};

}  // namespace

// The account's layers must be filled in already and its site list must be empty, since links
// index that list by their page's number in `site`.
void AddSiteToAccount(const SiteAccount& site, const MovieModel& movie,
                      const std::set<MemberKey>& before, PageAccount* account) {
  const SiteFrames spans(site, movie, before);
  for (size_t i = 0; i < site.pages.size(); ++i) {
    account->pages.push_back("page " + std::to_string(i + 1) + " " + site.pages[i].path + ": " +
                             (site.pages[i].readable ? "read" : "could not be read"));
    PageAccount::SitePage page;
    page.name = site.pages[i].name;
    page.firstFrame = spans.FirstOf(static_cast<int32_t>(i));
    page.lastFrame = page.firstFrame > 0 ? page.firstFrame + spans.span - 1 : 0;
    account->site.push_back(page);
  }
  for (const SiteLink& link : site.links) {
    const std::string where = site.pages[link.page].name + " layer " +
                              std::to_string(link.layer) + " \"" + link.href + "\"";
    account->links.push_back(where + ": " + LinkEnd(site, link));
    account->site[link.page].links.push_back("layer " + std::to_string(link.layer) + " \"" +
                                             link.href + "\": " + LinkEnd(site, link));
    // Pushed in step with the page's links, so that the same position in both lists means the same
    // link; -1 stands for one that reaches no page.
    account->site[link.page].targets.push_back(link.end == SiteLinkEnd::kPage ? link.target : -1);
    if (link.end == SiteLinkEnd::kPage) continue;
    CheckItem item;
    item.finding = link.end == SiteLinkEnd::kPastTheLimit;
    item.kind = item.finding ? "page-past-the-limit" : "link-not-followed";
    // The account's layers belong to the first page only, so links of other pages get no layer or
    // place. The upper bound is needed because those layers were not counted by this walk.
    if (link.page == 0 && link.layer >= 1 &&
        static_cast<size_t>(link.layer) <= account->layers.size()) {
      item.layer = link.layer;
      item.place = account->layers[link.layer - 1].place;
    }
    item.text = item.finding
                    ? where + " names a page past the " +
                          std::to_string(import_limits::kMostLinkedPages) +
                          " the import takes: the page is not imported and the button leads "
                          "nowhere; link fewer pages from the site, or import the rest apart"
                    : where + " is " + LinkEnd(site, link) + "; its button leads nowhere";
    account->items.push_back(item);
  }
}

void PrintSite(std::ostream& out, const SiteAccount& site, const MovieModel& movie,
               const std::set<MemberKey>& before, bool navigation) {
  const SiteFrames spans(site, movie, before);
  const auto& framesOf = spans.framesOf;
  const int32_t read = spans.read;
  const int32_t first = spans.first;
  const int32_t span = spans.span;
  auto frameText = [&](int32_t page) { return spans.Text(page); };

  // The second number includes the first page and any unreadable ones, but not those past the
  // limit.
  out << "pages: " << read << " read of " << site.pages.size() << " linked\n";
  for (size_t i = 0; i < site.pages.size(); ++i) {
    out << "  page " << i + 1 << " " << site.pages[i].name << ": "
        << (site.pages[i].readable ? frameText(static_cast<int32_t>(i)) : "could not be read")
        << "\n";
  }
  if (site.pagesPastTheLimit > 0) {
    out << "  " << site.pagesPastTheLimit << " linked page(s) past the "
        << import_limits::kMostLinkedPages << " the import takes, not read\n";
  }

  // A member whose sprites stand in the frames of more than one page.
  std::vector<std::string> shared;
  for (const auto& [key, used] : framesOf) {
    // Without a span there is nothing to divide by, and no member is reported as shared.
    if (span == 0) break;
    std::set<int32_t> pages;
    // This gives a place among the pages read, not a page number: with first 5 and span 10, frame
    // 14 falls to 0 and frame 15 to 1.
    for (int32_t frame : used) pages.insert((frame - first) / span);
    if (pages.size() < 2) continue;
    // The movie may have no member for the key; the line then gives the number alone.
    const MemberData* member = movie.Member(MemberRef{key.castLib, key.member});
    shared.push_back("member " + std::to_string(key.member) +
                     (member != nullptr && member->name ? " \"" + *member->name + "\"" : "") +
                     " on " + std::to_string(pages.size()) + " pages");
  }
  out << "members whose sprites stand on more than one page: " << shared.size() << "\n";
  for (const std::string& line : shared) out << "  " << line << "\n";

  out << "links: " << site.links.size()
      << (navigation ? "" : " (no navigation: Import Rollover Behaviors as Norvo was off)") << "\n";
  for (const SiteLink& link : site.links) {
    out << "  " << site.pages[link.page].name << " layer " << link.layer << " \"" << link.href
        << "\": ";
    // The wording matches LinkEnd, except that a followed link also shows its target's frames, as
    // in "page 2 b.htm, frames 15 to 24".
    switch (link.end) {
      case SiteLinkEnd::kPage:
        out << "page " << link.target + 1 << " " << site.pages[link.target].name << ", "
            << frameText(link.target);
        break;
      case SiteLinkEnd::kUnreadable:
        out << "not followed: " << site.pages[link.target].name << " could not be read";
        break;
      case SiteLinkEnd::kPastTheLimit:
        out << "not followed: past the " << import_limits::kMostLinkedPages
            << " pages the import takes";
        break;
      case SiteLinkEnd::kNotFollowed:
        out << "not followed: the link " << LinkVerdictText(link.verdict);
        break;
    }
    out << "\n";
  }
}
