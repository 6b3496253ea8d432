// What an image file's own structure says, read without decoding its pixels: the declared size,
// whether it carries transparency, and whether its data is complete, with the shared rules of
// image_checks.h applied. The stb back end (decoders_stb.cpp), whose library checks less than
// libspng, giflib and libjpeg-turbo do, takes its decisions from here, and the PNG decoder of the
// other back end applies the PNG rules too, so that a file gives the same members, alpha flags
// and messages whichever back end the build uses.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/abi.h"
#include "hostsim/core/host_codes.h"

namespace hostsim {

struct ImageStructure {
  int64_t width = 0;   // the picture's size as the readers deliver it (a GIF's logical screen)
  int64_t height = 0;
  bool hasAlpha = false;  // an alpha channel, a transparent colour, or GIF screen left uncovered
  // A GIF's first frame on its screen; pixels outside it are transparent.
  int64_t frameLeft = 0, frameTop = 0, frameWidth = 0, frameHeight = 0;
  size_t frameDescriptorAt = 0;  // where the GIF's first image descriptor begins
};

// Each answers kOk with the structure filled, kHostErrNotAnImage when the bytes are not of the
// format, kHostErrImageTooLarge for a declared size beyond the limits, kHostErrCorruptImage for a
// damaged file: a PNG cut or broken before the end of its image data, or with a chunk there whose
// CRC fails; a GIF cut before the end of its first frame's data; a JPEG whose scan is not ended by
// the end-of-image marker. A file these accept may still be refused by the decoder.
//
// Which image data chunks' CRCs the PNG rule checks: every one, for a decoder that reads none
// (stb), or only the last, for one that checks each of the others itself when it reaches the next
// (libspng). The chunks before the image data are checked either way. Left to the decoder, a
// failing CRC in an earlier data chunk is refused with the same code once the rows before it were
// delivered, and the file is read once instead of twice.
//
// A PNG with more than kMaxPngTextChunks text and palette-suggestion chunks (tEXt, zTXt, iTXt,
// sPLT) before its image data is refused as corrupt: libspng keeps each such chunk and refuses a
// file of more, so the stb back end, which skips them, refuses the same files.
constexpr int kMaxPngTextChunks = 1000;
enum class PngDataCrc { kEveryChunk, kLastChunkOnly };
ResultCode ReadPngStructure(const uint8_t* bytes, size_t size, ImageStructure* out,
                            PngDataCrc dataCrc = PngDataCrc::kEveryChunk);
ResultCode ReadGifStructure(const uint8_t* bytes, size_t size, ImageStructure* out);
ResultCode ReadJpegStructure(const uint8_t* bytes, size_t size, ImageStructure* out);

// A progressive JPEG is decoded once over per scan, and the format lets a file hold hundreds of
// refinement scans: a 320 KB file of 10000 by 10000 pixels takes half a minute. No encoder writes
// more than a few dozen, so a file of more scans than this is refused as corrupt, counted from
// the markers alone before anything is decoded; ReadJpegStructure applies it, and so does the
// libjpeg-turbo decoder before its library sees the file.
constexpr int kMaxJpegScans = 500;
// The number of scans (start-of-scan markers) up to the end of the image, or up to the end of
// the bytes for a file cut short; it stops counting one past kMaxJpegScans.
int CountJpegScans(const uint8_t* bytes, size_t size);
// kOk, or kHostErrCorruptImage for more than kMaxJpegScans scans.
ResultCode JpegScansCode(const uint8_t* bytes, size_t size);

}  // namespace hostsim
