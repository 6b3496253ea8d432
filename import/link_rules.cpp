// The rules a layer's link is judged by: only a relative link to an exported page inside the
// chosen page's folder is followed, so an import never reads past the site the author picked.
#include <cstddef>

#include "import/link_rules.h"

#include "support/import_limits.h"

namespace {

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool EndsWithFolded(const std::string& text, const char* suffix) {
  const std::string want(suffix);
  if (text.size() < want.size()) return false;
  const size_t from = text.size() - want.size();
  for (size_t i = 0; i < want.size(); ++i) {
    if (Lower(text[from + i]) != want[i]) return false;
  }
  return true;
}

}  // namespace

const char* LinkVerdictText(LinkVerdict verdict) {
  switch (verdict) {
    case LinkVerdict::kFollow: return "followed";
    case LinkVerdict::kNoPage: return "names no page";
    case LinkVerdict::kHasScheme: return "has a scheme";
    case LinkVerdict::kAbsolute: return "is not relative";
    case LinkVerdict::kHasQuery: return "has a query";
    case LinkVerdict::kNotHtml: return "is not an .htm or .html file";
    case LinkVerdict::kOutsideFolder: return "lies outside the page's folder";
    case LinkVerdict::kTooLong: return "is too long";
  }
  return "not followed";
}

std::string NormalisedPath(const std::string& path, char separator, bool* climbed) {
  *climbed = false;
  std::string out;
  size_t keep = 0;  // the part of `out` no ".." may take away: the root
  size_t at = 0;
  if (!path.empty() && IsSeparator(path[0])) {
    out.push_back(separator);
    keep = 1;
    at = 1;
  }
  while (at <= path.size()) {
    size_t end = at;
    while (end < path.size() && !IsSeparator(path[end])) ++end;
    const std::string part = path.substr(at, end - at);
    at = end + 1;
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (out.size() <= keep) {
        *climbed = true;
        continue;
      }
      size_t cut = out.size();
      while (cut > keep && out[cut - 1] != separator) --cut;
      // The separator before the component goes with it, unless it is the root's.
      out.erase(cut > keep ? cut - 1 : cut);
      continue;
    }
    if (out.size() > keep) out.push_back(separator);
    out += part;
  }
  return out;
}

std::string FolderOf(const std::string& path) {
  size_t cut = path.size();
  while (cut > 0 && !IsSeparator(path[cut - 1])) --cut;
  if (cut == 0) return ".";
  if (cut == 1) return path.substr(0, 1);
  return path.substr(0, cut - 1);
}

std::string LeafOf(const std::string& path) {
  size_t cut = path.size();
  while (cut > 0 && !IsSeparator(path[cut - 1])) --cut;
  return path.substr(cut);
}

LinkVerdict ResolveLink(const std::string& rootFolder, const std::string& pageFolder,
                        const std::string& href, char separator, std::string* joined) {
  joined->clear();
  const std::string link = href.substr(0, href.find('#'));
  if (link.empty()) return LinkVerdict::kNoPage;
  // A colon before any separator, query or fragment begins a scheme (or a drive).
  for (char c : link) {
    if (c == ':') return LinkVerdict::kHasScheme;
    if (IsSeparator(c) || c == '?') break;
  }
  if (IsSeparator(link[0])) return LinkVerdict::kAbsolute;
  if (link.find('?') != std::string::npos) return LinkVerdict::kHasQuery;
  if (!EndsWithFolded(link, ".html") && !EndsWithFolded(link, ".htm")) {
    return LinkVerdict::kNotHtml;
  }
  bool climbed = false;
  const std::string root = NormalisedPath(rootFolder, separator, &climbed);
  const std::string path = NormalisedPath(pageFolder + separator + link, separator, &climbed);
  // Inside the root: the root's own components, then at least one more.
  const bool inside = !climbed && path.size() > root.size() &&
                      path.compare(0, root.size(), root) == 0 &&
                      (root.empty() || root.back() == separator || path[root.size()] == separator);
  if (!inside) return LinkVerdict::kOutsideFolder;
  if (path.size() >= static_cast<size_t>(import_limits::kJoinedPathSize)) {
    return LinkVerdict::kTooLong;
  }
  *joined = path;
  return LinkVerdict::kFollow;
}
