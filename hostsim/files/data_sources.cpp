#include "hostsim/files/data_sources.h"

#include <sys/stat.h>

#include "hostsim/files/files.h"

namespace hostsim {
namespace {

const DataSourceOps kDataSourceOps = {HOSTSIM_OBJECT_OPS(DataSource)};

ResultCode HOSTCALL NewDataSource(DataSourceFactory*, DataSource** out) {
  if (out != nullptr) *out = nullptr;
  HOSTSIM_GATE("DataSourceFactory.NewDataSource");
  if (out == nullptr) return kHostErrBadArgument;
  *out = MakeObject<DataSourceImpl>()->Handout<DataSource>();
  return kOk;
}

ResultCode HOSTCALL OpenFileSource(DataSourceFactory*, DataSource* source,
                                   const SourceFormat* format, const char* path, int32_t) {
  HOSTSIM_GATE("DataSourceFactory.OpenFileSource");
  std::shared_ptr<DataSourceImpl> impl = DataSourceImpl::FromAbi(source);
  if (!impl || format == nullptr || path == nullptr) return kHostErrBadArgument;
  const std::string native = NativePath(path);
  struct stat info {};
  if (::stat(native.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return kHostErrFileNotFound;
  impl->opened = true;
  impl->path = path;
  impl->nativePath = native;
  impl->formatId = format->formatId;
  return kOk;
}

DataSourceFactoryOps MakeFactoryOps() {
  DataSourceFactoryOps ops{};
  ops.Lookup = &LookupThunk<DataSourceFactory>;
  ops.AddRef = &AddRefThunk<DataSourceFactory>;
  ops.Release = &ReleaseThunk<DataSourceFactory>;
  ops.NewDataSource = &NewDataSource;
  ops.OpenFileSource = &OpenFileSource;
  return ops;
}
const DataSourceFactoryOps kFactoryOps = MakeFactoryOps();

}  // namespace

DataSourceImpl::DataSourceImpl() : HostObjectBase(&kDataSourceOps, "DataSource") {}

std::shared_ptr<DataSourceImpl> DataSourceImpl::FromAbi(DataSource* source) {
  if (source == nullptr || source->ops != &kDataSourceOps) return nullptr;
  HostObjectBase* object = HostObjectBase::FromAbi(source);
  return std::static_pointer_cast<DataSourceImpl>(object->shared_from_this());
}

DataSourceFactoryImpl::DataSourceFactoryImpl()
    : HostObjectBase(&kFactoryOps, "DataSourceFactory") {}

ResultCode DataSourceFactoryImpl::Lookup(const Guid& iid, void** out) {
  if (!GuidEqual(iid, kDataSourceFactoryId)) return ErrNoSuchInterface;
  *out = Handout<void>();
  return kOk;
}

}  // namespace hostsim
