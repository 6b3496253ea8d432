#include "png_file.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb/stb_image_write.h>

#include <cstdio>

namespace {

struct Output {
  std::FILE* file = nullptr;
  bool failed = false;
};

void WriteChunk(void* context, void* data, int size) {
  auto* output = static_cast<Output*>(context);
  if (size > 0 && std::fwrite(data, 1, static_cast<size_t>(size), output->file) !=
                      static_cast<size_t>(size)) {
    output->failed = true;
  }
}

}  // namespace

bool WritePngFile(const std::string& path, const std::vector<uint8_t>& rgb, int32_t width,
                  int32_t height, std::string* error) {
  Output output;
  output.file = std::fopen(path.c_str(), "wb");
  if (output.file == nullptr) {
    *error = "cannot write " + path;
    return false;
  }
  const int encoded = stbi_write_png_to_func(&WriteChunk, &output, width, height, 3, rgb.data(),
                                             width * 3);
  const bool closed = std::fclose(output.file) == 0;
  if (!encoded) {
    *error = "PNG encoding failed";
    return false;
  }
  if (output.failed || !closed) {
    *error = "cannot write " + path;
    return false;
  }
  return true;
}
