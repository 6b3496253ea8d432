/*
 * Keeps one process-wide list of records that identification appends to and decodes then extend,
 * matching them by exact path string.
 */
#include "hostsim/imaging/image_log.h"

namespace hostsim {
namespace {

std::vector<ImageRecord>& Log() {
  static std::vector<ImageRecord> records;
  return records;
}

}  // namespace

void ImageLog::NoteIdentify(const std::string& path, ResultCode code, uint16_t format) {
  Log().push_back(ImageRecord{path, code, format, {}});
}

void ImageLog::NoteDecode(const std::string& path, uint16_t readerFormat, ResultCode code) {
  std::vector<ImageRecord>& records = Log();
  for (auto record = records.rbegin(); record != records.rend(); ++record) {
    if (record->path == path) {
      record->decodes.push_back(DecodeAnswer{readerFormat, code});
      return;
    }
  }
}

// This refers to the live list, so later notes and Clear change what the caller sees; copy it to
// keep it.
const std::vector<ImageRecord>& ImageLog::Records() { return Log(); }

void ImageLog::Clear() { Log().clear(); }

}  // namespace hostsim
