// What lumora-import tells the author about images that did not become members, from what the
// stand-in host answered while the import ran (IdentifyFile and each reader's DecodeInto, kept in
// the session's image records): no such file, not an image, no reader of its format installed, or
// the reader's own refusal. The module reports nothing beyond its message box, and the tool reads
// neither the page nor the images again, so the reasons are the host's and the images are those
// the host was asked about: one the import drops before any host call is not among them.
#pragma once

#include <string>
#include <vector>

#include "hostsim/imaging/image_log.h"

struct SkippedImage {
  // The image's source as the page wrote it, in quotes ("/" for each separator); for an image the
  // host was asked about with no path, a note in parentheses.
  std::string source;
  std::string reason;
  // The host refused it (the module counts it among the images that failed); false for one that
  // decoded and still became no member.
  bool failed = true;
};

// The images of `records` that no reader decoded, or that decoded without one of `importedNames`
// (the leaf names of the bitmap members the import created) naming them, with the reason for
// each. `pagePath` is the page's path as the import was given it.
std::vector<SkippedImage> SkippedImages(const std::vector<hostsim::ImageRecord>& records,
                                        const std::string& pagePath,
                                        std::vector<std::string> importedNames);

// Why the host made nothing of one image it was asked about; empty when a reader decoded it.
std::string SkipReason(const hostsim::ImageRecord& record);

// The page's folder as the import has it: the host's path object drops the page's leaf at the
// last separator of either kind, and keeps a root.
std::string ImportFolder(const std::string& pagePath);
