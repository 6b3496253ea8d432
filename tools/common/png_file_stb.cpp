#include "png_file.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb/stb_image_write.h>

namespace {

void WriteChunk(void* context, void* data, int size) {
  if (size > 0) static_cast<std::string*>(context)->append(static_cast<const char*>(data), size);
}

}  // namespace

bool EncodePng(const std::vector<uint8_t>& pixels, int32_t width, int32_t height, bool alpha,
               PngCompression compression, std::string* png, std::string* error) {
  // The writer's settings are its globals; the tools encode one picture at a time.
  const int level = stbi_write_png_compression_level;
  const int filter = stbi_write_force_png_filter;
  if (compression == PngCompression::kSmallest) {
    stbi_write_png_compression_level = 9;
    stbi_write_force_png_filter = 0;
  }
  const int channels = alpha ? 4 : 3;
  png->clear();
  const bool encoded = stbi_write_png_to_func(&WriteChunk, png, width, height, channels,
                                              pixels.data(), width * channels) != 0;
  stbi_write_png_compression_level = level;
  stbi_write_force_png_filter = filter;
  if (!encoded) {
    *error = "PNG encoding failed";
  }
  return encoded;
}
