// Installs the stand-in host's file, data-source and media parts into a Host, and makes the three
// image readers for the reader catalogue. The standard host and tests that need only these parts
// call them once per Host.
#pragma once

#include <memory>

#include "hostsim/memory/handle_allocator.h"
#include "hostsim/core/host.h"
#include "hostsim/files/file_read_log.h"
#include "hostsim/imaging/image_reader.h"
#include "hostsim/imaging/media_table.h"
#include "hostsim/imaging/media_utilities.h"

namespace hostsim {

// The PathObject and FileAccessor classes: every CreateObject makes a new object. Files read
// from their start are noted in `reads`, when given.
void InstallFiles(Host& host, std::shared_ptr<FileReadLog> reads = nullptr);
// The DataSourceFactory, class kImagingServicesClassId, interface kDataSourceFactoryId.
void InstallDataSources(Host& host);
// The MediaUtilities service; its media go into `media`, which must outlive `host`'s use of it.
// The first form takes handles over through `handles`, the second through any take-over call.
// With `reads`, each media record keeps the path of the file its bytes were read from.
void InstallMediaUtilities(Host& host, MediaTable& media,
                           std::shared_ptr<HandleAllocatorObject> handles,
                           std::shared_ptr<const FileReadLog> reads = nullptr);
void InstallMediaUtilities(Host& host, MediaTable& media, HandleTakeOver takeOver);

// The installed readers, named "png", "gif" and "jpeg", with the host's format ids.
std::shared_ptr<ImageReaderObject> MakePngReader();
std::shared_ptr<ImageReaderObject> MakeGifReader();
std::shared_ptr<ImageReaderObject> MakeJpegReader();

}  // namespace hostsim
