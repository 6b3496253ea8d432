// GIF through giflib: the first frame's lines, each looked up in a table of ready-made pixels
// (the colour map, the transparent index and indices past the map already resolved), straight into
// the screen's row, which is passed on at once. The screen outside the frame is filled as
// transparent, and only there. An interlaced frame stores its lines out of order, so it is
// decoded whole onto the screen first.
#include <cstring>
#include <memory>
#include <new>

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

ResultCode DecodeGifToSink(const uint8_t* bytes, size_t size, RowSink* sink) {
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
  const int32_t height = static_cast<int32_t>(screenHeight);
  int32_t channels = 0;
  if (ResultCode code = sink->Begin(static_cast<int32_t>(screenWidth), height, alpha, &channels)) {
    return code;
  }
  const size_t rowBytes = static_cast<size_t>(screenWidth) * static_cast<size_t>(channels);

  uint8_t table[256][4];
  MakePixelTable(*colours, transparentIndex, table);
  std::unique_ptr<GifPixelType[]> line(new (std::nothrow)
                                           GifPixelType[static_cast<size_t>(frame.Width)]);
  if (!line) return kHostErrNoMemory;
  // The part of each line that lands on the screen.
  const int64_t firstX = frame.Left < 0 ? -static_cast<int64_t>(frame.Left) : 0;
  int64_t lastX = frame.Width;
  if (static_cast<int64_t>(frame.Left) + lastX > screenWidth) lastX = screenWidth - frame.Left;
  const size_t visible = lastX > firstX ? static_cast<size_t>(lastX - firstX) : 0;
  const size_t screenX = static_cast<size_t>(frame.Left + firstX);
  // Writes the frame's current line into its part of a screen row.
  auto lookUpLine = [&](uint8_t* out) {
    if (visible > 0) {
      LookUpLine(line.get() + firstX, visible, table, channels, out + screenX * channels);
    }
  };
  // The same into a fresh row; only the screen the frame leaves uncovered needs clearing, since
  // the frame's pixels overwrite the rest.
  auto placeLine = [&](uint8_t* out) {
    if (!coversScreen) std::memset(out, 0, rowBytes);
    lookUpLine(out);
  };

  if (frame.Interlace) {
    // Four passes; this maps each stored line to its row.
    static const int kPassStart[4] = {0, 4, 2, 1};
    static const int kPassStep[4] = {8, 8, 4, 2};
    uint8_t* screen = sink->FrameRoom();
    if (screen == nullptr) return kHostErrNoMemory;
    if (!coversScreen) std::memset(screen, 0, rowBytes * static_cast<size_t>(height));
    for (int pass = 0; pass < 4; ++pass) {
      for (int row = kPassStart[pass]; row < frame.Height; row += kPassStep[pass]) {
        if (DGifGetLine(gif.get(), line.get(), frame.Width) != GIF_OK) return kHostErrCorruptImage;
        const int64_t y = static_cast<int64_t>(frame.Top) + row;
        if (y < 0 || y >= screenHeight) continue;
        lookUpLine(screen + static_cast<size_t>(y) * rowBytes);
      }
    }
    for (int32_t y = 0; y < height; ++y) {
      if (ResultCode code = sink->TakeRow(y, screen + static_cast<size_t>(y) * rowBytes)) {
        return code;
      }
    }
    return kOk;
  }

  // Screen rows above the frame are transparent; then the frame's lines, those below the screen
  // still read so that damage there is found; then the transparent rows below the frame.
  int32_t next = 0;  // the next screen row to pass on
  auto passTransparentRowsUpTo = [&](int64_t end) -> ResultCode {
    for (; next < end; ++next) {
      uint8_t* out = sink->RowRoom(next);
      if (out == nullptr) return kHostErrNoMemory;
      std::memset(out, 0, rowBytes);
      if (ResultCode code = sink->TakeRow(next, out)) return code;
    }
    return kOk;
  };
  const int64_t frameTop = frame.Top < screenHeight ? frame.Top : screenHeight;
  if (ResultCode code = passTransparentRowsUpTo(frameTop)) return code;
  for (int row = 0; row < frame.Height; ++row) {
    if (DGifGetLine(gif.get(), line.get(), frame.Width) != GIF_OK) return kHostErrCorruptImage;
    if (next >= height) continue;
    uint8_t* out = sink->RowRoom(next);
    if (out == nullptr) return kHostErrNoMemory;
    placeLine(out);
    if (ResultCode code = sink->TakeRow(next, out)) return code;
    ++next;
  }
  return passTransparentRowsUpTo(height);
}

}  // namespace hostsim
