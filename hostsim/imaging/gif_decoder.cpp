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

// Reads the records up to the first image and its descriptor, noting the transparent index of a
// graphic control extension met on the way.
ResultCode ReachFirstImage(GifFileType* gif, int* transparentIndex) {
  for (;;) {
    GifRecordType type = UNDEFINED_RECORD_TYPE;
    if (DGifGetRecordType(gif, &type) != GIF_OK) return kHostErrCorruptImage;
    if (type == EXTENSION_RECORD_TYPE) {
      if (!ReadExtension(gif, transparentIndex)) return kHostErrCorruptImage;
      continue;
    }
    if (type == IMAGE_DESC_RECORD_TYPE) break;
    return kHostErrCorruptImage;  // the stream ended before its first image
  }
  return DGifGetImageDesc(gif) == GIF_OK ? kOk : kHostErrCorruptImage;
}

// Where the frame lands on the logical screen: the columns of each of its lines that fall on the
// screen, and whether it covers the whole screen (then nothing outside it needs clearing).
struct Placement {
  bool coversScreen = false;
  int64_t firstX = 0;   // the frame's first column on the screen
  size_t visible = 0;   // how many of its columns are on the screen
  size_t screenX = 0;   // the screen column that first one lands in
};

Placement PlaceFrame(const GifImageDesc& frame, int64_t screenWidth, int64_t screenHeight) {
  Placement place;
  place.coversScreen = frame.Left == 0 && frame.Top == 0 && frame.Width >= screenWidth &&
                       frame.Height >= screenHeight;
  place.firstX = frame.Left < 0 ? -static_cast<int64_t>(frame.Left) : 0;
  int64_t lastX = frame.Width;
  if (static_cast<int64_t>(frame.Left) + lastX > screenWidth) lastX = screenWidth - frame.Left;
  place.visible = lastX > place.firstX ? static_cast<size_t>(lastX - place.firstX) : 0;
  place.screenX = static_cast<size_t>(frame.Left + place.firstX);
  return place;
}

// The frame's lines, read one at a time and written into screen rows of `channels` bytes a pixel.
struct FrameLines {
  GifFileType* gif;
  const GifImageDesc& frame;
  const Placement& place;
  const uint8_t (*table)[4];
  int32_t channels;
  size_t rowBytes;
  GifPixelType* line;

  bool ReadNext() const { return DGifGetLine(gif, line, frame.Width) == GIF_OK; }
  // Writes the current line into its part of a screen row.
  void LookUp(uint8_t* out) const {
    if (place.visible > 0) {
      LookUpLine(line + place.firstX, place.visible, table, channels,
                 out + place.screenX * static_cast<size_t>(channels));
    }
  }
  // The same into a fresh row; only the screen the frame leaves uncovered needs clearing, since
  // the frame's pixels overwrite the rest.
  void Place(uint8_t* out) const {
    if (!place.coversScreen) std::memset(out, 0, rowBytes);
    LookUp(out);
  }
};

// An interlaced frame stores its lines in four passes, so it is decoded whole onto the screen
// and then passed on row by row.
ResultCode DeliverInterlaced(const FrameLines& lines, int64_t screenHeight, RowSink* sink) {
  static const int kPassStart[4] = {0, 4, 2, 1};
  static const int kPassStep[4] = {8, 8, 4, 2};
  const int32_t height = static_cast<int32_t>(screenHeight);
  uint8_t* screen = sink->FrameRoom();
  if (screen == nullptr) return kHostErrNoMemory;
  if (!lines.place.coversScreen) std::memset(screen, 0, lines.rowBytes * static_cast<size_t>(height));
  for (int pass = 0; pass < 4; ++pass) {
    for (int row = kPassStart[pass]; row < lines.frame.Height; row += kPassStep[pass]) {
      if (!lines.ReadNext()) return kHostErrCorruptImage;
      const int64_t y = static_cast<int64_t>(lines.frame.Top) + row;
      if (y < 0 || y >= screenHeight) continue;
      lines.LookUp(screen + static_cast<size_t>(y) * lines.rowBytes);
    }
  }
  for (int32_t y = 0; y < height; ++y) {
    if (ResultCode code = sink->TakeRow(y, screen + static_cast<size_t>(y) * lines.rowBytes)) {
      return code;
    }
  }
  return kOk;
}

// Screen rows above the frame are transparent; then the frame's lines, those below the screen
// still read so that damage there is found; then the transparent rows below the frame.
ResultCode DeliverInOrder(const FrameLines& lines, int64_t screenHeight, RowSink* sink) {
  const int32_t height = static_cast<int32_t>(screenHeight);
  int32_t next = 0;  // the next screen row to pass on
  auto passTransparentRowsUpTo = [&](int64_t end) -> ResultCode {
    for (; next < end; ++next) {
      uint8_t* out = sink->RowRoom(next);
      if (out == nullptr) return kHostErrNoMemory;
      std::memset(out, 0, lines.rowBytes);
      if (ResultCode code = sink->TakeRow(next, out)) return code;
    }
    return kOk;
  };
  const int64_t frameTop = lines.frame.Top < screenHeight ? lines.frame.Top : screenHeight;
  if (ResultCode code = passTransparentRowsUpTo(frameTop)) return code;
  for (int row = 0; row < lines.frame.Height; ++row) {
    if (!lines.ReadNext()) return kHostErrCorruptImage;
    if (next >= height) continue;
    uint8_t* out = sink->RowRoom(next);
    if (out == nullptr) return kHostErrNoMemory;
    lines.Place(out);
    if (ResultCode code = sink->TakeRow(next, out)) return code;
    ++next;
  }
  return passTransparentRowsUpTo(height);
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
  if (ResultCode code = ReachFirstImage(gif.get(), &transparentIndex)) return code;
  const GifImageDesc& frame = gif->Image;
  if (ResultCode code = SizeCode(frame.Width, frame.Height)) return code;
  const ColorMapObject* colours = frame.ColorMap != nullptr ? frame.ColorMap : gif->SColorMap;
  if (colours == nullptr || colours->Colors == nullptr) return kHostErrCorruptImage;

  const Placement place = PlaceFrame(frame, screenWidth, screenHeight);
  const bool alpha = GifHasAlpha(transparentIndex != NO_TRANSPARENT_COLOR, place.coversScreen);
  int32_t channels = 0;
  if (ResultCode code = sink->Begin(static_cast<int32_t>(screenWidth),
                                    static_cast<int32_t>(screenHeight), alpha, &channels)) {
    return code;
  }

  uint8_t table[256][4];
  MakePixelTable(*colours, transparentIndex, table);
  std::unique_ptr<GifPixelType[]> line(new (std::nothrow)
                                           GifPixelType[static_cast<size_t>(frame.Width)]);
  if (!line) return kHostErrNoMemory;
  const FrameLines lines{gif.get(), frame, place, table, channels,
                         static_cast<size_t>(screenWidth) * static_cast<size_t>(channels),
                         line.get()};
  return frame.Interlace ? DeliverInterlaced(lines, screenHeight, sink)
                         : DeliverInOrder(lines, screenHeight, sink);
}

}  // namespace hostsim
