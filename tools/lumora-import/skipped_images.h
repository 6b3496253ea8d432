// What lumora-import tells the author about images that did not become members, from what the
// stand-in host answered while the import ran (IdentifyFile and each reader's DecodeInto, kept in
// the session's image records): no such file, not an image, no reader of its format installed, or
// the reader's own refusal. The module reports nothing beyond its message box, and the tool reads
// neither the page nor the images again, so the reasons are the host's and the images are exactly
// those the module's scanner found.
#pragma once

#include <string>
#include <vector>

#include "hostsim/imaging/image_log.h"

struct SkippedImage {
  std::string source;  // the image's path relative to the page's folder, "/" separated
  std::string reason;
  // The host refused it (the module counts it among the images that failed); false for one that
  // decoded and still became no member.
  bool failed = true;
};

// The images of `records` that no reader decoded, or that decoded without one of `importedNames`
// (the leaf names of the bitmap members the import created) naming them, with the reason for
// each. `pageFolder` is the folder of the page, as the import was given it.
std::vector<SkippedImage> SkippedImages(const std::vector<hostsim::ImageRecord>& records,
                                        const std::string& pageFolder,
                                        std::vector<std::string> importedNames);
