// Writes an 8-bit RGB image (rows top first, no padding) as a PNG file: with libspng on Linux
// (png_file.cpp), with stb_image_write on Windows (png_file_stb.cpp). The tools' stage pictures
// and lumora-import's picture of the dialog go through it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "hostsim/files/replace_file.h"

// Answers false with the reason when the file cannot be encoded or written. `link` says what
// becomes of a symbolic link at `path` (see replace_file.h).
bool WritePngFile(const std::string& path, const std::vector<uint8_t>& rgb, int32_t width,
                  int32_t height, std::string* error,
                  hostsim::LinkAtPath link = hostsim::LinkAtPath::kFollow);
