// The import's fixed limits, as one list that the module and the tools that describe its runs
// both read, so a tool never restates a number of its own.
#pragma once

#include <cstdint>

namespace import_limits {

// Image layers an import takes from one page; the page is not read past the last of them.
constexpr int32_t kMostImageLayers = 98;

// Pages a linked-pages import takes: the chosen page and the pages its links lead to. A link to a
// page past the last of them is not followed.
constexpr int32_t kMostLinkedPages = 20;

// The joined path of an image (the page's folder and the layer's source) with its NUL. A path
// that does not fit is dropped before any host call.
constexpr int32_t kJoinedPathSize = 1024;
// The path the open-file dialog returns, with its NUL.
constexpr int32_t kPagePathSize = 1024;
// The host's file identification of an image path, with its NUL.
constexpr int32_t kFileIdentificationSize = 260;
// A member's name (the image's leaf), the failure message, and the score selection's text.
constexpr int32_t kLeafNameSize = 256;
constexpr int32_t kMessageSize = 256;
constexpr int32_t kSelectionTextSize = 256;
// One statement the import hands the movie's "do" handler, and one item of its script list.
constexpr int32_t kStatementSize = 1024;
constexpr int32_t kScriptListItemSize = 256;

// Sprite channels searched for a free one from the score's first channel.
constexpr int32_t kChannelSearchSpan = 1000;

// The largest page, in bytes, that the import reads: the page goes whole into one host block with
// 8 spare bytes, and a block's size is a 32-bit number. A larger page is read as an empty one.
constexpr int64_t kLargestPageBytes = INT32_MAX - 8;

}  // namespace import_limits
