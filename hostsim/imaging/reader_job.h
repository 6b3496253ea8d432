// One decoding of one data source by one of the stand-in host's image readers. The reader's job
// maker (imaging_install.h) makes it for the source the module opened; DecodeInto decodes the
// source's file with the reader's decoder and drives the module's pixel receiver: it offers the
// pixel formats, describes the image, then delivers every row once, top row first.
#pragma once

#include <cstdint>
#include <memory>

#include "host/imaging.h"
#include "hostsim/files/data_sources.h"
#include "hostsim/core/host_codes.h"
#include "hostsim/core/host_object.h"

namespace hostsim {

class ReaderJobObject : public HostObjectBase {
 public:
  ReaderJobObject(uint16_t readerFormatId, std::shared_ptr<DataSourceObject> source);

  ResultCode DecodeInto(HostObject* receiver, const Guid* receiverId);

 private:
  uint16_t readerFormatId_;
  std::shared_ptr<DataSourceObject> source_;
};

// A job of the reader for `readerFormatId` over `source`, given with one reference for the caller.
// kHostErrBadArgument when `source` is not a data source of this host.
ResultCode MakeReaderJob(uint16_t readerFormatId, DataSource* source, ReaderJob** out);

}  // namespace hostsim
