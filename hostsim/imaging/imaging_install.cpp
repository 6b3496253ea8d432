/*
 * Gives a Host the factories that create its objects: a class factory makes a fresh object on each
 * call, while the media service factory hands out the one object it holds. A shared read log links
 * the parts, since file accessors receive it and the media service looks bytes up in it. The
 * reader makers differ only in name and format id.
 */
#include "hostsim/imaging/imaging_install.h"

#include "host/files.h"
#include "host/host_classes.h"
#include "host/imaging.h"
#include "hostsim/files/data_sources.h"
#include "hostsim/files/files.h"
#include "hostsim/imaging/formats.h"
#include "hostsim/imaging/reader_job.h"

namespace hostsim {

void InstallFiles(Host& host, std::shared_ptr<FileReadLog> reads) {
  host.AddClass(kPathObjectClassId, kPathObjectId, [](void** out) {
    *out = MakeObject<PathObjectObject>()->Handout<void>();
    return kOk;
  });
  host.AddClass(kFileAccessorClassId, kFileAccessorId, [reads](void** out) {
    auto accessor = MakeObject<FileAccessorObject>();
    // The lambda holds the log by shared_ptr, so all accessors get the same one; a null log is
    // passed on as null.
    accessor->reads = reads;
    *out = accessor->Handout<void>();
    return kOk;
  });
}

void InstallDataSources(Host& host) {
  host.AddClass(kImagingServicesClassId, kDataSourceFactoryId, [](void** out) {
    *out = MakeObject<DataSourceFactoryObject>()->Handout<void>();
    return kOk;
  });
}

void InstallMediaUtilities(Host& host, MediaTable& media,
                           std::shared_ptr<HandleAllocatorObject> handles,
                           std::shared_ptr<const FileReadLog> reads) {
  // The captured pointer keeps the allocator alive with the service. With null handles the service
  // is still installed, and the take-over call answers kHostErrNotInstalled when made.
  InstallMediaUtilities(host, media,
                        [handles](HostHandle handle, std::vector<uint8_t>* bytes) -> ResultCode {
                          return handles ? handles->TakeHandleBytes(handle, bytes)
                                         : kHostErrNotInstalled;
                        });
  // The service is the one just installed; it learns where its bytes come from.
  void* service = nullptr;
  if (reads && host.GetService(kMediaUtilitiesId, &service) == kOk && service != nullptr) {
    auto* utilities = static_cast<MediaUtilities*>(service);
    HostObjectBase::As<MediaUtilitiesObject>(utilities)->reads = reads;
    // Gives back the reference GetService handed out; the factory's own pointer keeps the object,
    // with the log now set on it.
    utilities->ops->Release(utilities);
  }
}

void InstallMediaUtilities(Host& host, MediaTable& media, HandleTakeOver takeOver) {
  // One service object for the host's life; every GetService hands out a new reference on it.
  auto service = MakeObject<MediaUtilitiesObject>(host, media, std::move(takeOver));
  host.AddService(kMediaUtilitiesId, [service](void** out) {
    *out = service->Handout<void>();
    return kOk;
  });
}

namespace {

// Each reader keeps one scratch for its jobs: the file's bytes, the decoded rows, a row buffer.
std::shared_ptr<ImageReaderObject> MakeReader(const char* name, uint16_t formatId) {
  // Made outside the lambda, so one reader's jobs reuse it and the three readers have separate
  // ones.
  auto scratch = std::make_shared<ReaderScratch>();
  return MakeObject<ImageReaderObject>(name, formatId,
                                       [formatId, scratch](DataSource* source, ReaderJob** out) {
                                         return MakeReaderJob(formatId, scratch, source, out);
                                       });
}

}  // namespace

std::shared_ptr<ImageReaderObject> MakePngReader() { return MakeReader("png", kPngFormatId); }
std::shared_ptr<ImageReaderObject> MakeGifReader() { return MakeReader("gif", kGifFormatId); }
std::shared_ptr<ImageReaderObject> MakeJpegReader() { return MakeReader("jpeg", kJpegFormatId); }

}  // namespace hostsim
