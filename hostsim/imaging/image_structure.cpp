#include "hostsim/imaging/image_structure.h"

#include <climits>
#include <cstring>

#include "hostsim/imaging/chunk_crc.h"
#include "hostsim/imaging/formats.h"
#include "hostsim/imaging/image_checks.h"

namespace hostsim {
namespace {

uint32_t BigEndian32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}
uint16_t LittleEndian16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// The scans up to the end of the image, and where its end-of-image marker is (or `size` when
// the walk did not reach one): one pass over the file, memchr from 0xFF to 0xFF inside the scans.
struct JpegWalk {
  int scans = 0;
  size_t endOfImage = 0;
};
JpegWalk WalkJpegMarkers(const uint8_t* bytes, size_t size) {
  JpegWalk walk{0, size};
  if (bytes == nullptr || size < 2) return walk;
  int& scans = walk.scans;
  size_t at = 2;  // past the start of image
  while (at + 1 < size && scans <= kMaxJpegScans) {
    // Between segments: a marker, perhaps after fill bytes.
    if (bytes[at] != 0xFF) break;
    const uint8_t marker = bytes[at + 1];
    if (marker == 0xFF) {
      ++at;
      continue;
    }
    if (marker == 0xD9) {  // end of image
      walk.endOfImage = at;
      break;
    }
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {  // markers with no length
      at += 2;
      continue;
    }
    if (size - at < 4) break;
    const size_t length = (size_t{bytes[at + 2]} << 8) | bytes[at + 3];
    if (length < 2) break;
    at += 2 + length;
    if (marker != 0xDA) continue;
    ++scans;
    // The entropy-coded data runs to the next marker that is neither a stuffed zero nor a
    // restart marker.
    while (at < size) {
      const void* found = std::memchr(bytes + at, 0xFF, size - at);
      if (found == nullptr) return walk;
      at = static_cast<size_t>(static_cast<const uint8_t*>(found) - bytes);
      if (at + 1 >= size) return walk;
      const uint8_t next = bytes[at + 1];
      if (next == 0x00 || (next >= 0xD0 && next <= 0xD7)) {
        at += 2;
        continue;
      }
      if (next == 0xFF) {  // fill before a marker
        ++at;
        continue;
      }
      break;
    }
  }
  return walk;
}

// Whether 0xFF 0xD9 occurs at or after `from`, found by memchr from one 0xFF to the next.
bool HasEndMarkerFrom(const uint8_t* bytes, size_t size, size_t from) {
  size_t at = from;
  while (at + 1 < size) {
    const void* found = std::memchr(bytes + at, 0xFF, size - 1 - at);
    if (found == nullptr) return false;
    at = static_cast<size_t>(static_cast<const uint8_t*>(found) - bytes);
    if (bytes[at + 1] == 0xD9) return true;
    ++at;
  }
  return false;
}

}  // namespace

ResultCode ReadPngStructure(const uint8_t* bytes, size_t size, ImageStructure* out,
                            PngDataCrc dataCrc) {
  *out = ImageStructure{};
  if (bytes == nullptr || IdentifyFormat(bytes, size) != kPngFormatId) return kHostErrNotAnImage;
  // The signature, then chunks: length, type, data, CRC; IHDR first.
  size_t at = 8;
  if (size - at < 8 + 13 + 4) return kHostErrCorruptImage;  // IHDR with its CRC
  if (BigEndian32(bytes + at) != 13 || std::memcmp(bytes + at + 4, "IHDR", 4) != 0) {
    return kHostErrCorruptImage;
  }
  const uint8_t* header = bytes + at + 8;
  out->width = BigEndian32(header);
  out->height = BigEndian32(header + 4);
  const uint8_t bitDepth = header[8];
  const uint8_t colourType = header[9];
  static const int kSamples[7] = {1, 0, 3, 1, 2, 0, 4};  // by colour type; 0 for none
  const int samples = colourType < 7 ? kSamples[colourType] : 0;
  if (samples == 0) return kHostErrCorruptImage;
  // A header whose sides exceed 2^31 - 1, or whose filtered row does not fit 32 bits, is broken
  // (libspng refuses it as such), not merely a large image.
  const int64_t rowBytes = 1 + (out->width * samples * bitDepth + 7) / 8;
  if (out->width > INT32_MAX || out->height > INT32_MAX || rowBytes > UINT32_MAX) {
    return kHostErrCorruptImage;
  }
  if (ResultCode code = SizeCode(out->width, out->height)) return code;
  if (!PngDataCanFit(out->width, out->height, samples * bitDepth, size)) {
    return kHostErrCorruptImage;
  }
  // Every chunk up to the end of the image data must be whole with a right CRC. libspng leaves
  // the CRC of the last image data chunk unread when the image ends inside it, and stb reads no
  // CRC at all: damage there is refused here for both back ends alike. What follows the image
  // data is not needed, and a file cut after it is whole.
  auto crcHolds = [](const uint8_t* type, uint32_t length) {
    return ChunkCrc32(type, length + 4) == BigEndian32(type + 4 + length);
  };
  bool transparencyChunk = false;
  int textChunks = 0;
  bool seenData = false;
  const uint8_t* lastDataType = nullptr;  // the last image data chunk whose CRC is still to check
  uint32_t lastDataLength = 0;
  for (;;) {
    if (size - at < 12) {
      if (seenData) break;  // cut after whole image data chunks: the decoder tells if any is missing
      return kHostErrCorruptImage;
    }
    const uint32_t length = BigEndian32(bytes + at);
    const uint8_t* type = bytes + at + 4;
    const bool isData = std::memcmp(type, "IDAT", 4) == 0;
    if (seenData && !isData) break;
    if (length > size - at - 12) return kHostErrCorruptImage;
    if (isData && dataCrc == PngDataCrc::kLastChunkOnly) {
      lastDataType = type;
      lastDataLength = length;
    } else if (!crcHolds(type, length)) {
      return kHostErrCorruptImage;
    }
    if (std::memcmp(type, "IEND", 4) == 0) return kHostErrCorruptImage;  // no image data at all
    if (std::memcmp(type, "tRNS", 4) == 0) transparencyChunk = true;
    if (!seenData && (std::memcmp(type, "tEXt", 4) == 0 || std::memcmp(type, "zTXt", 4) == 0 ||
                      std::memcmp(type, "iTXt", 4) == 0 || std::memcmp(type, "sPLT", 4) == 0) &&
        ++textChunks > kMaxPngTextChunks) {
      return kHostErrCorruptImage;
    }
    seenData = seenData || isData;
    at += 12 + length;
  }
  if (lastDataType != nullptr && !crcHolds(lastDataType, lastDataLength)) {
    return kHostErrCorruptImage;
  }
  out->hasAlpha = PngHasAlpha(colourType == 4 || colourType == 6, transparencyChunk);
  out->frameWidth = out->width;
  out->frameHeight = out->height;
  return kOk;
}

ResultCode ReadGifStructure(const uint8_t* bytes, size_t size, ImageStructure* out) {
  *out = ImageStructure{};
  if (bytes == nullptr || IdentifyFormat(bytes, size) != kGifFormatId) return kHostErrNotAnImage;
  if (size < 13) return kHostErrCorruptImage;
  out->width = LittleEndian16(bytes + 6);
  out->height = LittleEndian16(bytes + 8);
  if (ResultCode code = SizeCode(out->width, out->height)) return code;
  if (!GifDataCanFit(out->width, out->height, size)) return kHostErrCorruptImage;
  size_t at = 13;
  if (bytes[10] & 0x80) at += 3u * (2u << (bytes[10] & 7));
  // Skips a chain of data sub-blocks up to its terminator; false when the file ends first.
  auto skipBlocks = [&](size_t* position) {
    while (*position < size) {
      const size_t length = bytes[*position];
      ++*position;
      if (length == 0) return true;
      if (length > size - *position) return false;
      *position += length;
    }
    return false;
  };
  bool transparent = false;
  for (;;) {
    if (at >= size) return kHostErrCorruptImage;
    if (bytes[at] == 0x21) {  // an extension: a label, then sub-blocks
      if (size - at < 2) return kHostErrCorruptImage;
      const uint8_t label = bytes[at + 1];
      at += 2;
      // A graphic control extension: its first block holds the transparency flag.
      if (label == 0xF9 && at < size && bytes[at] >= 4 && size - at > 4) {
        transparent = (bytes[at + 1] & 0x01) != 0;
      }
      if (!skipBlocks(&at)) return kHostErrCorruptImage;
      continue;
    }
    if (bytes[at] != 0x2C) return kHostErrCorruptImage;  // the stream ended before its first image
    break;
  }
  if (size - at < 10) return kHostErrCorruptImage;
  out->frameDescriptorAt = at;
  out->frameLeft = LittleEndian16(bytes + at + 1);
  out->frameTop = LittleEndian16(bytes + at + 3);
  out->frameWidth = LittleEndian16(bytes + at + 5);
  out->frameHeight = LittleEndian16(bytes + at + 7);
  if (ResultCode code = SizeCode(out->frameWidth, out->frameHeight)) return code;
  const uint8_t frameFlags = bytes[at + 9];
  at += 10;
  if (frameFlags & 0x80) {
    at += 3u * (2u << (frameFlags & 7));
  } else if (!(bytes[10] & 0x80)) {
    return kHostErrCorruptImage;  // no colour table for the frame
  }
  if (at >= size) return kHostErrCorruptImage;
  ++at;  // the LZW minimum code size
  if (!skipBlocks(&at)) return kHostErrCorruptImage;
  const bool coversScreen = out->frameLeft == 0 && out->frameTop == 0 &&
                            out->frameWidth >= out->width && out->frameHeight >= out->height;
  out->hasAlpha = GifHasAlpha(transparent, coversScreen);
  return kOk;
}

ResultCode ReadJpegStructure(const uint8_t* bytes, size_t size, ImageStructure* out) {
  *out = ImageStructure{};
  if (bytes == nullptr || IdentifyFormat(bytes, size) != kJpegFormatId) return kHostErrNotAnImage;
  // Marker segments up to the first scan; the frame header gives the size.
  size_t at = 2;
  bool sizeKnown = false;
  for (;;) {
    while (at < size && bytes[at] == 0xFF && at + 1 < size && bytes[at + 1] == 0xFF) ++at;
    if (size - at < 4 || bytes[at] != 0xFF) return kHostErrCorruptImage;
    const uint8_t marker = bytes[at + 1];
    const size_t length = (size_t{bytes[at + 2]} << 8) | bytes[at + 3];
    if (length < 2 || length > size - at - 2) return kHostErrCorruptImage;
    const bool frameHeader = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 &&
                             marker != 0xC8 && marker != 0xCC;
    if (frameHeader) {
      if (length < 8) return kHostErrCorruptImage;
      out->height = (int64_t{bytes[at + 5]} << 8) | bytes[at + 6];
      out->width = (int64_t{bytes[at + 7]} << 8) | bytes[at + 8];
      if (ResultCode code = SizeCode(out->width, out->height)) return code;
      // Frame types 9 to 15 are arithmetic coded, which the size bound does not cover.
      const bool arithmetic = marker >= 0xC9;
      if (!arithmetic && !JpegDataCanFit(out->width, out->height, size)) {
        return kHostErrCorruptImage;
      }
      sizeKnown = true;
    }
    at += 2 + length;
    if (marker == 0xDA) break;  // start of scan
  }
  if (!sizeKnown) return kHostErrCorruptImage;
  // One walk counts the scans and, for a whole file, reaches its end-of-image marker.
  const JpegWalk walk = WalkJpegMarkers(bytes, size);
  if (walk.scans > kMaxJpegScans) return kHostErrCorruptImage;
  // The compressed data holds no 0xFF 0xD9 of its own (a 0xFF there is followed by 0 or a
  // restart marker), so its end is the end-of-image marker; a file cut inside the scan has none.
  // Where the walk stopped short of one (damage between segments), any 0xFF 0xD9 after the first
  // scan's header still ends the image, as the decoders read it.
  const bool ended = (walk.endOfImage < size && walk.endOfImage >= at) ||
                     HasEndMarkerFrom(bytes, size, at);
  if (!ended) return kHostErrCorruptImage;
  out->frameWidth = out->width;
  out->frameHeight = out->height;
  return kOk;
}

int CountJpegScans(const uint8_t* bytes, size_t size) { return WalkJpegMarkers(bytes, size).scans; }

ResultCode JpegScansCode(const uint8_t* bytes, size_t size) {
  return CountJpegScans(bytes, size) > kMaxJpegScans ? kHostErrCorruptImage : kOk;
}

}  // namespace hostsim
