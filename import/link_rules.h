// The rules a layer's link is judged by, which the linked-pages import follows and the tools'
// account of a site reads too.
#pragma once

#include <string>

// Why a link is followed or not, in the order the checks are made.
enum class LinkVerdict {
  kFollow,
  kNoPage,          // empty, or only a #fragment
  kHasScheme,       // "http:", "mailto:", "javascript:", a drive letter
  kAbsolute,        // begins with a separator: not relative to the page
  kHasQuery,        // a ?query names what a server makes, not the exported file
  kNotHtml,         // the file's name does not end in .htm or .html
  kOutsideFolder,   // it resolves above the chosen page's folder
  kTooLong,         // the joined path does not fit the import's path size
};

// A short phrase for the verdict, as the tools print it ("has a scheme", ...).
const char* LinkVerdictText(LinkVerdict verdict);

// Judges `href` as written on a page whose folder is `pageFolder`, for a site whose chosen page
// lies in `rootFolder` (both without a trailing separator). A #fragment is dropped first. On
// kFollow, `joined` is the page's path: the folder, then the link, with `separator` between the
// components and "." and ".." components resolved; two links name the same page exactly when
// their joined paths are equal byte for byte.
LinkVerdict ResolveLink(const std::string& rootFolder, const std::string& pageFolder,
                        const std::string& href, char separator, std::string* joined);

// A path with its "." components dropped and each ".." taking away the component before it,
// written with `separator`; *climbed is set when a ".." found nothing left to take away.
std::string NormalisedPath(const std::string& path, char separator, bool* climbed);

// The folder of a joined path (everything before its last separator) and its leaf.
std::string FolderOf(const std::string& path);
std::string LeafOf(const std::string& path);
