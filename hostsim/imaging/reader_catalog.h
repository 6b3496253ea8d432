// The ReaderCatalog host object (CreateObject of the imaging class) and the ReaderEnumerator it
// gives. The catalogue lists the readers a Host has installed, in the order they were installed,
// so a test decides which readers exist and which of two readers of one format comes later.
#pragma once

#include <memory>
#include <vector>

#include "host/imaging.h"
#include "hostsim/core/host_object.h"
#include "hostsim/imaging/image_reader.h"

namespace hostsim {

using ReaderList = std::vector<std::shared_ptr<ImageReaderObject>>;

class ReaderCatalogObject : public HostObjectBase {
 public:
  // `installed` is read at each EnumerateReaders, so readers installed later are listed too.
  explicit ReaderCatalogObject(std::shared_ptr<const ReaderList> installed);

  ResultCode EnumerateReaders(int32_t, int32_t count, const Guid* ids, ReaderEnumerator** out);

 private:
  std::shared_ptr<const ReaderList> installed_;
};

class ReaderEnumeratorObject : public HostObjectBase {
 public:
  explicit ReaderEnumeratorObject(ReaderList readers);

  ResultCode NextReader(uint32_t count, ImageReader** readers, uint32_t* fetched);
  ResultCode ResetEnumeration();

 private:
  ReaderList readers_;
  size_t next_ = 0;
};

}  // namespace hostsim
