// Loading and closing the page. The import run's HtmlDocument is made here from the open HTML
// file and given back here when the run ends.
#include "scanner/html_document.h"

#include <climits>

#include "support/host_ref.h"

HtmlDocument::HtmlDocument(std::FILE* stream, HandleAllocator* allocator) { LoadFile(stream, allocator); }

HtmlDocument::~HtmlDocument() { CloseDocument(); }

// One read into one block of the file's size plus 8: the text, its NUL, and spare bytes that no
// scan reaches. Text-mode line ends may deliver fewer bytes than the size; the text then ends
// after the last byte delivered. A read that fails part way delivers fewer bytes too, which only
// the stream's error flag tells apart: the text is still what was delivered, and the failure is
// noted as the document's read failure, as a refused lock is.
void HtmlDocument::LoadFile(std::FILE* stream, HandleAllocator* allocatorIn) {
  cursor = 0;
  layerStart = 0;
  imageStart = 0;
  layerEnd = 0;
  textLength = 0;
  text = nullptr;
  textHandle = nullptr;
  readFailure = kOk;
  allocator = allocatorIn;
  if (allocator == nullptr) {
    return;
  }
  allocator->ops->AddRef(allocator);
  if (stream == nullptr) {
    return;
  }
  // A stream that cannot find or tell its size leaves the document empty rather than reading into
  // a block of the wrong size; the page was not read, which is a read failure. A size the host's
  // 32-bit block size cannot hold with its spare bytes leaves it empty too: such a page is read as
  // an empty one, by rule, not by a failure.
  if (std::fseek(stream, 0, SEEK_END) != 0) {
    NoteReadFailure(ErrImportFailed);
    return;
  }
  const long size = std::ftell(stream);
  if (size < 0) {
    NoteReadFailure(ErrImportFailed);
    return;
  }
  if (size > INT32_MAX - 8) {
    return;
  }
  HostHandle handle = nullptr;
  const ResultCode code =
      allocator->ops->HandleNew(allocator, static_cast<int32_t>(size) + 8, &handle);
  if (code != kOk || handle == nullptr) {
    NoteReadFailure(code != kOk ? code : ErrOutOfMemory);
    return;
  }
  textHandle = handle;

  TextLock lock(*this);
  if (!lock) {
    return;
  }
  text[0] = '\0';
  if (std::fseek(stream, 0, SEEK_SET) != 0) {
    NoteReadFailure(ErrImportFailed);
    return;
  }
  const size_t delivered = size > 0 ? std::fread(text, 1, static_cast<size_t>(size), stream) : 0;
  textLength = static_cast<int32_t>(delivered);
  text[textLength] = '\0';
  if (std::ferror(stream) != 0) {
    NoteReadFailure(ErrImportFailed);
  }
}

// The handle goes back before the allocator that gave it.
void HtmlDocument::CloseDocument() {
  if (textHandle != nullptr) {
    allocator->ops->HandleFree(allocator, textHandle);
    textHandle = nullptr;
  }
  ReleaseField(allocator);
}
