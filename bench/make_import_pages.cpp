// Writes the pages the import comparison times: for each kind (PNG, PNG with alpha, GIF, JPEG) and
// each size (512 x 384, 1024 x 768) a folder holding an exported page of 98 layers and its 98
// images; beside the 512 x 384 PNG page a copy padded with filler text to 64 MiB; and a small mixed
// page for instruction counts. Images differ from layer to layer and carry smooth gradients with
// some noise, so their files compress about as much as sliced artwork does.
// Usage: make_import_pages OUTPUT_FOLDER
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gif_lib.h>
#include <jpeglib.h>

#include "hostsim/imaging/jpeg_error_jump.h"
#include "tools/common/png_file.h"

#include "page_generator.h"

namespace fs = std::filesystem;

namespace {

enum class Kind { kPng, kPngAlpha, kGif, kJpeg };

struct PageKind {
  const char* name;
  Kind kind;
  int width;
  int height;
};

const PageKind kKinds[] = {
    {"png-512", Kind::kPng, 512, 384},     {"png-alpha-512", Kind::kPngAlpha, 512, 384},
    {"gif-512", Kind::kGif, 512, 384},     {"jpeg-512", Kind::kJpeg, 512, 384},
    {"png-1024", Kind::kPng, 1024, 768},   {"png-alpha-1024", Kind::kPngAlpha, 1024, 768},
    {"gif-1024", Kind::kGif, 1024, 768},   {"jpeg-1024", Kind::kJpeg, 1024, 768},
};

// Written only when asked for (--memory-guard): the page whose import and update peaks
// bench/README.md keeps as a guard, too large to write on every bench run.
const PageKind kGuardKinds[] = {{"png-2048", Kind::kPng, 2048, 2048}};

constexpr int kLayers = 98;

// A cheap deterministic noise source, so every run writes the same files.
uint32_t Noise(uint32_t& state) {
  state = state * 1664525u + 1013904223u;
  return state >> 24;
}

// Rows of RGBA: gradients that differ per image, a little noise, and (for alpha) a soft hole.
std::vector<uint8_t> Artwork(int width, int height, int seed, bool alpha) {
  std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
  uint32_t state = static_cast<uint32_t>(seed) * 2654435761u + 1;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
      const uint32_t n = Noise(state) & 7;
      p[0] = static_cast<uint8_t>((x * 255 / width + seed * 13 + n) & 0xFF);
      p[1] = static_cast<uint8_t>((y * 255 / height + seed * 7 + n) & 0xFF);
      p[2] = static_cast<uint8_t>(((x + y) * 127 / (width + height) + seed * 29) & 0xFF);
      int a = 255;
      if (alpha) {
        const int dx = x - width / 2;
        const int dy = y - height / 2;
        const int distance = (dx * dx) / (width / 8 + 1) + (dy * dy) / (height / 8 + 1);
        a = distance < 255 ? distance : 255;
      }
      p[3] = static_cast<uint8_t>(a);
    }
  }
  return pixels;
}

bool WriteBytes(const fs::path& path, const void* data, size_t size) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  const bool written = std::fwrite(data, 1, size, file) == size;
  return std::fclose(file) == 0 && written;
}

bool WritePng(const fs::path& path, const std::vector<uint8_t>& rgba, int width, int height,
              bool alpha) {
  std::vector<uint8_t> pixels;
  if (alpha) {
    pixels = rgba;
  } else {
    pixels.reserve(static_cast<size_t>(width) * height * 3);
    for (size_t i = 0; i < rgba.size(); i += 4) pixels.insert(pixels.end(), &rgba[i], &rgba[i + 3]);
  }
  std::string png;
  std::string error;
  return EncodePng(pixels, width, height, alpha, PngCompression::kDefault, &png, &error) &&
         WriteBytes(path, png.data(), png.size());
}

bool WriteGif(const fs::path& path, const std::vector<uint8_t>& rgba, int width, int height) {
  // A 6x6x6 colour cube: every pixel maps to its nearest cube colour.
  ColorMapObject* colours = GifMakeMapObject(256, nullptr);
  for (int i = 0; i < 216; ++i) {
    colours->Colors[i] = GifColorType{static_cast<GifByteType>(i / 36 * 51),
                                      static_cast<GifByteType>(i / 6 % 6 * 51),
                                      static_cast<GifByteType>(i % 6 * 51)};
  }
  int error = 0;
  GifFileType* gif = EGifOpenFileName(path.c_str(), false, &error);
  bool ok = gif != nullptr && EGifPutScreenDesc(gif, width, height, 8, 0, colours) == GIF_OK &&
            EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr) == GIF_OK;
  std::vector<GifPixelType> line(static_cast<size_t>(width));
  for (int y = 0; ok && y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
      const int cube = (p[0] + 25) / 51 * 36 + (p[1] + 25) / 51 * 6 + (p[2] + 25) / 51;
      line[static_cast<size_t>(x)] = static_cast<GifPixelType>(cube);
    }
    ok = EGifPutLine(gif, line.data(), width) == GIF_OK;
  }
  if (gif != nullptr && EGifCloseFile(gif, &error) != GIF_OK) ok = false;
  GifFreeMapObject(colours);
  return ok;
}

bool WriteJpeg(const fs::path& path, const std::vector<uint8_t>& rgba, int width, int height) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  jpeg_compress_struct info;
  hostsim::JpegErrors errors;
  info.err = hostsim::JpegErrorJump(&errors);
  if (setjmp(errors.jump) != 0) {
    jpeg_destroy_compress(&info);
    std::fclose(file);
    return false;
  }
  jpeg_create_compress(&info);
  jpeg_stdio_dest(&info, file);
  info.image_width = static_cast<JDIMENSION>(width);
  info.image_height = static_cast<JDIMENSION>(height);
  info.input_components = 4;
  info.in_color_space = JCS_EXT_RGBX;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 85, TRUE);
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    JSAMPROW row = const_cast<uint8_t*>(&rgba[static_cast<size_t>(info.next_scanline) * width * 4]);
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  return std::fclose(file) == 0;
}

const char* Extension(Kind kind) {
  switch (kind) {
    case Kind::kGif: return ".gif";
    case Kind::kJpeg: return ".jpg";
    default: return ".png";
  }
}

bool WriteImage(const fs::path& path, Kind kind, int width, int height, int seed) {
  const std::vector<uint8_t> rgba = Artwork(width, height, seed, kind == Kind::kPngAlpha);
  switch (kind) {
    case Kind::kPng: return WritePng(path, rgba, width, height, false);
    case Kind::kPngAlpha: return WritePng(path, rgba, width, height, true);
    case Kind::kGif: return WriteGif(path, rgba, width, height);
    case Kind::kJpeg: return WriteJpeg(path, rgba, width, height);
  }
  return false;
}

// One exported layer whose img names `source`, placed on a grid of the image's size.
std::string Layer(int index, const std::string& source, int width, int height) {
  return "<div id=\"Layer" + std::to_string(index) +
         "\" style=\"position:absolute; left:" + std::to_string(index % 10 * width) +
         "px; top:" + std::to_string(index / 10 * height) + "px; width:" + std::to_string(width) +
         "px; height:" + std::to_string(height) + "px\">\n<img src=\"" + source + "\" width=\"" +
         std::to_string(width) + "\" height=\"" + std::to_string(height) +
         "\" border=\"0\" alt=\"\"></div>\n";
}

// A page whose layers name `sources`; with `padTo` above 0, filler paragraphs between the layers
// bring it to about that many bytes.
std::string Page(const std::vector<std::string>& sources, int width, int height, size_t padTo) {
  const std::string& paragraph = bench::FillerParagraph();
  std::string page = "<html>\n<head>\n<title>Exported page</title>\n</head>\n<body>\n";
  const size_t perLayer = padTo / (sources.size() + 1);
  for (size_t i = 0; i < sources.size(); ++i) {
    for (size_t written = 0; padTo > 0 && written < perLayer; written += paragraph.size()) {
      page += paragraph;
    }
    page += Layer(static_cast<int>(i), sources[i], width, height);
  }
  while (page.size() < padTo) page += paragraph;
  page += "</body>\n</html>\n";
  return page;
}

bool WriteText(const fs::path& path, const std::string& text) {
  return WriteBytes(path, text.data(), text.size());
}

bool MakeKind(const fs::path& out, const PageKind& kind) {
  const fs::path folder = out / kind.name;
  fs::create_directories(folder / "images");
  std::vector<std::string> sources;
  for (int i = 0; i < kLayers; ++i) {
    const std::string source = "images/layer" + std::to_string(i) + Extension(kind.kind);
    if (!WriteImage(folder / source, kind.kind, kind.width, kind.height, i)) return false;
    sources.push_back(source);
  }
  if (!WriteText(folder / "page.html", Page(sources, kind.width, kind.height, 0))) return false;
  if (kind.kind == Kind::kPng && kind.width == 512) {
    return WriteText(folder / "padded.html",
                     Page(sources, kind.width, kind.height, size_t{64} << 20));
  }
  return true;
}

// Eight layers of 128 x 96, two of each kind: small enough for an instruction count.
bool MakeSmall(const fs::path& out) {
  const fs::path folder = out / "small";
  fs::create_directories(folder / "images");
  const Kind kinds[] = {Kind::kPng, Kind::kPngAlpha, Kind::kGif, Kind::kJpeg};
  std::vector<std::string> sources;
  for (int i = 0; i < 8; ++i) {
    const Kind kind = kinds[i % 4];
    const std::string source = "images/small" + std::to_string(i) + Extension(kind);
    if (!WriteImage(folder / source, kind, 128, 96, i)) return false;
    sources.push_back(source);
  }
  return WriteText(folder / "page.html", Page(sources, 128, 96, 0));
}

}  // namespace

int main(int argc, char** argv) {
  const bool guard = argc == 3 && std::string(argv[2]) == "--memory-guard";
  if (argc != 2 && !guard) {
    std::fprintf(stderr, "usage: make_import_pages OUTPUT_FOLDER [--memory-guard]\n");
    return 2;
  }
  const fs::path out = argv[1];
  if (guard) {
    for (const PageKind& kind : kGuardKinds) {
      if (!MakeKind(out, kind)) {
        std::fprintf(stderr, "make_import_pages: cannot write the %s page under %s\n", kind.name,
                     out.c_str());
        return 1;
      }
    }
    return 0;
  }
  for (const PageKind& kind : kKinds) {
    if (!MakeKind(out, kind)) {
      std::fprintf(stderr, "make_import_pages: cannot write the %s page under %s\n", kind.name,
                   out.c_str());
      return 1;
    }
  }
  if (!MakeSmall(out)) {
    std::fprintf(stderr, "make_import_pages: cannot write the small page under %s\n", out.c_str());
    return 1;
  }
  return 0;
}
