// The stand-in host's data sources: DataSourceFactory makes a DataSource and points it at an image
// file; an image reader's job (reader_job.h) decodes from the file a source names. Installed into
// a Host by InstallDataSources (imaging_install.h).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "host/imaging.h"
#include "hostsim/core/host_codes.h"
#include "hostsim/core/host_object.h"

namespace hostsim {

class DataSourceObject : public HostObjectBase {
 public:
  DataSourceObject();

  // The DataSource behind a pointer the module passes back; none for anything else.
  static std::shared_ptr<DataSourceObject> FromAbi(DataSource* source);

  bool opened = false;
  std::string path;        // as the module gave it (platform form)
  std::string nativePath;  // the same on this file system
  uint16_t formatId = 0;   // the format the module named in its SourceFormat
};

class DataSourceFactoryObject : public HostObjectBase {
 public:
  DataSourceFactoryObject();
  ResultCode Lookup(const Guid& iid, void** out) override;

  ResultCode NewDataSource(DataSource** out);
  ResultCode OpenFileSource(DataSource* source, const SourceFormat* format, const char* path,
                            int32_t);
};

}  // namespace hostsim
