// The floor of an import: what reading and decoding a page's images costs with the same libraries
// the stand-in's readers use, and nothing else. Each file is read once into a buffer of its size
// and decoded once, row by row, into rows of the format the readers deliver (RGB, or RGBA where
// the image has alpha). A row's first and last bytes go into a checksum that is printed, so the
// rows are really there, at no cost that would raise the floor.
// Usage: decode_floor IMAGE...   (prints the checksum)
#include <sys/stat.h>

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include <gif_lib.h>
#include <jpeglib.h>
#include <spng.h>

#include "hostsim/imaging/jpeg_error_jump.h"

namespace {

uint64_t checksum = 0;

void Fold(const uint8_t* row, size_t size) {
  checksum = checksum * 31 + row[0] + row[size - 1];
}

bool ReadFile(const char* path, std::vector<uint8_t>* bytes) {
  std::FILE* file = std::fopen(path, "rb");
  if (file == nullptr) return false;
  struct stat info {};
  if (fstat(fileno(file), &info) != 0) {
    std::fclose(file);
    return false;
  }
  bytes->resize(static_cast<size_t>(info.st_size));
  const bool read = std::fread(bytes->data(), 1, bytes->size(), file) == bytes->size();
  std::fclose(file);
  return read;
}

bool DecodePng(const std::vector<uint8_t>& bytes) {
  spng_ctx* ctx = spng_ctx_new(0);
  spng_set_png_buffer(ctx, bytes.data(), bytes.size());
  spng_ihdr ihdr{};
  bool ok = spng_get_ihdr(ctx, &ihdr) == 0;
  spng_trns trns{};
  const bool alpha = ihdr.color_type == SPNG_COLOR_TYPE_TRUECOLOR_ALPHA ||
                     ihdr.color_type == SPNG_COLOR_TYPE_GRAYSCALE_ALPHA ||
                     spng_get_trns(ctx, &trns) == 0;
  const int format = alpha ? SPNG_FMT_RGBA8 : SPNG_FMT_RGB8;
  const size_t rowSize = static_cast<size_t>(ihdr.width) * (alpha ? 4 : 3);
  std::vector<uint8_t> row(rowSize);
  const int flags = SPNG_DECODE_PROGRESSIVE | SPNG_DECODE_TRNS;
  ok = ok && spng_decode_image(ctx, nullptr, 0, format, flags) == 0;
  int error = 0;
  while (ok && (error = spng_decode_row(ctx, row.data(), row.size())) == 0) {
    Fold(row.data(), rowSize);
  }
  if (ok && error == SPNG_EOI) Fold(row.data(), rowSize);
  spng_ctx_free(ctx);
  return ok && error == SPNG_EOI;
}

struct MemoryInput {
  const std::vector<uint8_t>* bytes;
  size_t position;
};

int ReadGif(GifFileType* gif, GifByteType* out, int length) {
  auto* input = static_cast<MemoryInput*>(gif->UserData);
  const size_t left = input->bytes->size() - input->position;
  const size_t count = static_cast<size_t>(length) < left ? static_cast<size_t>(length) : left;
  std::memcpy(out, input->bytes->data() + input->position, count);
  input->position += count;
  return static_cast<int>(count);
}

// The first frame of a file whose frame covers its screen, as the generated pages have.
bool DecodeGif(const std::vector<uint8_t>& bytes) {
  MemoryInput input{&bytes, 0};
  int error = 0;
  GifFileType* gif = DGifOpen(&input, &ReadGif, &error);
  if (gif == nullptr) return false;
  GifRecordType type = UNDEFINED_RECORD_TYPE;
  bool ok = true;
  while (ok && (ok = DGifGetRecordType(gif, &type) == GIF_OK) && type == EXTENSION_RECORD_TYPE) {
    int code = 0;
    GifByteType* block = nullptr;
    ok = DGifGetExtension(gif, &code, &block) == GIF_OK;
    while (ok && block != nullptr) ok = DGifGetExtensionNext(gif, &block) == GIF_OK;
  }
  ok = ok && type == IMAGE_DESC_RECORD_TYPE && DGifGetImageDesc(gif) == GIF_OK;
  const ColorMapObject* colours = gif->Image.ColorMap ? gif->Image.ColorMap : gif->SColorMap;
  const int width = gif->Image.Width;
  std::vector<GifPixelType> line(static_cast<size_t>(width));
  std::vector<uint8_t> row(static_cast<size_t>(width) * 3);
  for (int y = 0; ok && y < gif->Image.Height; ++y) {
    ok = DGifGetLine(gif, line.data(), width) == GIF_OK;
    for (int x = 0; ok && x < width; ++x) {
      const GifColorType& colour = colours->Colors[line[static_cast<size_t>(x)]];
      row[static_cast<size_t>(x) * 3] = colour.Red;
      row[static_cast<size_t>(x) * 3 + 1] = colour.Green;
      row[static_cast<size_t>(x) * 3 + 2] = colour.Blue;
    }
    if (ok) Fold(row.data(), row.size());
  }
  DGifCloseFile(gif, &error);
  return ok;
}

bool DecodeJpeg(const std::vector<uint8_t>& bytes, std::vector<uint8_t>* row) {
  jpeg_decompress_struct info;
  hostsim::JpegErrors errors;
  info.err = hostsim::JpegErrorJump(&errors);
  if (setjmp(errors.jump) != 0) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&info, TRUE);
  info.out_color_space = JCS_EXT_RGB;
  jpeg_start_decompress(&info);
  row->resize(static_cast<size_t>(info.output_width) * 3);
  while (info.output_scanline < info.output_height) {
    JSAMPROW rowPointer = row->data();
    jpeg_read_scanlines(&info, &rowPointer, 1);
    Fold(row->data(), row->size());
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<uint8_t> bytes;
  std::vector<uint8_t> jpegRow;
  for (int i = 1; i < argc; ++i) {
    if (!ReadFile(argv[i], &bytes)) {
      std::fprintf(stderr, "decode_floor: cannot read %s\n", argv[i]);
      return 1;
    }
    bool decoded = false;
    if (bytes.size() >= 8 && std::memcmp(bytes.data(), "\x89PNG", 4) == 0) {
      decoded = DecodePng(bytes);
    } else if (bytes.size() >= 6 && std::memcmp(bytes.data(), "GIF8", 4) == 0) {
      decoded = DecodeGif(bytes);
    } else if (bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8) {
      decoded = DecodeJpeg(bytes, &jpegRow);
    }
    if (!decoded) {
      std::fprintf(stderr, "decode_floor: cannot decode %s\n", argv[i]);
      return 1;
    }
  }
  std::printf("%llu\n", static_cast<unsigned long long>(checksum));
  return 0;
}
