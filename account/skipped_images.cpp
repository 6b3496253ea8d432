#include "skipped_images.h"

#include <algorithm>
#include <filesystem>

#include "support/import_limits.h"
#include "hostsim/core/host_codes.h"
#include "hostsim/files/files.h"
#include "hostsim/files/regular_file.h"
#include "hostsim/imaging/formats.h"

namespace fs = std::filesystem;

namespace {

// The longest image path the import names to the host's file identification (less the NUL).
constexpr size_t kLongestImagePath = import_limits::kFileIdentificationSize - 1;

std::string Leaf(const std::string& path) {
  const size_t separator = path.find_last_of("/\\");
  return separator == std::string::npos ? path : path.substr(separator + 1);
}

std::string ReaderRefusal(const std::string& reader, ResultCode code) {
  switch (code) {
    case hostsim::kHostErrCorruptImage:
      return "the " + reader + " reader finds it corrupt or cut short";
    case hostsim::kHostErrImageTooLarge:
      return "the " + reader + " reader refuses its declared size";
    default:
      return "the " + reader + " reader cannot decode it";
  }
}

// The import names an image as its folder, one backslash and the source with each slash written
// as a backslash; undone, that gives the source as the page wrote it (a backslash the page wrote
// shows as a slash).
std::string SourceOf(const hostsim::ImageRecord& record, const std::string& folder) {
  if (record.path.empty()) return "(an image the page names)";
  const std::string joined = folder + "\\";
  if (record.path.compare(0, joined.size(), joined) != 0) {
    return hostsim::NativePath(record.path);  // not joined from this page's folder
  }
  std::string source = record.path.substr(joined.size());
  std::replace(source.begin(), source.end(), '\\', '/');
  return "\"" + source + "\"";
}

}  // namespace

std::vector<SkippedImage> SkippedImages(const std::vector<hostsim::ImageRecord>& records,
                                        const std::string& pagePath,
                                        std::vector<std::string> importedNames) {
  const std::string folder = ImportFolder(pagePath);
  std::vector<SkippedImage> skipped;
  for (const hostsim::ImageRecord& record : records) {
    std::string reason = SkipReason(record);
    if (reason.empty()) {
      auto member = std::find(importedNames.begin(), importedNames.end(), Leaf(record.path));
      if (member != importedNames.end()) {
        importedNames.erase(member);
        continue;
      }
      skipped.push_back({SourceOf(record, folder), "decodes, but the import made no member of it",
                         false});
      continue;
    }
    skipped.push_back({SourceOf(record, folder), reason, true});
  }
  return skipped;
}

std::string SkipReason(const hostsim::ImageRecord& record) {
  if (record.path.empty()) {
    // The import asks with an empty path only when the joined path did not fit its buffer.
    return "its path is longer than the " + std::to_string(kLongestImagePath) +
           " characters the host's file identification takes";
  }
  if (record.identifyCode == hostsim::kHostErrFileNotFound) {
    // Said the way the host's reader of outside files words it: missing, a folder, a FIFO, ...
    const std::string native = hostsim::NativePath(record.path);
    const std::string problem = hostsim::RegularFileProblem(native);
    return "the host cannot open " + native + (problem.empty() ? "" : ": it " + problem);
  }
  if (record.identifyCode != kOk) {
    return "the host's IdentifyFile answered " + hostsim::ResultText(record.identifyCode);
  }
  const auto decoded = [](const hostsim::DecodeAnswer& answer) { return answer.code == kOk; };
  if (std::any_of(record.decodes.begin(), record.decodes.end(), decoded)) return "";
  if (record.format == 0) return "not a PNG, GIF or JPEG file";
  const std::string name = hostsim::FormatName(record.format);
  for (const hostsim::DecodeAnswer& answer : record.decodes) {
    if (answer.readerFormat == record.format) return ReaderRefusal(name, answer.code);
  }
  // The module hands an image to every installed reader in turn.
  if (!record.decodes.empty()) return "no " + name + " reader is installed";
  return "the import could not read it, or stopped before decoding it";
}

std::string ImportFolder(const std::string& pagePath) {
  const size_t separator = pagePath.find_last_of("\\/");
  if (separator == std::string::npos) return ".";
  return pagePath.substr(0, separator == 0 ? 1 : separator);
}
