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

// The line and column of `offset`; an offset past `length` is taken as `length`.
TextPlace PlaceOfOffset(const char* text, int32_t length, int32_t offset);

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
