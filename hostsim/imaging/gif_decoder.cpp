// GIF through giflib: the first frame's lines, each looked up in a table of ready-made pixels
// (the colour map, the transparent index and indices past the map already resolved), straight into
// the screen's rows. The screen outside the frame is filled as transparent, and only there.
#include <cstring>
#include <memory>

#include <gif_lib.h>

#include "hostsim/core/host_codes.h"
#include "hostsim/imaging/decoders.h"
#include "hostsim/imaging/formats.h"

namespace hostsim {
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

// The pixel of every index: the map's colour, opaque; the transparent index all zero; an index
// beyond the map opaque black.
void MakePixelTable(const ColorMapObject& colours, int transparentIndex, uint8_t table[256][4]) {
  for (int index = 0; index < 256; ++index) {
    uint8_t* pixel = table[index];
    if (index == transparentIndex) {
      std::memset(pixel, 0, 4);
      continue;
    }
    pixel[0] = pixel[1] = pixel[2] = 0;
    pixel[3] = 255;
    if (index < colours.ColorCount) {
      pixel[0] = colours.Colors[index].Red;
      pixel[1] = colours.Colors[index].Green;
      pixel[2] = colours.Colors[index].Blue;
    }
  }
}

// Looks up `count` indices into pixels of `channels` bytes.
void LookUpLine(const GifPixelType* line, size_t count, const uint8_t table[256][4], int channels,
                uint8_t* out) {
  if (channels == 4) {
    for (size_t x = 0; x < count; ++x, out += 4) std::memcpy(out, table[line[x]], 4);
  } else {
    for (size_t x = 0; x < count; ++x, out += 3) std::memcpy(out, table[line[x]], 3);
  }
}

}  // namespace

ResultCode DecodeGifRows(const uint8_t* bytes, size_t size, bool alwaysRgba, DecodedRows* rows) {
  rows->width = rows->height = rows->channels = 0;
  rows->hasAlpha = false;
  if (bytes == nullptr || IdentifyFormat(bytes, size) != kGifFormatId) return kHostErrNotAnImage;
  MemoryInput input{bytes, size, 0};
  int error = 0;
  std::unique_ptr<GifFileType, GifClose> gif(DGifOpen(&input, &ReadFromMemory, &error));
  if (!gif) return error == D_GIF_ERR_NOT_GIF_FILE ? kHostErrNotAnImage : kHostErrCorruptImage;
  const int64_t screenWidth = gif->SWidth;
  const int64_t screenHeight = gif->SHeight;
  if (ResultCode code = SizeCode(screenWidth, screenHeight)) return code;
  if (!GifDataCanFit(screenWidth, screenHeight, size)) return kHostErrCorruptImage;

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

  const bool coversScreen = frame.Left == 0 && frame.Top == 0 && frame.Width >= screenWidth &&
                            frame.Height >= screenHeight;
  const bool alpha = GifHasAlpha(transparentIndex != NO_TRANSPARENT_COLOR, coversScreen);
  const int channels = alpha || alwaysRgba ? 4 : 3;
  rows->width = static_cast<int32_t>(screenWidth);
  rows->height = static_cast<int32_t>(screenHeight);
  rows->channels = channels;
  rows->hasAlpha = alpha;
  const size_t rowBytes = rows->rowBytes();
  // Rows arrive in order only without interlacing; an interlaced frame needs the whole screen
  // at once, cleared first where the frame leaves some of it uncovered.
  int32_t rowsReady = 0;  // rows that have room, and are cleared where that is needed
  if (frame.Interlace) {
    if (!rows->MakeRoomForRow(rows->height - 1)) return kHostErrNoMemory;
    if (!coversScreen) std::memset(rows->pixels.data(), 0, rowBytes * rows->height);
    rowsReady = rows->height;
  }

  uint8_t table[256][4];
  MakePixelTable(*colours, transparentIndex, table);
  std::unique_ptr<GifPixelType[]> line(new GifPixelType[static_cast<size_t>(frame.Width)]);
  // The part of each line that lands on the screen.
  const int64_t firstX = frame.Left < 0 ? -static_cast<int64_t>(frame.Left) : 0;
  int64_t lastX = frame.Width;
  if (static_cast<int64_t>(frame.Left) + lastX > screenWidth) lastX = screenWidth - frame.Left;
  const size_t visible = lastX > firstX ? static_cast<size_t>(lastX - firstX) : 0;
  const size_t screenX = static_cast<size_t>(frame.Left + firstX);

  // Interlaced frames store rows in four passes; this maps each stored line to its row.
  static const int kPassStart[4] = {0, 4, 2, 1};
  static const int kPassStep[4] = {8, 8, 4, 2};
  const int passes = frame.Interlace ? 4 : 1;
  for (int pass = 0; pass < passes; ++pass) {
    const int start = frame.Interlace ? kPassStart[pass] : 0;
    const int step = frame.Interlace ? kPassStep[pass] : 1;
    for (int row = start; row < frame.Height; row += step) {
      if (DGifGetLine(gif.get(), line.get(), frame.Width) != GIF_OK) return kHostErrCorruptImage;
      const int64_t y = static_cast<int64_t>(frame.Top) + row;
      if (y < 0 || y >= screenHeight) continue;
      while (rowsReady <= y) {
        if (!rows->MakeRoomForRow(rowsReady)) return kHostErrNoMemory;
        if (!coversScreen) std::memset(rows->pixels.data() + rowsReady * rowBytes, 0, rowBytes);
        ++rowsReady;
      }
      uint8_t* out = rows->pixels.data() + static_cast<size_t>(y) * rowBytes;
      if (visible > 0) {
        LookUpLine(line.get() + firstX, visible, table, channels, out + screenX * channels);
      }
    }
  }
  // Screen rows below the frame are transparent.
  while (rowsReady < rows->height) {
    if (!rows->MakeRoomForRow(rowsReady)) return kHostErrNoMemory;
    std::memset(rows->pixels.data() + rowsReady * rowBytes, 0, rowBytes);
    ++rowsReady;
  }
  return kOk;
}

}  // namespace hostsim
