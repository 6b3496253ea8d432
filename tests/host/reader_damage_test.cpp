// Every decoder over damaged copies of the good fixtures: each cut-off length and each single
// flipped byte. A cut file may still decode (a PNG cut after its image data is whole), but then
// only to the image's own size; a flipped size field may give another size, but then with pixels
// for exactly that size. Anything else must be an error code, and the sanitizer build sees any
// read or write out of bounds.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "hostsim/imaging/decoders.h"
#include "hostsim/imaging/formats.h"

namespace {

std::vector<uint8_t> FixtureBytes(const std::string& name) {
  std::ifstream file(std::string(LM_FIXTURES) + "/images/" + name, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), {});
}

// `whole` is the undamaged image when the damage cannot change the size, else none.
void ExpectSoundResult(uint16_t formatId, const std::vector<uint8_t>& bytes,
                       const hostsim::DecodedImage* whole, const char* what, size_t at) {
  hostsim::DecodedImage image;
  const ResultCode code = hostsim::DecodeImage(formatId, bytes.data(), bytes.size(), &image);
  if (code == 0) {
    if (whole != nullptr) {
      EXPECT_EQ(image.width, whole->width) << what << " " << at;
      EXPECT_EQ(image.height, whole->height) << what << " " << at;
    }
    EXPECT_TRUE(hostsim::SizeAcceptable(image.width, image.height)) << what << " " << at;
    EXPECT_EQ(image.rgba.size(), static_cast<size_t>(image.width) * image.height * 4)
        << what << " " << at;
  } else {
    EXPECT_LT(code, 0) << what << " " << at;
    EXPECT_TRUE(image.rgba.empty()) << what << " " << at;
  }
}

TEST(ReaderDamageTest, CutOrFlippedFilesDecodeWholeOrAnswerAnError) {
  static const char* kFiles[] = {"rgba.png",       "interlaced.png", "transparent.gif",
                                 "interlaced.gif", "photo.jpg",      "gradient.jpg"};
  for (const char* name : kFiles) {
    SCOPED_TRACE(name);
    const std::vector<uint8_t> bytes = FixtureBytes(name);
    ASSERT_FALSE(bytes.empty());
    const uint16_t formatId = hostsim::IdentifyFormat(bytes.data(), bytes.size());
    hostsim::DecodedImage whole;
    ASSERT_EQ(hostsim::DecodeImage(formatId, bytes.data(), bytes.size(), &whole), 0);
    for (size_t length = 0; length < bytes.size(); ++length) {
      // A copy of exactly `length` bytes, so a read past it is out of bounds.
      const std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + length);
      ExpectSoundResult(formatId, cut, &whole, "cut at", length);
    }
    for (size_t at = 0; at < bytes.size(); ++at) {
      std::vector<uint8_t> flipped = bytes;
      flipped[at] ^= 0xFF;
      ExpectSoundResult(formatId, flipped, nullptr, "flipped", at);
    }
  }
}

}  // namespace
