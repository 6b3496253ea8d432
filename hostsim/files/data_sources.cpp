/*
 * Hands out empty data sources and later points one at a file. A source goes out as a bare
 * interface pointer, and OpenFileSource turns that pointer back into the object before filling it
 * in. It records names and a format id only and keeps no file open.
 */
#include "hostsim/files/data_sources.h"

#include "hostsim/core/operation_table.h"
#include "hostsim/files/files.h"

namespace hostsim {
namespace {

// A data source is only ever handed to the factory and the readers; the module calls none of
// its own operations.
constexpr DataSourceOps kDataSourceOps = OperationTable<DataSourceOps>();

constexpr DataSourceFactoryOps kDataSourceFactoryOps = [] {
  DataSourceFactoryOps ops = OperationTable<DataSourceFactoryOps>();
  Bind<&DataSourceFactoryObject::NewDataSource>(ops.NewDataSource);
  Bind<&DataSourceFactoryObject::OpenFileSource>(ops.OpenFileSource);
  return ops;
}();

}  // namespace

DataSourceObject::DataSourceObject() : HostObjectBase(&kDataSourceOps, "DataSource") {}

std::shared_ptr<DataSourceObject> DataSourceObject::FromAbi(DataSource* source) {
  // The address of the operation table serves as the type check: a pointer whose ops is some other
  // table, such as a path object's, gives null instead of a wrong downcast.
  if (source == nullptr || source->ops != &kDataSourceOps) return nullptr;
  HostObjectBase* object = HostObjectBase::FromAbi(source);
  return std::static_pointer_cast<DataSourceObject>(object->shared_from_this());
}

DataSourceFactoryObject::DataSourceFactoryObject()
    : HostObjectBase(&kDataSourceFactoryOps, "DataSourceFactory") {}

ResultCode DataSourceFactoryObject::Lookup(const Guid& iid, void** out) {
  return LookupOwn(kDataSourceFactoryId, iid, out);
}

ResultCode DataSourceFactoryObject::NewDataSource(DataSource** out) {
  if (out != nullptr) *out = nullptr;
  HOSTSIM_GATE("DataSourceFactory.NewDataSource");
  if (out == nullptr) return kHostErrBadArgument;
  *out = MakeObject<DataSourceObject>()->Handout<DataSource>();
  return kOk;
}

ResultCode DataSourceFactoryObject::OpenFileSource(DataSource* source, const SourceFormat* format,
                                                   const char* path, int32_t) {
  HOSTSIM_GATE("DataSourceFactory.OpenFileSource");
  std::shared_ptr<DataSourceObject> opened = DataSourceObject::FromAbi(source);
  if (!opened || format == nullptr || path == nullptr) return kHostErrBadArgument;
  const std::string native = NativePath(path);
  int64_t size = 0;
  // The size is not used; the call is made to learn whether a regular file is there. It is the
  // last check before the fields change, so a failed call leaves the source as it was, even one
  // opened earlier on another file.
  if (!platform::RegularFileSize(native, &size)) return kHostErrFileNotFound;
  opened->opened = true;
  opened->path = path;
  opened->nativePath = native;
  opened->formatId = format->formatId;
  return kOk;
}

}  // namespace hostsim
