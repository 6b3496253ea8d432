/*
 * Finds the images a page names that the import left out, and says why for each. FindSkippedImages
 * scans the page for img sources and crosses off those whose leaf name is among the imported
 * names. What is left goes to Reason, which opens the file, identifies its format, checks that a
 * reader for it is listed and then decodes it, stopping at the first step that fails. Nothing is
 * kept between calls.
 */
#include "page_images.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "hostsim/imaging/decoders.h"
#include "hostsim/imaging/formats.h"

namespace fs = std::filesystem;

namespace {

std::string ReadFile(const fs::path& path, bool* ok) {
  std::ifstream in(path, std::ios::binary);
  *ok = static_cast<bool>(in);
  std::ostringstream text;
  if (*ok) text << in.rdbuf();
  return text.str();
}

// Only text is lowered, so word must be given in lower case; text that ends before word does is no
// match.
bool StartsWithNoCase(const std::string& text, size_t at, const char* word) {
  for (size_t i = 0; word[i] != '\0'; ++i) {
    if (at + i >= text.size() ||
        std::tolower(static_cast<unsigned char>(text[at + i])) != word[i]) {
      return false;
    }
  }
  return true;
}

// The double-quoted src of every img tag, in page order.
std::vector<std::string> ImageSources(const std::string& html) {
  std::vector<std::string> sources;
  for (size_t at = html.find('<'); at != std::string::npos; at = html.find('<', at + 1)) {
    if (!StartsWithNoCase(html, at + 1, "img")) continue;
    const size_t end = html.find('>', at);
    const size_t src = html.find("src=", at);
    // A src= beyond this tag's closing bracket belongs to a later tag, which the loop reaches by
    // itself; taking it here would list that image twice.
    if (src == std::string::npos || (end != std::string::npos && src > end)) continue;
    size_t quote = src + 4;
    while (quote < html.size() && std::isspace(static_cast<unsigned char>(html[quote]))) ++quote;
    if (quote >= html.size() || html[quote] != '"') continue;
    const size_t close = html.find('"', quote + 1);
    // With no closing quote after this point, no later tag can have a complete source either, so
    // the scan ends.
    if (close == std::string::npos) break;
    sources.push_back(html.substr(quote + 1, close - quote - 1));
  }
  return sources;
}

std::string Leaf(const std::string& source) {
  const size_t slash = source.find_last_of("/\\");
  return slash == std::string::npos ? source : source.substr(slash + 1);
}

std::string Reason(const fs::path& file, const std::vector<std::string>& readers) {
  bool ok = false;
  const std::string bytes = ReadFile(file, &ok);
  if (!ok) return "the host cannot open " + file.string();
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  const uint16_t format = hostsim::IdentifyFormat(data, bytes.size());
  if (format == 0) return "not a PNG, GIF or JPEG file";
  const std::string name = hostsim::FormatName(format);
  if (std::find(readers.begin(), readers.end(), name) == readers.end()) {
    return "no " + name + " reader is installed";
  }
  hostsim::DecodedImage image;
  switch (hostsim::DecodeImage(format, data, bytes.size(), &image)) {
    case 0: return "decodes, but the import did not take it (outside an image layer, or past "
                   "the layer limit)";
    case hostsim::kHostErrCorruptImage: return "the " + name + " reader finds it corrupt or cut short";
    case hostsim::kHostErrImageTooLarge: return "the " + name + " reader refuses its declared size";
    default: return "the " + name + " reader cannot decode it";
  }
}

}  // namespace

std::vector<SkippedImage> FindSkippedImages(const std::string& page,
                                            std::vector<std::string> importedNames,
                                            const std::vector<std::string>& readers) {
  std::vector<SkippedImage> skipped;
  bool ok = false;
  const std::string html = ReadFile(page, &ok);
  if (!ok) return skipped;
  const fs::path folder = fs::absolute(page).parent_path();
  for (const std::string& source : ImageSources(html)) {
    auto found = std::find(importedNames.begin(), importedNames.end(), Leaf(source));
    if (found != importedNames.end()) {
      // Each imported name answers for one source: with a.png imported once and named twice by the
      // page, the first use is crossed off and the second goes to Reason.
      importedNames.erase(found);
      continue;
    }
    std::string relative = source;
    // Where a backslash is no path separator, art\a.png would otherwise be looked up as one file
    // name.
    std::replace(relative.begin(), relative.end(), '\\', '/');
    skipped.push_back({source, Reason(folder / relative, readers)});
  }
  return skipped;
}
