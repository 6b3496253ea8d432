// JPEG through libjpeg-turbo: the library's extended colour spaces write RGB or RGBA (alpha 255)
// rows straight into the sink's row, which is passed on at once. Four-channel scans, which have
// no such output, decode as CMYK into one row and are converted on their own path.
#include <csetjmp>
#include <cstring>
#include <memory>
#include <new>

#include <jpeglib.h>

#include "hostsim/core/host_codes.h"
#include "hostsim/imaging/decoders.h"
#include "hostsim/imaging/formats.h"
#include "hostsim/imaging/jpeg_error_jump.h"
#include "hostsim/imaging/image_structure.h"

namespace hostsim {
namespace {

// The library reports damaged data, a file cut short included, as a warning and goes on with
// made-up pixels; a reader that answers "decoded" for such a file would hide the damage.
void JpegMessage(j_common_ptr info, int level) {
  if (level < 0) JpegFail(info);
}

void JpegSilence(j_common_ptr) {}

// Four-channel JPEGs as image editors write them keep their ink values inverted, which convert
// to red, green and blue with the plain multiply.
void InvertedInkToRgb(const uint8_t* ink, size_t width, int channels, uint8_t* out) {
  for (size_t x = 0; x < width; ++x, ink += 4, out += channels) {
    const unsigned k = ink[3];
    out[0] = static_cast<uint8_t>(ink[0] * k / 255u);
    out[1] = static_cast<uint8_t>(ink[1] * k / 255u);
    out[2] = static_cast<uint8_t>(ink[2] * k / 255u);
    if (channels == 4) out[3] = 255;
  }
}

// Runs the decompression; no object with a destructor lives in this frame after setjmp, and the
// ink row is the caller's.
ResultCode RunJpeg(const uint8_t* bytes, size_t size, RowSink* sink,
                   std::unique_ptr<uint8_t[]>* inkRow) {
  jpeg_decompress_struct info;
  JpegErrors errors;
  std::memset(&info, 0, sizeof(info));
  info.err = JpegErrorJump(&errors);
  errors.manager.emit_message = &JpegMessage;
  errors.manager.output_message = &JpegSilence;
  if (setjmp(errors.jump) != 0) {
    jpeg_destroy_decompress(&info);
    return kHostErrCorruptImage;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, bytes, static_cast<unsigned long>(size));
  jpeg_read_header(&info, TRUE);
  ResultCode code = SizeCode(info.image_width, info.image_height);
  if (code == kOk && !info.arith_code &&
      !JpegDataCanFit(info.image_width, info.image_height, size)) {
    code = kHostErrCorruptImage;
  }
  // A JPEG has no alpha; the sink may still want RGBA.
  int32_t channels = 0;
  if (code == kOk) {
    code = sink->Begin(static_cast<int32_t>(info.image_width),
                       static_cast<int32_t>(info.image_height), false, &channels);
  }
  if (code != kOk) {
    jpeg_destroy_decompress(&info);
    return code;
  }
  const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
  info.out_color_space = cmyk ? JCS_CMYK : (channels == 4 ? JCS_EXT_RGBA : JCS_EXT_RGB);
  jpeg_start_decompress(&info);
  const size_t width = info.output_width;
  if (info.output_width != info.image_width || info.output_height != info.image_height ||
      info.output_components != (cmyk ? 4 : channels)) {
    jpeg_destroy_decompress(&info);
    return kHostErrCorruptImage;
  }
  if (cmyk) inkRow->reset(new (std::nothrow) uint8_t[width * 4]);
  if (cmyk && !*inkRow) {
    jpeg_destroy_decompress(&info);
    return kHostErrNoMemory;
  }
  ResultCode sinkCode = kOk;
  while (info.output_scanline < info.output_height) {
    const int32_t y = static_cast<int32_t>(info.output_scanline);
    uint8_t* out = sink->RowRoom(y);
    if (out == nullptr) {
      sinkCode = kHostErrNoMemory;
      break;
    }
    JSAMPROW rowPointer = cmyk ? inkRow->get() : out;
    if (jpeg_read_scanlines(&info, &rowPointer, 1) != 1) {
      JpegFail(reinterpret_cast<j_common_ptr>(&info));
    }
    if (cmyk) InvertedInkToRgb(inkRow->get(), width, channels, out);
    sinkCode = sink->TakeRow(y, out);
    if (sinkCode != kOk) break;
  }
  if (sinkCode != kOk) {
    jpeg_destroy_decompress(&info);
    return sinkCode;
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return kOk;
}

}  // namespace

ResultCode DecodeJpegToSink(const uint8_t* bytes, size_t size, RowSink* sink) {
  if (bytes == nullptr || IdentifyFormat(bytes, size) != kJpegFormatId) return kHostErrNotAnImage;
  // The scan bound of the shared structure rules, so both back ends refuse the same files.
  if (ResultCode code = JpegScansCode(bytes, size)) return code;
  std::unique_ptr<uint8_t[]> inkRow;
  return RunJpeg(bytes, size, sink, &inkRow);
}

}  // namespace hostsim
