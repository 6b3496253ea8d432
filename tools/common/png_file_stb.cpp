#include "png_file.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb/stb_image_write.h>

#include "hostsim/files/replace_file.h"

namespace {

void WriteChunk(void* context, void* data, int size) {
  if (size > 0) static_cast<std::string*>(context)->append(static_cast<const char*>(data), size);
}

}  // namespace

bool WritePngFile(const std::string& path, const std::vector<uint8_t>& rgb, int32_t width,
                  int32_t height, std::string* error, hostsim::LinkAtPath link) {
  std::string png;
  if (!stbi_write_png_to_func(&WriteChunk, &png, width, height, 3, rgb.data(), width * 3)) {
    *error = "PNG encoding failed";
    return false;
  }
  // Through the same safe replace as the movie document: a FIFO, a device or a folder named as the
  // picture is refused, not opened, and an interrupted run never leaves half a file.
  return hostsim::ReplaceFileContents(path, png, error, link);
}
