#include "hostsim/imaging/decoders.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>

#include <gif_lib.h>
#include <jpeglib.h>
#include <spng.h>

#include "hostsim/imaging/formats.h"

namespace hostsim {

bool SizeAcceptable(int64_t width, int64_t height) {
  return width > 0 && height > 0 && width <= kMaxImageSide && height <= kMaxImageSide &&
         width * height <= kMaxImagePixels;
}

namespace {

ResultCode SizeCode(int64_t width, int64_t height) {
  if (width <= 0 || height <= 0) return kHostErrCorruptImage;
  return SizeAcceptable(width, height) ? kOk : kHostErrImageTooLarge;
}

// ---- PNG ----

struct SpngFree {
  void operator()(spng_ctx* ctx) const { spng_ctx_free(ctx); }
};

}  // namespace

ResultCode DecodePng(const uint8_t* bytes, size_t size, DecodedImage* image) {
  *image = DecodedImage{};
  if (bytes == nullptr || IdentifyFormat(bytes, size) != kPngFormatId) return kHostErrNotAnImage;
  std::unique_ptr<spng_ctx, SpngFree> ctx(spng_ctx_new(0));
  if (!ctx) return kHostErrCorruptImage;
  // Ancillary chunks are not needed to learn pixels; keep a hostile file from making the
  // decoder hold large ones.
  spng_set_chunk_limits(ctx.get(), 1u << 20, 1u << 24);
  if (spng_set_png_buffer(ctx.get(), bytes, size) != 0) return kHostErrCorruptImage;

  spng_ihdr ihdr{};
  if (spng_get_ihdr(ctx.get(), &ihdr) != 0) return kHostErrCorruptImage;
  if (ResultCode code = SizeCode(ihdr.width, ihdr.height)) return code;

  bool transparent = ihdr.color_type == SPNG_COLOR_TYPE_GRAYSCALE_ALPHA ||
                     ihdr.color_type == SPNG_COLOR_TYPE_TRUECOLOR_ALPHA;
  if (!transparent) {
    spng_trns trns{};
    transparent = spng_get_trns(ctx.get(), &trns) == 0;
  }

  size_t needed = 0;
  if (spng_decoded_image_size(ctx.get(), SPNG_FMT_RGBA8, &needed) != 0) return kHostErrCorruptImage;
  if (needed != static_cast<size_t>(ihdr.width) * ihdr.height * 4) return kHostErrCorruptImage;
  std::vector<uint8_t> pixels(needed);
  // The whole-image decode de-interlaces Adam7 and applies a tRNS colour as alpha 0.
  if (spng_decode_image(ctx.get(), pixels.data(), pixels.size(), SPNG_FMT_RGBA8,
                        SPNG_DECODE_TRNS) != 0) {
    return kHostErrCorruptImage;
  }
  image->width = static_cast<int32_t>(ihdr.width);
  image->height = static_cast<int32_t>(ihdr.height);
  image->hasAlpha = transparent;
  image->rgba = std::move(pixels);
  return kOk;
}

// ---- GIF ----

namespace {

struct MemoryInput {
  const uint8_t* bytes;
  size_t size;
  size_t position;
};

int ReadFromMemory(GifFileType* gif, GifByteType* destination, int length) {
  auto* input = static_cast<MemoryInput*>(gif->UserData);
  if (length <= 0) return 0;
  const size_t left = input->size - input->position;
  const size_t count = static_cast<size_t>(length) < left ? static_cast<size_t>(length) : left;
  std::memcpy(destination, input->bytes + input->position, count);
  input->position += count;
  return static_cast<int>(count);
}

struct GifClose {
  void operator()(GifFileType* gif) const {
    int error = 0;
    DGifCloseFile(gif, &error);
  }
};

// Skips the data blocks of an extension, reading the transparent index of a graphic control
// extension on the way.
bool ReadExtension(GifFileType* gif, int* transparentIndex) {
  int code = 0;
  GifByteType* block = nullptr;
  if (DGifGetExtension(gif, &code, &block) != GIF_OK) return false;
  if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr && block[0] >= 4) {
    GraphicsControlBlock control{};
    if (DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK) {
      *transparentIndex = control.TransparentColor;
    }
  }
  while (block != nullptr) {
    if (DGifGetExtensionNext(gif, &block) != GIF_OK) return false;
  }
  return true;
}

}  // namespace

ResultCode DecodeGif(const uint8_t* bytes, size_t size, DecodedImage* image) {
  *image = DecodedImage{};
  if (bytes == nullptr || IdentifyFormat(bytes, size) != kGifFormatId) return kHostErrNotAnImage;
  MemoryInput input{bytes, size, 0};
  int error = 0;
  std::unique_ptr<GifFileType, GifClose> gif(DGifOpen(&input, &ReadFromMemory, &error));
  if (!gif) return error == D_GIF_ERR_NOT_GIF_FILE ? kHostErrNotAnImage : kHostErrCorruptImage;
  const int64_t screenWidth = gif->SWidth;
  const int64_t screenHeight = gif->SHeight;
  if (ResultCode code = SizeCode(screenWidth, screenHeight)) return code;

  int transparentIndex = NO_TRANSPARENT_COLOR;
  for (;;) {
    GifRecordType type = UNDEFINED_RECORD_TYPE;
    if (DGifGetRecordType(gif.get(), &type) != GIF_OK) return kHostErrCorruptImage;
    if (type == EXTENSION_RECORD_TYPE) {
      if (!ReadExtension(gif.get(), &transparentIndex)) return kHostErrCorruptImage;
      continue;
    }
    if (type == IMAGE_DESC_RECORD_TYPE) break;
    return kHostErrCorruptImage;  // the stream ended before its first image
  }
  if (DGifGetImageDesc(gif.get()) != GIF_OK) return kHostErrCorruptImage;

  const GifImageDesc& frame = gif->Image;
  if (ResultCode code = SizeCode(frame.Width, frame.Height)) return code;
  const ColorMapObject* colours = frame.ColorMap != nullptr ? frame.ColorMap : gif->SColorMap;
  if (colours == nullptr || colours->Colors == nullptr) return kHostErrCorruptImage;

  // The screen starts fully transparent; the frame is clipped to it.
  std::vector<uint8_t> pixels(static_cast<size_t>(screenWidth * screenHeight * 4), 0);
  std::vector<GifPixelType> line(static_cast<size_t>(frame.Width));

  // Interlaced frames store rows in four passes; this maps each stored line to its row.
  static const int kPassStart[4] = {0, 4, 2, 1};
  static const int kPassStep[4] = {8, 8, 4, 2};
  const int passes = frame.Interlace ? 4 : 1;
  for (int pass = 0; pass < passes; ++pass) {
    const int start = frame.Interlace ? kPassStart[pass] : 0;
    const int step = frame.Interlace ? kPassStep[pass] : 1;
    for (int row = start; row < frame.Height; row += step) {
      if (DGifGetLine(gif.get(), line.data(), frame.Width) != GIF_OK) return kHostErrCorruptImage;
      const int64_t y = static_cast<int64_t>(frame.Top) + row;
      if (y < 0 || y >= screenHeight) continue;
      for (int x = 0; x < frame.Width; ++x) {
        const int64_t screenX = static_cast<int64_t>(frame.Left) + x;
        if (screenX < 0 || screenX >= screenWidth) continue;
        uint8_t* out = &pixels[static_cast<size_t>((y * screenWidth + screenX) * 4)];
        const int index = line[static_cast<size_t>(x)];
        if (index == transparentIndex) continue;  // stays 0, 0, 0, 0
        if (index < colours->ColorCount) {
          const GifColorType& colour = colours->Colors[index];
          out[0] = colour.Red;
          out[1] = colour.Green;
          out[2] = colour.Blue;
        }  // an index beyond the colour table shows black
        out[3] = 255;
      }
    }
  }

  const bool coversScreen = frame.Left == 0 && frame.Top == 0 && frame.Width >= screenWidth &&
                            frame.Height >= screenHeight;
  image->width = static_cast<int32_t>(screenWidth);
  image->height = static_cast<int32_t>(screenHeight);
  image->hasAlpha = transparentIndex != NO_TRANSPARENT_COLOR || !coversScreen;
  image->rgba = std::move(pixels);
  return kOk;
}

// ---- JPEG ----

namespace {

struct JpegErrors {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};

[[noreturn]] void JpegFail(j_common_ptr info) {
  std::longjmp(reinterpret_cast<JpegErrors*>(info->err)->jump, 1);
}

// The library reports damaged data, a file cut short included, as a warning and goes on with
// made-up pixels; a reader that answers "decoded" for such a file would hide the damage.
void JpegMessage(j_common_ptr info, int level) {
  if (level < 0) JpegFail(info);
}

void JpegSilence(j_common_ptr) {}

// Runs the decompression; no object with a destructor lives in this frame after setjmp.
ResultCode RunJpeg(const uint8_t* bytes, size_t size, DecodedImage* image,
                   std::vector<uint8_t>* row) {
  jpeg_decompress_struct info;
  JpegErrors errors;
  std::memset(&info, 0, sizeof(info));
  info.err = jpeg_std_error(&errors.manager);
  errors.manager.error_exit = &JpegFail;
  errors.manager.emit_message = &JpegMessage;
  errors.manager.output_message = &JpegSilence;
  if (setjmp(errors.jump) != 0) {
    jpeg_destroy_decompress(&info);
    image->rgba.clear();
    return kHostErrCorruptImage;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, bytes, static_cast<unsigned long>(size));
  jpeg_read_header(&info, TRUE);
  if (ResultCode code = SizeCode(info.image_width, info.image_height)) {
    jpeg_destroy_decompress(&info);
    return code;
  }
  const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
  info.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
  jpeg_start_decompress(&info);
  const size_t width = info.output_width;
  const size_t components = static_cast<size_t>(info.output_components);
  if (info.output_width != info.image_width || info.output_height != info.image_height ||
      components != (cmyk ? 4u : 3u)) {
    jpeg_destroy_decompress(&info);
    return kHostErrCorruptImage;
  }
  // Four-channel JPEGs as image editors write them keep their ink values inverted.
  const bool inverted = cmyk;
  row->assign(width * components, 0);
  image->rgba.assign(width * info.output_height * 4, 0);
  while (info.output_scanline < info.output_height) {
    const size_t y = info.output_scanline;
    JSAMPROW rowPointer = row->data();
    if (jpeg_read_scanlines(&info, &rowPointer, 1) != 1) JpegFail(reinterpret_cast<j_common_ptr>(&info));
    uint8_t* out = &image->rgba[y * width * 4];
    for (size_t x = 0; x < width; ++x, out += 4) {
      const uint8_t* in = &(*row)[x * components];
      if (cmyk) {
        // Inverted ink values convert with the plain multiply.
        const unsigned k = inverted ? in[3] : 255u - in[3];
        for (int c = 0; c < 3; ++c) {
          const unsigned v = inverted ? in[c] : 255u - in[c];
          out[c] = static_cast<uint8_t>(v * k / 255u);
        }
      } else {
        out[0] = in[0];
        out[1] = in[1];
        out[2] = in[2];
      }
      out[3] = 255;
    }
  }
  jpeg_finish_decompress(&info);
  image->width = static_cast<int32_t>(info.output_width);
  image->height = static_cast<int32_t>(info.output_height);
  jpeg_destroy_decompress(&info);
  return kOk;
}

}  // namespace

ResultCode DecodeJpeg(const uint8_t* bytes, size_t size, DecodedImage* image) {
  *image = DecodedImage{};
  if (bytes == nullptr || IdentifyFormat(bytes, size) != kJpegFormatId) return kHostErrNotAnImage;
  std::vector<uint8_t> row;
  const ResultCode code = RunJpeg(bytes, size, image, &row);
  if (code != kOk) *image = DecodedImage{};
  image->hasAlpha = false;
  return code;
}

ResultCode DecodeImage(uint16_t formatId, const uint8_t* bytes, size_t size, DecodedImage* image) {
  switch (formatId) {
    case kPngFormatId: return DecodePng(bytes, size, image);
    case kGifFormatId: return DecodeGif(bytes, size, image);
    case kJpegFormatId: return DecodeJpeg(bytes, size, image);
    default:
      *image = DecodedImage{};
      return kHostErrNotAnImage;
  }
}

}  // namespace hostsim
