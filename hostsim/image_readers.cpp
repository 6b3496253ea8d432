// The three reader makers live apart from the install functions: they need the reader
// catalogue's ImageReaderObject, which a program using only files or media need not link.
#include "hostsim/formats.h"
#include "hostsim/imaging_install.h"
#include "hostsim/reader_job.h"

namespace hostsim {
namespace {

std::shared_ptr<ImageReaderObject> MakeReader(const char* name, uint16_t formatId) {
  return MakeObject<ImageReaderObject>(name, formatId,
                                       [formatId](DataSource* source, ReaderJob** out) {
                                         return MakeReaderJob(formatId, source, out);
                                       });
}

}  // namespace

std::shared_ptr<ImageReaderObject> MakePngReader() { return MakeReader("png", kPngFormatId); }
std::shared_ptr<ImageReaderObject> MakeGifReader() { return MakeReader("gif", kGifFormatId); }
std::shared_ptr<ImageReaderObject> MakeJpegReader() { return MakeReader("jpeg", kJpegFormatId); }

}  // namespace hostsim
