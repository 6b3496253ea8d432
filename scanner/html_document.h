// The exported page held in one block of host memory, and the readers that walk it by byte offset.
// The import run makes one HtmlDocument from the open HTML file, asks it for one layer after
// another and for each layer's image source, position, visibility and annotations, and lets it go
// out of scope when the run ends. The document owns its text handle and one reference to the
// host's HandleAllocator; both are given back when it is destroyed, on every way out of the run.
//
// The block is locked only while one reading operation runs: each of FindNextLayer,
// ReadImageSource, ReadStyleNumber, IsLayerVisible and ReadRolloverInfo, and each of the two
// numbers ReadPosition reads, takes the lock through a TextLock at its start, and the TextLock
// gives it back on every path out. NextTag and ReadFlag work inside such an operation and never
// lock themselves.
//
// A block the host will not lock reads as no text, which the readers cannot tell from a page that
// ends there: the document keeps the host's code of the first such lock (and of a block it could
// not get at all), so that a caller which must see the whole page can tell the read failed. A file
// read that fails part way, or a stream that cannot be sized or rewound, is kept the same way, as
// ErrImportFailed, since the system's error is no host code; the text is what was delivered.
//
// Every scan stops at textLength, where LoadFile stores a NUL; nothing reads the spare bytes after
// that NUL, and nothing allocates while scanning.
#pragma once

#include <cstdint>
#include <cstdio>

#include "host/handle_allocator.h"
#include "host/result_codes.h"
#include "scanner/tag_scan.h"

class HtmlDocument {
 public:
  // The smallest name buffer NextTag accepts: four name characters and their NUL.
  static constexpr int32_t kTagNameSize = 5;
  // What ReadStyleNumber takes of a digit run at most; the rest of a longer run is not looked at.
  static constexpr int32_t kMaxDigits = 255;

  // Reads the whole of `stream` into a new block of `allocator`, whose reference the document
  // adds and keeps until it is destroyed. Without a stream, without an allocator, or when the host
  // gives no block, the document is empty and every reader finds nothing. The stream stays open,
  // positioned at its end; the caller closes it.
  HtmlDocument(std::FILE* stream, HandleAllocator* allocator);
  // Frees the text handle and releases the allocator: the document's one CloseDocument.
  ~HtmlDocument();
  HtmlDocument(const HtmlDocument&) = delete;
  HtmlDocument& operator=(const HtmlDocument&) = delete;

  // Holds the block locked for one reading operation and keeps its address in `text`; gives the
  // lock back, and empties `text`, when it goes out of scope. An empty document, or a block the
  // host refused to lock, leaves `text` null, and the operation then reads nothing; a refusal is
  // noted as the document's read failure. Inline: every reader of every layer takes one.
  class TextLock {
   public:
    explicit TextLock(HtmlDocument& document) : document_(document) {
      if (document_.textHandle == nullptr) {
        return;
      }
      void* address = nullptr;
      const ResultCode code = document_.allocator->ops->HandleLock(
          document_.allocator, document_.textHandle, &address);
      if (code != kOk) {
        document_.NoteReadFailure(code);
        return;
      }
      locked_ = true;
      document_.text = static_cast<char*>(address);
      if (address == nullptr) {
        document_.NoteReadFailure(ErrOutOfMemory);  // locked, yet no address to read at
      }
    }
    ~TextLock() {
      if (!locked_) {
        return;
      }
      document_.text = nullptr;
      document_.allocator->ops->HandleUnlock(document_.allocator, document_.textHandle);
    }
    TextLock(const TextLock&) = delete;
    TextLock& operator=(const TextLock&) = delete;
    explicit operator bool() const { return document_.text != nullptr; }

   private:
    HtmlDocument& document_;
    bool locked_ = false;
  };

  // Space, tab, line feed and carriage return, and nothing else.
  static bool IsBlank(char c) { return tag_scan::IsBlank(c); }

  // Reads the next tag from `cursor` and answers the offset of its "<"; 0 with an empty name when
  // the text ends first or the tag has no name. `name` (at least kTagNameSize bytes) gets the
  // first four characters of the name folded to lower case, "!--" for a comment or declaration;
  // *closing tells a closing tag. Leaves `cursor` on the tag's ">" (or at textLength). Needs the
  // calling operation's TextLock.
  int32_t NextTag(char* name, bool* closing);

  // Finds the next layer that holds an img tag, starting where the previous layer ended, and
  // answers its layerStart; -1 when there is none.
  int32_t FindNextLayer();
  // Copies the current layer's img source into `buffer`, "/" turned into "\", at most
  // capacity - 1 characters and a NUL; an empty text when the tag has no quoted source. Writes
  // nothing at all when capacity is below 1.
  void ReadImageSource(char* buffer, int32_t capacity);
  // The number after the first occurrence of `key` (not empty) in the current layer's tag; 0 when
  // absent. A digit run beyond the 32-bit range is clamped to 2147483647.
  int32_t ReadStyleNumber(const char* key);
  // The layer's top in point->v and its left in point->h, each read from the layer tag afresh.
  void ReadPosition(HostPoint* point);
  // False exactly when the layer tag says "visibility:invisible".
  bool IsLayerVisible();
  // Reads the "norvo:" annotation comment between the layer tag and its img; true when any of
  // the three flags is set. The outputs are meant to be used only when it answers true.
  bool ReadRolloverInfo(bool* rollover, bool* navbutton, int32_t* swap);
  // What ReadLinkTarget found of the current layer's link.
  enum class LinkRead { kNone, kFound, kTooLong };
  // The href of the `<a>` element that encloses the layer's img inside the layer: an `<a` tag
  // between the layer tag and the img with no `</a>` between them, and a `</a>` after the img
  // before the layer's closing div. The tag and attribute names are read in any case; the value
  // may be in double or single quotes or bare (ending at a blank or ">"), and is copied as it is
  // written. kTooLong, with an empty buffer, when it does not fit in capacity - 1 characters.
  // Writes nothing when capacity is below 1 (and answers kNone).
  LinkRead ReadLinkTarget(char* buffer, int32_t capacity);
  // Whether the text at `cursor`, after blanks, begins with `key`; if so moves past it and its
  // one-character value, false only for a value of "0". Needs the calling operation's TextLock.
  bool ReadFlag(const char* key, bool* value);

  int32_t TextLength() const { return textLength; }
  int32_t Cursor() const { return cursor; }
  int32_t LayerStart() const { return layerStart; }
  int32_t ImageStart() const { return imageStart; }
  int32_t LayerEnd() const { return layerEnd; }
  bool HasTextHandle() const { return textHandle != nullptr; }
  // kOk while every read had the page; otherwise the host's code for the first block that could not
  // be had or locked (ErrOutOfMemory for a lock that gave no address), or ErrImportFailed for a
  // file that could not be sized, rewound or read to its end. It stays once set, though
  // later reads may lock again: what the readers answered since may stop short of the page's end.
  ResultCode ReadFailure() const { return readFailure; }

 private:
  void LoadFile(std::FILE* stream, HandleAllocator* allocator);
  void CloseDocument();
  void NoteReadFailure(ResultCode code) {
    if (readFailure == kOk) {
      readFailure = code;
    }
  }

  // Whether the text at `offset` begins with `key`, byte for byte. Answers false at or past
  // textLength; below it the NUL at textLength ends any comparison there, since a key holds no
  // NUL. Inline, as SkipBlanks is: both sit inside the readers' loops.
  bool BeginsWith(int32_t offset, const char* key) const {
    if (offset >= textLength) {
      return false;
    }
    for (const char* at = text + offset; *key != '\0'; ++at, ++key) {
      if (*at != *key) {
        return false;
      }
    }
    return true;
  }
  // Moves `cursor` over blanks, never beyond textLength.
  void SkipBlanks() {
    while (cursor < textLength && IsBlank(text[cursor])) {
      ++cursor;
    }
  }
  // The offset of the first ">" at or after `at`, or textLength.
  int32_t TagEndFrom(int32_t at) const;
  // The first "-" of the next "-->" that starts at or after `from` and below textLength - 3.
  // Without a match there the answer is textLength - 3, or `from` if that is further on.
  int32_t CommentEndFrom(int32_t from) const;
  // Copies the value of the tag's href attribute (the tag's "<" at `tag`); see ReadLinkTarget.
  LinkRead CopyHref(int32_t tag, char* buffer, int32_t capacity) const;
  // The offset at or after `at` where `key` begins inside the tag, blanks passed over; -1 when a
  // ">" or textLength comes first, or for an empty key.
  int32_t FindKeyInTag(int32_t at, const char* key) const;

  HandleAllocator* allocator = nullptr;
  HostHandle textHandle = nullptr;
  int32_t textLength = 0;
  char* text = nullptr;
  int32_t cursor = 0;
  int32_t layerStart = 0;
  int32_t imageStart = 0;
  int32_t layerEnd = 0;
  ResultCode readFailure = kOk;
};
