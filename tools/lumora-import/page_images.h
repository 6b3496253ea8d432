// What lumora-import tells the author about images that did not become members: it reads the
// page's img sources itself and asks the stand-in host's own readers about each one left over, so
// the summary names the reason the host had (no such file, not an image, a reader not installed,
// a corrupt file) without the module having to report anything beyond its message box.
#pragma once

#include <string>
#include <vector>

struct SkippedImage {
  std::string source;  // as the page writes it
  std::string reason;
};

// The img sources of `page` not matched, leaf name by leaf name, by `importedNames` (the names of
// the bitmap members this import created), with the reason for each. `readers` are the installed
// reader names.
std::vector<SkippedImage> FindSkippedImages(const std::string& page,
                                            std::vector<std::string> importedNames,
                                            const std::vector<std::string>& readers);
