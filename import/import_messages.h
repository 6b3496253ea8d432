// Every message the import shows the author in its message box, in one list with an id each. The
// host sees only a message's text; whatever reports on an import (a summary, the page's account)
// tells which message it saw by this list, never by a copy of the text.
#pragma once

#include <cstring>

namespace import_messages {

enum Id : int {
  kNone = 0,
  kNoImages,       // the page has no image layer the import could use
  kMissingImages,  // some image did not become a member
  kUpdateRefused,  // an update found a member that is not the earlier import's
  kUpdateNotBitmap,    // an update found a member of the image's name that is not a bitmap
  kUpdateKindUnknown,  // the host could not say what kind a member of the update is
  // Linked pages: a linked page could not be read; alone, or after one of the two above.
  kMissingPages,
  kNoImagesMissingPages,
  kMissingImagesMissingPages,
  kLinkedUpdateRefused,  // both the update and linked pages were chosen
};

struct Message {
  Id id;
  // The text as shown; kUpdateRefused's is a printf format of the image's leaf name, the member's
  // number and the member found there (its name in quotes, or none); kUpdateNotBitmap's of the
  // member's number, name and kind and the image's leaf name; kUpdateKindUnknown's of the
  // member's number.
  const char* text;
};

inline constexpr Message kAll[] = {
    {kNoImages, "No images were found in the HTML."},
    {kMissingImages, "Some images referenced in the HTML could not be found."},
    {kUpdateRefused,
     "The HTML does not match the earlier import: image \"%s\" but member %d is %s. Nothing was "
     "updated."},
    {kUpdateNotBitmap,
     "The HTML does not match the earlier import: member %d \"%s\" is a %s member, not a bitmap, "
     "where image \"%s\" goes. Nothing was updated."},
    {kUpdateKindUnknown, "The update cannot tell the kind of member %d. Nothing was updated."},
    {kMissingPages, "Some pages linked from the HTML could not be read."},
    {kNoImagesMissingPages,
     "No images were found in the HTML. Some pages linked from the HTML could not be read."},
    {kMissingImagesMissingPages,
     "Some images referenced in the HTML could not be found. Some pages linked from the HTML "
     "could not be read."},
    {kLinkedUpdateRefused,
     "Update Members of an Earlier Import cannot be combined with Import Linked Pages. Nothing was "
     "imported."},
};

constexpr const char* Text(Id id) {
  for (const Message& message : kAll) {
    if (message.id == id) return message.text;
  }
  return "";
}

// Which message `shown` is: the one whose text it is, or for a format, whose text before its
// first "%" it begins with; kNone when it is none of them.
inline Id IdOf(const char* shown) {
  for (const Message& message : kAll) {
    const char* percent = std::strchr(message.text, '%');
    const size_t fixed = percent != nullptr ? static_cast<size_t>(percent - message.text)
                                            : std::strlen(message.text) + 1;
    if (std::strncmp(shown, message.text, fixed) == 0) return message.id;
  }
  return kNone;
}

}  // namespace import_messages
