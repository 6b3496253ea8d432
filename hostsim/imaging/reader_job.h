// One decoding of one data source by one of the stand-in host's image readers. The reader's job
// maker (imaging_install.h) makes it for the source the module opened; DecodeInto looks at the
// file's signature, reads the file once into the reader's buffer, and decodes it with the reader's
// decoder straight into the module's pixel receiver (pixel_receiver_sink.h): it offers the pixel
// formats and describes the image as soon as the header is read, then delivers every row once,
// top row first, as it is decoded.
#pragma once

#include <cstdint>
#include <memory>

#include "host/imaging.h"
#include "hostsim/core/host_codes.h"
#include "hostsim/core/host_object.h"
#include "hostsim/files/data_sources.h"
#include "hostsim/imaging/decoded_size_memo.h"
#include "hostsim/imaging/decoders.h"
#include "hostsim/imaging/pixel_receiver_sink.h"

namespace hostsim {

// What a reader keeps from one job to the next, so that decoding a page's images allocates
// nothing once the first of the largest size has been seen.
struct ReaderScratch {
  // Shared with the decoded-size memo, which keeps the last file decoded well.
  std::shared_ptr<FileBytes> file = std::make_shared<FileBytes>();
  RowRooms rooms;
};

class ReaderJobObject : public HostObjectBase {
 public:
  ReaderJobObject(uint16_t readerFormatId, std::shared_ptr<DataSourceObject> source,
                  std::shared_ptr<ReaderScratch> scratch);

  // Every answer goes into the ImageLog under the source's path.
  ResultCode DecodeInto(HostObject* receiver, const Guid* receiverId);

 private:
  ResultCode Deliver(HostObject* receiver, const Guid* receiverId);

  uint16_t readerFormatId_;
  std::shared_ptr<DataSourceObject> source_;
  std::shared_ptr<ReaderScratch> scratch_;
};

// A job of the reader for `readerFormatId` over `source`, given with one reference for the caller;
// it works in `scratch`, the reader's own. kHostErrBadArgument when `source` is not a data source
// of this host.
ResultCode MakeReaderJob(uint16_t readerFormatId, std::shared_ptr<ReaderScratch> scratch,
                         DataSource* source, ReaderJob** out);

}  // namespace hostsim
