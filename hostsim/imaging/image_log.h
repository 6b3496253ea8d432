// What the stand-in's imaging answered about each image file during an import: for every
// IdentifyFile, the path the module named, the code and the format; then each DecodeInto of a
// reader job over a data source for that same path, with the reader's format and its code. The
// import session clears it when RunImport starts and hands it out in its outcome, so a tool can say
// why an image did not become a member from what the host itself saw, without reading the page or
// the image again.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/abi.h"

namespace hostsim {

struct DecodeAnswer {
  uint16_t readerFormat = 0;  // the format of the reader whose job decoded
  ResultCode code = 0;
};

struct ImageRecord {
  std::string path;            // as the module named it (platform form)
  ResultCode identifyCode = 0;  // IdentifyFile's answer
  uint16_t format = 0;          // the format IdentifyFile named; 0 for none
  std::vector<DecodeAnswer> decodes;  // in the order the module tried the readers
};

class ImageLog {
 public:
  // A new record for every IdentifyFile, so an image the page names twice is seen twice.
  static void NoteIdentify(const std::string& path, ResultCode code, uint16_t format);
  // Joins the latest record of `path`; a decode of a path never identified is no image of a page
  // and is not kept.
  static void NoteDecode(const std::string& path, uint16_t readerFormat, ResultCode code);
  static const std::vector<ImageRecord>& Records();
  static void Clear();
};

}  // namespace hostsim
