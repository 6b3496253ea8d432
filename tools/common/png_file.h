// PNG files of 8-bit images (rows top first, no padding): with libspng on Linux (png_file.cpp),
// with stb_image_write on Windows (png_file_stb.cpp). The tools' stage pictures and
// lumora-import's picture of the dialog go through it, and so do the tests and bench programs
// that make PNG files of their own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "hostsim/files/replace_file.h"

// kSmallest: the strongest compression and no row filter, as small as a file of one colour gets.
enum class PngCompression { kDefault, kSmallest };

// The PNG bytes of an RGB image, or of an RGBA one when `alpha`. Answers false with the reason
// when the image cannot be encoded.
bool EncodePng(const std::vector<uint8_t>& pixels, int32_t width, int32_t height, bool alpha,
               PngCompression compression, std::string* png, std::string* error);

// Writes an RGB image as a PNG file; answers false with the reason when the file cannot be
// encoded or written. Through the same safe replace as the movie document: a FIFO, a device or a
// folder named as the picture is refused, not opened, and an interrupted run never leaves half a
// file. `link` says what becomes of a symbolic link at `path` (see replace_file.h).
inline bool WritePngFile(const std::string& path, const std::vector<uint8_t>& rgb, int32_t width,
                         int32_t height, std::string* error,
                         hostsim::LinkRule link = hostsim::LinkRule::kFollow) {
  std::string png;
  return EncodePng(rgb, width, height, false, PngCompression::kDefault, &png, error) &&
         hostsim::ReplaceFileContents(path, png, error, link);
}
