// Importer start-up: acquire the host services, the imaging objects and the installed PNG, GIF
// and JPEG readers; shutdown: keep the options for the next instance and give everything back.
#include "importer/importer_lifecycle.h"

#include "host/host.h"
#include "support/host_ref.h"
#include "importer/importer_instance.h"

// Module-wide, shared by every instance of the load without a lock: the thread rule
// (host/module_exports.h) has only one call in the module at a time.
ImportOptions defaultOptions = kInitialOptions;
uint8_t defaultLinkedPages = 0;
uint16_t pngFormatId = 0;
uint16_t gifFormatId = 0;
uint16_t jpegFormatId = 0;

namespace {

// Gives back every service and reader the instance holds, in the order the host expects.
void ReleaseServices(ImporterInstance* instance) {
  ReleaseField(instance->assetCallback);
  ReleaseField(instance->valueUtils);
  ReleaseField(instance->mediaUtils);
  ReleaseField(instance->handleAllocator);
  ReleaseField(instance->gifReader);
  ReleaseField(instance->pngReader);
  ReleaseField(instance->jpegReader);
  ReleaseField(instance->dataSourceFactory);
  ReleaseField(instance->formatRegistry);
}

// Holds `reader` in `field` with a reference of its own, replacing an earlier reader.
void HoldReader(ImageReader*& field, ImageReader* reader) {
  reader->ops->AddRef(reader);
  ReleaseField(field);
  field = reader;
}

// A host that answers 0 yet gives no object leaves the instance nothing to work with: start-up
// fails as the import run does in that case.
ResultCode ObjectGiven(ResultCode code, const void* object) {
  if (code != kOk) return code;
  return object != nullptr ? kOk : ErrImportFailed;
}

template <class T>
ResultCode AcquireService(HostCallback* callback, T** out) {
  const ResultCode code = GetService(callback, out);
  return ObjectGiven(code, *out);
}

template <class T>
ResultCode CreateImagingObject(HostCallback* callback, T** out) {
  const ResultCode code = CreateObject(callback, kImagingServicesClassId, out);
  return ObjectGiven(code, *out);
}

// The steps that can fail; the caller cleans up on any nonzero answer.
ResultCode AcquireAll(ImporterInstance* instance, HostRef<ReaderCatalog>& catalog,
                      HostRef<ReaderEnumerator>& enumerator, HostRef<ImageReader>& reader) {
  HostCallback* callback = instance->header.hostCallback;
  ResultCode code = AcquireService(callback, &instance->valueUtils);
  if (code != kOk) return code;
  code = AcquireService(callback, &instance->mediaUtils);
  if (code != kOk) return code;
  code = AcquireService(callback, &instance->handleAllocator);
  if (code != kOk) return code;

  // The readers must be able to deliver pixels to this interface.
  const Guid readerRequest[1] = {kPixelReceiverInterfaceId};

  code = CreateImagingObject(callback, &instance->formatRegistry);
  if (code != kOk) return code;
  code = CreateImagingObject(callback, catalog.Out());
  if (code != kOk) return code;
  code = CreateImagingObject(callback, &instance->dataSourceFactory);
  if (code != kOk) return code;

  code = catalog->ops->EnumerateReaders(catalog.get(), 0, 1, readerRequest, enumerator.Out());
  code = ObjectGiven(code, enumerator.get());
  if (code != kOk) return code;
  code = enumerator->ops->ResetEnumeration(enumerator.get());
  if (code != kOk) return code;

  FormatRegistry* registry = instance->formatRegistry;
  code = registry->ops->FormatIdFromName(registry, "kQonCfFormat_PNG", &pngFormatId);
  if (code != kOk) return code;
  code = registry->ops->FormatIdFromName(registry, "kQonCfFormat_GIF", &gifFormatId);
  if (code != kOk) return code;
  code = registry->ops->FormatIdFromName(registry, "kQonCfFormat_JPEG", &jpegFormatId);
  if (code != kOk) return code;

  // Any nonzero answer of NextReader is the normal end of the list.
  while (enumerator->ops->NextReader(enumerator.get(), 1, reader.Out(), nullptr) == kOk &&
         reader) {
    uint16_t formatId = 0;
    HostObject* extra = nullptr;
    code = reader->ops->GetReaderFormat(reader.get(), &formatId, &extra);
    if (extra != nullptr) {
      extra->ops->Release(extra);
    }
    if (code != kOk) return code;
    // Each field whose format id matches holds the reader, also when the host gives two formats
    // one id.
    if (formatId == pngFormatId) HoldReader(instance->pngReader, reader.get());
    if (formatId == gifFormatId) HoldReader(instance->gifReader, reader.get());
    if (formatId == jpegFormatId) HoldReader(instance->jpegReader, reader.get());
    reader.Reset();
  }
  return kOk;
}

}  // namespace

ResultCode HOSTCALL ImporterStartUp(void* record) {
  ImporterInstance* instance = AsImporter(record);
  instance->options = defaultOptions;
  instance->linkedPages = defaultLinkedPages;

  HostRef<ReaderCatalog> catalog;
  HostRef<ReaderEnumerator> enumerator;
  HostRef<ImageReader> reader;
  const ResultCode code = AcquireAll(instance, catalog, enumerator, reader);
  if (code != kOk) {
    ReleaseServices(instance);
    // The reader in hand, then the enumerator, then the catalog.
    reader.Reset();
    enumerator.Reset();
    catalog.Reset();
  }
  return code;
}

void HOSTCALL ImporterShutdown(void* record) {
  ImporterInstance* instance = AsImporter(record);
  defaultOptions = instance->options;
  defaultLinkedPages = instance->linkedPages;
  ReleaseServices(instance);
  ReleaseField(instance->preferenceStore);
}
