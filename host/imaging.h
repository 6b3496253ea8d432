// The host's imaging services: format names and ids, file identification, the catalogue of
// installed image readers, the readers and their jobs, and the data sources readers decode from.
#pragma once

#include "host/abi.h"

// {0DC991D2-CA88-11CF-AD29-080007160DC3}
constexpr Guid kFormatRegistryId = {0x0DC991D2, 0xCA88, 0x11CF,
                                    {0xAD, 0x29, 0x08, 0x00, 0x07, 0x16, 0x0D, 0xC3}};
// {A4E7A8D2-4B54-11CF-8304-080007160DC3}
constexpr Guid kReaderCatalogId = {0xA4E7A8D2, 0x4B54, 0x11CF,
                                   {0x83, 0x04, 0x08, 0x00, 0x07, 0x16, 0x0D, 0xC3}};
// {2253DDA6-CA88-11CF-AD29-080007160DC3}
constexpr Guid kDataSourceFactoryId = {0x2253DDA6, 0xCA88, 0x11CF,
                                       {0xAD, 0x29, 0x08, 0x00, 0x07, 0x16, 0x0D, 0xC3}};

struct FormatRegistry;
struct FormatRegistryOps {
  LM_OBJECT_OPS(FormatRegistry);
  // Gives the host's 16-bit id of a format name such as "kQonCfFormat_PNG".
  ResultCode(HOSTCALL* FormatIdFromName)(FormatRegistry* self, const char* name, uint16_t* out);
  UnusedSlot slot4, slot5, slot6;
  // Identifies the file at `path` by its content. `kind` and `flags` are passed as 0 and 1.
  // *first is a host detail; the low 16 bits of *format are the format id (0 when unknown).
  ResultCode(HOSTCALL* IdentifyFile)(FormatRegistry* self, const char* path, int32_t kind,
                                     int32_t flags, uint32_t* first, uint32_t* format);
};
struct FormatRegistry {
  const FormatRegistryOps* ops;
};
LM_SLOT(FormatRegistryOps, FormatIdFromName, 3);
LM_SLOT(FormatRegistryOps, IdentifyFile, 7);
template <>
struct IidOf<FormatRegistry> {
  static constexpr Guid value = kFormatRegistryId;
};

// Where a reader decodes from. Opaque to the module.
struct DataSource;
struct DataSourceOps {
  LM_OBJECT_OPS(DataSource);
};
struct DataSource {
  const DataSourceOps* ops;
};

// What a data source is told about the file it opens: the format id, then 0, 1, -1, 0.
struct SourceFormat {
  uint16_t formatId;
  int32_t fields[4];
};
static_assert(offsetof(SourceFormat, formatId) == 0 && offsetof(SourceFormat, fields) == 4);
static_assert(sizeof(SourceFormat) == 20);

struct DataSourceFactory;
struct DataSourceFactoryOps {
  LM_OBJECT_OPS(DataSourceFactory);
  // Gives a new, unopened data source holding one reference for the caller.
  ResultCode(HOSTCALL* NewDataSource)(DataSourceFactory* self, DataSource** out);
  UnusedSlot slot4;
  // Points `source` at the file `path` of the given format. `flags` is passed as 0.
  ResultCode(HOSTCALL* OpenFileSource)(DataSourceFactory* self, DataSource* source,
                                       const SourceFormat* format, const char* path,
                                       int32_t flags);
};
struct DataSourceFactory {
  const DataSourceFactoryOps* ops;
};
LM_SLOT(DataSourceFactoryOps, NewDataSource, 3);
LM_SLOT(DataSourceFactoryOps, OpenFileSource, 5);
template <>
struct IidOf<DataSourceFactory> {
  static constexpr Guid value = kDataSourceFactoryId;
};

// One decoding of one source by one reader.
struct ReaderJob;
struct ReaderJobOps {
  LM_OBJECT_OPS(ReaderJob);
  UnusedSlot slot3, slot4, slot5, slot6, slot7, slot8, slot9, slot10, slot11, slot12, slot13;
  // Decodes the whole image into `receiver`, an object answering interface `receiverId`, calling
  // it back on this thread before it returns.
  ResultCode(HOSTCALL* DecodeInto)(ReaderJob* self, HostObject* receiver, const Guid* receiverId);
};
struct ReaderJob {
  const ReaderJobOps* ops;
};
LM_SLOT(ReaderJobOps, DecodeInto, 14);

struct ImageReader;
struct ImageReaderOps {
  LM_OBJECT_OPS(ImageReader);
  UnusedSlot slot3;
  // Gives the reader's format id and a second object that holds one reference for the caller
  // (none when the reader has nothing to give).
  ResultCode(HOSTCALL* GetReaderFormat)(ImageReader* self, uint16_t* formatId, HostObject** extra);
  UnusedSlot slot5;
  // Gives a job that decodes `source`, holding one reference for the caller.
  ResultCode(HOSTCALL* OpenReaderJob)(ImageReader* self, DataSource* source, ReaderJob** out);
};
struct ImageReader {
  const ImageReaderOps* ops;
};
LM_SLOT(ImageReaderOps, GetReaderFormat, 4);
LM_SLOT(ImageReaderOps, OpenReaderJob, 6);

struct ReaderEnumerator;
struct ReaderEnumeratorOps {
  LM_OBJECT_OPS(ReaderEnumerator);
  // Gives up to `count` readers into `readers`, each holding one reference for the caller, and
  // their number in *fetched when that is given. Answers nonzero when none is left.
  ResultCode(HOSTCALL* NextReader)(ReaderEnumerator* self, uint32_t count, ImageReader** readers,
                                   uint32_t* fetched);
  UnusedSlot slot4;
  ResultCode(HOSTCALL* ResetEnumeration)(ReaderEnumerator* self);
};
struct ReaderEnumerator {
  const ReaderEnumeratorOps* ops;
};
LM_SLOT(ReaderEnumeratorOps, NextReader, 3);
LM_SLOT(ReaderEnumeratorOps, ResetEnumeration, 5);

struct ReaderCatalog;
struct ReaderCatalogOps {
  LM_OBJECT_OPS(ReaderCatalog);
  UnusedSlot slot3;
  // Gives an enumerator over the installed readers that can deliver to an object answering the
  // `count` interface ids of `ids`. `flags` is passed as 0.
  ResultCode(HOSTCALL* EnumerateReaders)(ReaderCatalog* self, int32_t flags, int32_t count,
                                         const Guid* ids, ReaderEnumerator** out);
};
struct ReaderCatalog {
  const ReaderCatalogOps* ops;
};
LM_SLOT(ReaderCatalogOps, EnumerateReaders, 4);
template <>
struct IidOf<ReaderCatalog> {
  static constexpr Guid value = kReaderCatalogId;
};
