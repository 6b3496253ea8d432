// The importer instance record: the host's header followed by the importer's fields, in the order
// the host-allocated record keeps them. The record is host memory handed over zero-filled; the
// module reaches it through the interface objects and the class's start-up and shutdown.
#pragma once

#include "host/host.h"
#include "support/import_options.h"

class PixelReceiver;

// The pixel receiver's fields of the record, in the record's order. They are private: only
// PixelReceiver (import/pixel_receiver.h), a view over them, reads or changes them, and it pins
// each one's offset.
class PixelReceiverFields {
  friend class PixelReceiver;
  int32_t imageWidth;
  int32_t imageHeight;
  uint16_t pixelKind;
  uint16_t bitsPerChannel;
  int16_t bytesPerPixel;
  void* dibHandle;       // movable global memory (HGLOBAL)
  uint8_t* dibWritePos;  // inside the locked bitmap block
  int32_t rowStride;
  uint8_t hasAlpha;
};

// The receiver's one field after the preference store, private to it like the others.
class PixelReceiverRowCount {
  friend class PixelReceiver;
  // Rows the bitmap block still has room for; a row arriving when it is 0 has no place.
  int32_t rowsRemaining;
};

struct ImporterInstance {
  HostInstanceHeader header;
  AssetCallback* assetCallback;
  ValueUtilities* valueUtils;
  MediaUtilities* mediaUtils;
  HandleAllocator* handleAllocator;
  ImageReader* pngReader;
  ImageReader* gifReader;
  ImageReader* jpegReader;
  DataSourceFactory* dataSourceFactory;
  FormatRegistry* formatRegistry;
  ImportOptions options;
  PixelReceiverFields receiver;
  PreferenceStore* preferenceStore;
  PixelReceiverRowCount receiverRows;
  // "Update Members of an Earlier Import": kept apart from the 8-byte record, so that record and
  // the stores that hold it stay as they were. 0 or 1.
  uint8_t updateMembers;
  // Whether the preference store holds "updateMembers" (read when it was handed over, or written
  // since): only then is an off flag written back.
  uint8_t updateMembersStored;
  // "Import Linked Pages", kept apart from the record as the update flag is; 0 or 1. Its stored
  // flag tells, as the update's does, whether an off choice is written back.
  uint8_t linkedPages;
  uint8_t linkedPagesStored;
};

static_assert(offsetof(ImporterInstance, options) == kImporterOptionsOffset);
// The update flag right after the row count, on every target.
static_assert(offsetof(ImporterInstance, updateMembers) ==
              offsetof(ImporterInstance, preferenceStore) + sizeof(void*) + sizeof(int32_t));
static_assert(offsetof(ImporterInstance, updateMembersStored) ==
              offsetof(ImporterInstance, updateMembers) + 1);

// The size the class table reports; the record must fit it on every target.
constexpr uint32_t kImporterInstanceSize = 380;
static_assert(sizeof(ImporterInstance) <= kImporterInstanceSize);

inline ImporterInstance* AsImporter(void* instance) {
  return static_cast<ImporterInstance*>(instance);
}
