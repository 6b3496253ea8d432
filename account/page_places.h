// Readers for describing a page to its author rather than importing it: where an offset lies as a
// line and column, an attribute's value inside one tag, and the "norvo:" comment of a layer as it
// stands. The import itself never calls them. Each takes the page's text and length as the
// document holds them (a NUL at `length`), reads only below `length`, and allocates nothing.
#pragma once

#include <cstdint>

namespace page_places {

struct TextPlace {
  int32_t line;    // from 1; a line ends at each line feed
  int32_t column;  // from 1, in bytes
};

// The line and column of `offset`; an offset past `length` is taken as `length`. It counts from
// the text's first byte: for many offsets, a PlaceCursor.
TextPlace PlaceOfOffset(const char* text, int32_t length, int32_t offset);

// Places offsets asked for in ascending order in one forward pass over the text: each answer
// counts line feeds only from the offset asked before, so a page of millions of lines and
// thousands of items costs one walk of its lines, not one per item. An offset before the one asked
// before is placed afresh from the text's start. Answers what PlaceOfOffset answers.
class PlaceCursor {
 public:
  PlaceCursor(const char* text, int32_t length) : text_(text), length_(length) {}
  TextPlace Place(int32_t offset);

 private:
  const char* text_;
  int32_t length_;
  int32_t at_ = 0;         // the offset placed last, clamped
  int32_t line_ = 1;       // its line
  int32_t lineStart_ = 0;  // the offset its line begins at
};

// Copies the value of attribute `name` (ASCII letters, compared without regard to case) of the tag
// whose "<" is at `tagStart` into `buffer`, at most capacity - 1 bytes and a NUL. The value is
// the text between quotes of either kind, or up to a blank or ">" without them. Answers the value's
// full length (which may exceed what was copied), or -1 when the tag has no such attribute. The tag
// ends at its first ">", as the tag reader ends it. Writes nothing when capacity is below 1.
int32_t ReadTagAttribute(const char* text, int32_t length, int32_t tagStart, const char* name,
                         char* buffer, int32_t capacity);

// The first "<!--" comment between `from` and `to` whose text, after blanks, begins with
// "norvo:", as the annotation reader looks for it. Answers true and the offsets of what follows
// "norvo:" up to the comment's "-->" (or `to` when it does not close before) in *bodyStart and
// *bodyEnd; false when there is none.
bool FindAnnotation(const char* text, int32_t length, int32_t from, int32_t to, int32_t* bodyStart,
                    int32_t* bodyEnd);

}  // namespace page_places
