// An installed image reader as the reader catalogue lists it: a host object answering
// GetReaderFormat with its format id and OpenReaderJob through the job maker it was built with.
#pragma once

#include <functional>
#include <string>

#include "host/imaging.h"
#include "hostsim/core/host_object.h"

namespace hostsim {

class ImageReaderObject : public HostObjectBase {
 public:
  // Makes the job that decodes `source`; gives it with one reference for the caller.
  using JobMaker = std::function<ResultCode(DataSource* source, ReaderJob** out)>;

  ImageReaderObject(std::string name, uint16_t formatId, JobMaker makeJob);

  const std::string& name() const { return name_; }
  uint16_t formatId() const { return formatId_; }

  ResultCode GetReaderFormat(uint16_t* formatId, HostObject** extra);
  ResultCode OpenReaderJob(DataSource* source, ReaderJob** out);

 private:
  std::string name_;
  uint16_t formatId_;
  JobMaker makeJob_;
};

}  // namespace hostsim
