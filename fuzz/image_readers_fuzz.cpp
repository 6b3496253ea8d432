// libFuzzer target over the stand-in host's image readers: the same fuzzed bytes given to the PNG,
// GIF and JPEG decoders in turn, as the import's reader order tries them. Each must answer a code
// and never read or write out of bounds; an image it accepts is within the readers' limits and
// holds exactly width x height RGBA pixels, and only bytes of its own format are accepted.
#include <cstdint>
#include <vector>

#include "hostsim/imaging/decoders.h"
#include "hostsim/imaging/formats.h"

namespace {

void Check(bool holds) {
  if (!holds) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // An exact copy, so a read past the end is a read past a heap block.
  const std::vector<uint8_t> bytes(data, data + size);
  const uint16_t identified = hostsim::IdentifyFormat(bytes.data(), bytes.size());
  for (uint16_t format : {hostsim::kPngFormatId, hostsim::kGifFormatId, hostsim::kJpegFormatId}) {
    hostsim::DecodedImage image;
    const ResultCode code = hostsim::DecodeImage(format, bytes.data(), bytes.size(), &image);
    if (code != 0) {
      Check(code == hostsim::kHostErrNotAnImage || code == hostsim::kHostErrCorruptImage ||
            code == hostsim::kHostErrImageTooLarge);
      continue;
    }
    Check(format == identified);
    Check(hostsim::SizeAcceptable(image.width, image.height));
    Check(image.rgba.size() == static_cast<size_t>(image.width) * image.height * 4);
  }
  return 0;
}
