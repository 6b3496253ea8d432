// The structure reader against the library decoders: the stb back end of the Windows build takes
// its decisions about size, alpha and damage from ReadPngStructure, ReadGifStructure and
// ReadJpegStructure, so for every image file and every damaged copy they must never refuse a file
// that libspng, giflib and libjpeg-turbo decode, nor refuse it with another code, and must give
// the size and alpha flag the libraries give.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <jpeglib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "hostsim/imaging/decoders.h"
#include "hostsim/imaging/formats.h"
#include "hostsim/imaging/image_structure.h"

namespace fs = std::filesystem;

namespace {

std::vector<uint8_t> Bytes(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), {});
}

ResultCode ReadStructure(uint16_t formatId, const std::vector<uint8_t>& bytes,
                         hostsim::ImageStructure* out) {
  switch (formatId) {
    case hostsim::kPngFormatId: return hostsim::ReadPngStructure(bytes.data(), bytes.size(), out);
    case hostsim::kGifFormatId: return hostsim::ReadGifStructure(bytes.data(), bytes.size(), out);
    default: return hostsim::ReadJpegStructure(bytes.data(), bytes.size(), out);
  }
}

uint16_t FormatOfName(const fs::path& path) {
  const std::string extension = path.extension().string();
  if (extension == ".png") return hostsim::kPngFormatId;
  if (extension == ".gif") return hostsim::kGifFormatId;
  if (extension == ".jpg") return hostsim::kJpegFormatId;
  return 0;
}

std::vector<fs::path> ImageFiles() {
  std::vector<fs::path> files;
  for (const fs::path& folder : {fs::path(LM_FIXTURES) / "images",
                                fs::path(LM_EXAMPLES) / "navbar/images"}) {
    for (const auto& entry : fs::directory_iterator(folder)) {
      if (FormatOfName(entry.path()) != 0) files.push_back(entry.path());
    }
  }
  return files;
}

TEST(ImageStructureTest, AgreesWithTheLibraryDecodersOnEveryImageFile) {
  const std::vector<fs::path> files = ImageFiles();
  ASSERT_GT(files.size(), 20u);
  for (const fs::path& path : files) {
    SCOPED_TRACE(path.filename().string());
    const std::vector<uint8_t> bytes = Bytes(path);
    const uint16_t formatId = FormatOfName(path);
    hostsim::ImageStructure structure;
    hostsim::DecodedRows rows;
    const ResultCode structureCode = ReadStructure(formatId, bytes, &structure);
    const ResultCode libraryCode =
        hostsim::DecodeRows(formatId, bytes.data(), bytes.size(), false, &rows);
    // A damaged file the structure accepts is refused by the decoder when it inflates the data.
    if (structureCode != 0) {
      EXPECT_EQ(libraryCode, structureCode);
    }
    if (structureCode != 0 || libraryCode != 0) continue;
    EXPECT_EQ(structure.width, rows.width);
    EXPECT_EQ(structure.height, rows.height);
    EXPECT_EQ(structure.hasAlpha, rows.hasAlpha);
  }
}

// Every cut-off length and every flipped byte of the good fixtures. The structure reader checks
// less than a decoder (it reads no compressed data except PNG's CRCs), so it may accept what a
// library refuses; what it refuses, the library must refuse with the same code.
TEST(ImageStructureTest, RefusesOnlyWhatTheLibrariesRefuseAndWithTheirCode) {
  static const char* const kGood[] = {"rgba.png", "rgb.png",      "interlaced.png",
                                      "plain.gif", "interlaced.gif", "transparent.gif",
                                      "photo.jpg", "gradient.jpg"};
  for (const char* name : kGood) {
    SCOPED_TRACE(name);
    const fs::path path = fs::path(LM_FIXTURES) / "images" / name;
    const std::vector<uint8_t> whole = Bytes(path);
    const uint16_t formatId = FormatOfName(path);
    auto check = [&](const std::vector<uint8_t>& bytes, const char* what, size_t at) {
      hostsim::ImageStructure structure;
      hostsim::DecodedRows rows;
      const ResultCode structureCode = ReadStructure(formatId, bytes, &structure);
      if (structureCode == 0) return;
      EXPECT_EQ(hostsim::DecodeRows(formatId, bytes.data(), bytes.size(), false, &rows),
                structureCode)
          << what << " " << at;
    };
    for (size_t length = 0; length < whole.size(); ++length) {
      check(std::vector<uint8_t>(whole.begin(), whole.begin() + length), "cut at", length);
    }
    for (size_t at = 0; at < whole.size(); ++at) {
      std::vector<uint8_t> flipped = whole;
      flipped[at] ^= 0x5A;
      check(flipped, "byte flipped at", at);
    }
  }
}

// PNG damage the two back ends decide alike by the shared rules, whatever their libraries would
// let through: libspng leaves the last image data chunk's CRC unread, stb reads no CRC at all.
TEST(ImageStructureTest, PngDamageIsDecidedByTheSharedRules) {
  const std::vector<uint8_t> whole = Bytes(fs::path(LM_FIXTURES) / "images/rgba.png");
  ASSERT_EQ(whole.size(), 137u);  // image data at 41 to 120, its CRC at 121 to 124, then IEND
  static const struct {
    const char* what;
    size_t flipAt;  // a byte XORed with 0x5A, or none
    size_t keep;    // the bytes kept of the file
    ResultCode want;
  } kCases[] = {
      {"a byte of the image data that still inflates", 89, 137, hostsim::kHostErrCorruptImage},
      {"the image data chunk's CRC", 122, 137, hostsim::kHostErrCorruptImage},
      {"cut inside the image data chunk's CRC", SIZE_MAX, 123, hostsim::kHostErrCorruptImage},
      {"cut inside IEND, after the image data", SIZE_MAX, 130, 0},
      {"a width of 1509949445, a broken header", 16, 137, hostsim::kHostErrCorruptImage},
      {"a width of 5898245, an image too large", 17, 137, hostsim::kHostErrImageTooLarge},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> bytes(whole.begin(), whole.begin() + c.keep);
    if (c.flipAt != SIZE_MAX) bytes[c.flipAt] ^= 0x5A;
    hostsim::ImageStructure structure;
    hostsim::DecodedRows rows;
    EXPECT_EQ(hostsim::ReadPngStructure(bytes.data(), bytes.size(), &structure), c.want);
    EXPECT_EQ(hostsim::DecodeRows(hostsim::kPngFormatId, bytes.data(), bytes.size(), false, &rows),
              c.want);
  }
}

// rgba.png with its one image data chunk split in two, the first's CRC failing. The rule for a
// decoder that checks no CRC refuses it; the rule for libspng, which checks that CRC itself when
// it reaches the second chunk, leaves it to the decoder, which refuses it all the same.
TEST(ImageStructureTest, AnEarlierDataChunksCrcIsCheckedByTheRuleOrByTheDecoder) {
  const std::vector<uint8_t> whole = Bytes(fs::path(LM_FIXTURES) / "images/rgba.png");
  ASSERT_EQ(whole.size(), 137u);  // image data at 41 to 120, its CRC at 121 to 124, then IEND
  auto chunk = [](const char* type, const uint8_t* data, size_t size, bool failCrc) {
    std::vector<uint8_t> out;
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(size >> shift));
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(type[i]));
    for (size_t i = 0; i < size; ++i) out.push_back(data[i]);
    uint32_t crc = static_cast<uint32_t>(crc32(0, out.data() + 4, static_cast<uInt>(size + 4)));
    if (failCrc) crc ^= 1;
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(crc >> shift));
    return out;
  };
  for (bool failFirst : {false, true}) {
    SCOPED_TRACE(failFirst ? "first CRC failing" : "both CRCs right");
    std::vector<uint8_t> bytes(whole.begin(), whole.begin() + 33);  // signature and IHDR
    for (const auto& part : {chunk("IDAT", whole.data() + 41, 40, failFirst),
                             chunk("IDAT", whole.data() + 81, 40, false),
                             chunk("IEND", nullptr, 0, false)}) {
      bytes.insert(bytes.end(), part.begin(), part.end());
    }
    const ResultCode damaged = failFirst ? hostsim::kHostErrCorruptImage : 0;
    hostsim::ImageStructure structure;
    EXPECT_EQ(hostsim::ReadPngStructure(bytes.data(), bytes.size(), &structure,
                                        hostsim::PngDataCrc::kEveryChunk),
              damaged);
    EXPECT_EQ(hostsim::ReadPngStructure(bytes.data(), bytes.size(), &structure,
                                        hostsim::PngDataCrc::kLastChunkOnly),
              0);
    hostsim::DecodedRows rows;
    EXPECT_EQ(hostsim::DecodeRows(hostsim::kPngFormatId, bytes.data(), bytes.size(), false, &rows),
              damaged);
  }
}

// A grayscale progressive JPEG of `scans` scans, as the encoder allows them: the DC coefficient
// sent with 10 bits dropped and refined a bit a scan (11 scans), then each AC coefficient alone
// the same way, for as many scans as asked.
std::vector<uint8_t> ProgressiveJpeg(int scans, int side = 16) {
  std::vector<jpeg_scan_info> script;
  for (int al = 10; al >= 0 && static_cast<int>(script.size()) < scans; --al) {
    script.push_back(jpeg_scan_info{1, {0, 0, 0, 0}, 0, 0, al == 10 ? 0 : al + 1, al});
  }
  for (int k = 1; k < 64; ++k) {
    for (int al = 10; al >= 0 && static_cast<int>(script.size()) < scans; --al) {
      script.push_back(jpeg_scan_info{1, {0, 0, 0, 0}, k, k, al == 10 ? 0 : al + 1, al});
    }
  }
  jpeg_compress_struct info;
  jpeg_error_mgr errors;
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* out = nullptr;
  unsigned long outSize = 0;
  jpeg_mem_dest(&info, &out, &outSize);
  info.image_width = static_cast<JDIMENSION>(side);
  info.image_height = static_cast<JDIMENSION>(side);
  info.input_components = 1;
  info.in_color_space = JCS_GRAYSCALE;
  jpeg_set_defaults(&info);
  info.scan_info = script.data();
  info.num_scans = static_cast<int>(script.size());
  jpeg_start_compress(&info, TRUE);
  std::vector<uint8_t> row(static_cast<size_t>(side));
  while (info.next_scanline < info.image_height) {
    for (int x = 0; x < side; ++x) row[static_cast<size_t>(x)] = static_cast<uint8_t>(x * 37 + info.next_scanline * 11);
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::vector<uint8_t> bytes(out, out + outSize);
  std::free(out);
  return bytes;
}

TEST(ImageStructureTest, AJpegOfMoreThanFiveHundredScansIsRefusedBeforeItIsDecoded) {
  const struct {
    int scans;
    ResultCode code;
  } kCases[] = {
      {11, kOk},
      {500, kOk},
      {501, hostsim::kHostErrCorruptImage},
      {704, hostsim::kHostErrCorruptImage},  // every scan the encoder allows a gray image
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.scans);
    const std::vector<uint8_t> file = ProgressiveJpeg(c.scans);
    EXPECT_EQ(hostsim::CountJpegScans(file.data(), file.size()),
              std::min(c.scans, hostsim::kMaxJpegScans + 1));
    hostsim::ImageStructure structure;
    EXPECT_EQ(hostsim::ReadJpegStructure(file.data(), file.size(), &structure), c.code);
    // The library decoder refuses the same files, and decodes the others.
    hostsim::DecodedImage image;
    EXPECT_EQ(hostsim::DecodeImage(hostsim::kJpegFormatId, file.data(), file.size(), &image),
              c.code);
    EXPECT_EQ(image.width, c.code == kOk ? 16 : 0);
  }
  // Scans are counted from the markers: a baseline file is one, the fixtures a handful at most,
  // and a file cut inside a scan counts the scans begun.
  for (const fs::path& path : ImageFiles()) {
    if (FormatOfName(path) != hostsim::kJpegFormatId) continue;
    const std::vector<uint8_t> file = Bytes(path);
    const int scans = hostsim::CountJpegScans(file.data(), file.size());
    EXPECT_GE(scans, 1) << path;
    // The fixture of 501 scans (made as ProgressiveJpeg makes them) shows both back ends
    // refusing it in the Wine comparison.
    EXPECT_LE(scans, path.filename() == "many-scans.jpg" ? 501 : 20) << path;
  }
  const std::vector<uint8_t> whole = ProgressiveJpeg(501);
  const std::vector<uint8_t> half(whole.begin(), whole.begin() + whole.size() / 2);
  const int begun = hostsim::CountJpegScans(half.data(), half.size());
  EXPECT_GT(begun, 100);
  EXPECT_LT(begun, 501);
}

// A JPEG's data ends at its end-of-image marker. The walk that counts the scans reaches it in a
// whole file; where damage between segments stops the walk short, an 0xFF 0xD9 anywhere after the
// first scan's header still ends the image, as a search of the bytes found it before, and one
// before that header does not.
TEST(ImageStructureTest, AJpegEndsAtAnEndMarkerAfterItsFirstScanHeader) {
  const std::vector<uint8_t> whole = Bytes(fs::path(LM_FIXTURES) / "images" / "photo.jpg");
  ASSERT_GT(whole.size(), 4u);
  ASSERT_EQ(whole[whole.size() - 2], 0xFF);
  ASSERT_EQ(whole[whole.size() - 1], 0xD9);
  const std::vector<uint8_t> body(whole.begin(), whole.end() - 2);  // without its end marker
  const std::vector<uint8_t> badSegment = {0xFF, 0xFE, 0x00, 0x01};  // a length below two
  const auto joined = [](std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  // A comment segment holding 0xFF 0xD9, put right after the start-of-image marker.
  std::vector<uint8_t> early = {0xFF, 0xD8, 0xFF, 0xFE, 0x00, 0x04, 0xFF, 0xD9};
  early.insert(early.end(), body.begin() + 2, body.end());
  const struct {
    const char* what;
    std::vector<uint8_t> file;
    ResultCode code;
  } kCases[] = {
      {"whole", whole, kOk},
      {"cut before its end marker", body, hostsim::kHostErrCorruptImage},
      {"damage, then the end marker", joined(joined(body, badSegment), {0xFF, 0xD9}), kOk},
      {"damage and no end marker", joined(body, badSegment), hostsim::kHostErrCorruptImage},
      {"an end marker only before the scan", early, hostsim::kHostErrCorruptImage},
      {"the same, ended", joined(early, {0xFF, 0xD9}), kOk},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    hostsim::ImageStructure structure;
    EXPECT_EQ(hostsim::ReadJpegStructure(c.file.data(), c.file.size(), &structure), c.code);
    if (c.code == kOk) {
      EXPECT_EQ(structure.frameWidth, structure.width);
    }
  }
}

// Text chunks before the image data: libspng keeps each and refuses a file of more than a
// thousand; the shared rule refuses the same files, so the back end that skips them does too.
// Other chunks, and text after the image data, do not count.
TEST(ImageStructureTest, APngOfMoreThanAThousandTextChunksIsRefusedAsTheLibraryRefusesIt) {
  const auto chunk = [](const char* type, const std::string& data) {
    std::string out(4, '\0');
    const uint32_t length = static_cast<uint32_t>(data.size());
    for (int i = 0; i < 4; ++i) out[static_cast<size_t>(i)] = static_cast<char>(length >> (24 - 8 * i));
    const std::string body = std::string(type, 4) + data;
    const uint32_t crc = static_cast<uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size())));
    out += body;
    for (int i = 0; i < 4; ++i) out += static_cast<char>(crc >> (24 - 8 * i));
    return out;
  };
  const auto repeat = [](const std::string& text, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) out += text;
    return out;
  };
  const std::string text = chunk("tEXt", std::string("a\0b", 3));
  const std::string international = chunk("iTXt", std::string("a\0\0\0\0\0b", 7));
  const std::string palette = chunk("sPLT", std::string("p\0\x08", 3) + std::string(6, '\0'));
  const std::string unknown = chunk("prIv", "x");
  const auto page = [&](const std::string& before, const std::string& after) {
    std::string header(13, '\0');
    header[3] = 4;   // width 4
    header[7] = 4;   // height 4
    header[8] = 8;   // bit depth
    std::string raw;
    for (int y = 0; y < 4; ++y) raw += std::string(5, '\0');
    std::string deflated(compressBound(static_cast<uLong>(raw.size())), '\0');
    uLongf size = static_cast<uLongf>(deflated.size());
    compress(reinterpret_cast<Bytef*>(deflated.data()), &size,
             reinterpret_cast<const Bytef*>(raw.data()), static_cast<uLong>(raw.size()));
    deflated.resize(size);
    const std::string file = "\x89PNG\r\n\x1a\n" + chunk("IHDR", header) + before +
                             chunk("IDAT", deflated) + after + chunk("IEND", "");
    return std::vector<uint8_t>(file.begin(), file.end());
  };
  const struct {
    const char* what;
    std::vector<uint8_t> file;
    ResultCode code;
  } kCases[] = {
      {"a thousand", page(repeat(text, 1000), ""), kOk},
      {"a thousand and one", page(repeat(text, 1001), ""), hostsim::kHostErrCorruptImage},
      {"of three kinds", page(repeat(text, 500) + repeat(international, 400) + repeat(palette, 101), ""),
       hostsim::kHostErrCorruptImage},
      {"with unknown chunks", page(repeat(text, 1000) + repeat(unknown, 1001), ""), kOk},
      {"after the image data", page("", repeat(text, 1001)), kOk},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    hostsim::ImageStructure structure;
    EXPECT_EQ(hostsim::ReadPngStructure(c.file.data(), c.file.size(), &structure), c.code);
    hostsim::DecodedImage image;
    EXPECT_EQ(hostsim::DecodeImage(hostsim::kPngFormatId, c.file.data(), c.file.size(), &image),
              c.code);
  }
}

}  // namespace
