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
  // "Update Members of an Earlier Import" as the author left the box for this run: 0 or 1. Kept
  // apart from the 8-byte record and never stored; the dialog sets it each time it is confirmed.
  uint8_t updateMembers;
  // "Import Linked Pages", kept apart from the record; 0 or 1. Its stored flag tells whether an
  // off choice is written back.
  uint8_t linkedPages;
  uint8_t linkedPagesStored;
};

static_assert(offsetof(ImporterInstance, options) == kImporterOptionsOffset);
// The update flag right after the row count, on every target.
static_assert(offsetof(ImporterInstance, updateMembers) ==
              offsetof(ImporterInstance, preferenceStore) + sizeof(void*) + sizeof(int32_t));

// The size the class table reports; the record must fit it on every target.
constexpr uint32_t kImporterInstanceSize = 380;
static_assert(sizeof(ImporterInstance) <= kImporterInstanceSize);

inline ImporterInstance* AsImporter(void* instance) {
  return static_cast<ImporterInstance*>(instance);
}
