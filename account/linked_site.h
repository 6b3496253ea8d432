// The site a linked-pages import reads, as the tool reads it again after the run: the pages in the
// order the import takes them and every layer's link, with where it leads or why it is not
// followed. It reads the pages with the module's own scanner and link rules, compiled in, and
// the score the import wrote for the frames of each page; the module reports none of it.
#pragma once

#include <cstdint>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "hostsim/movie/movie_model.h"
#include "import/link_rules.h"
#include "page_check.h"
#include "summary.h"

struct SitePage {
  std::string path;     // the joined path, as the import compares pages
  std::string name;     // its file name
  bool readable = false;
};

// Why a link leads nowhere beyond the rules' verdicts.
enum class SiteLinkEnd { kPage, kNotFollowed, kPastTheLimit, kUnreadable };

struct SiteLink {
  int32_t page = 0;       // the linking page's index in SiteAccount::pages
  int32_t layer = 0;      // its layer, counted from 1 in page order
  std::string href;       // as written
  LinkVerdict verdict = LinkVerdict::kNoPage;
  SiteLinkEnd end = SiteLinkEnd::kNotFollowed;
  int32_t target = -1;    // the page it leads to, for kPage and kUnreadable
};

struct SiteAccount {
  std::vector<SitePage> pages;  // at most import_limits::kMostLinkedPages
  std::vector<SiteLink> links;
  // The pages a link could not take for the limit, counted once each.
  int32_t pagesPastTheLimit = 0;
};

// Walks the site from `firstPage` as the import does: breadth-first, each page once, at most
// import_limits::kMostLinkedPages, only regular files opened. Layers are read to the page's end
// or to the check's bound of 1000 layers.
SiteAccount ReadSite(const std::string& firstPage);

// The summary's lines for a site import: each page read with its frames, the members whose
// sprites stand on more than one page, and each link with where it goes or why not; with
// `navigation` false (behaviours off) the links are said to lead nowhere in the movie.
void PrintSite(std::ostream& out, const SiteAccount& site, const hostsim::MovieModel& movie,
               const std::set<MemberKey>& before, bool navigation);

// The check's account of the site: a line per page and per link, a note `link-not-followed` for
// each link that leads nowhere with its reason, and a finding `page-past-the-limit` for each page
// a link names past the pages the import takes. A link of the chosen page is placed at its layer.
// `movie` gives each page's frames for the report.
void AddSiteToAccount(const SiteAccount& site, const hostsim::MovieModel& movie,
                      const std::set<MemberKey>& before, PageAccount* account);
