// The stage renderer both tools draw with: drawings clipped to the stage match a pixel-by-pixel
// reference wherever they lie, an outline declared as large as a member can be costs only the
// stage, each image is decoded once and shared, the decoded images stay within their budget (an
// image beyond it is an outline, and said), and sprites beyond the stage's limit are refused
// before any image is decoded.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/black_png.h"
#include "tools/common/stage_png.h"
#include "tools/common/stage_render.h"

namespace fs = std::filesystem;
using namespace hostsim;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// A location across, then down (the host's points keep the vertical first).
HostPoint At(int32_t h, int32_t v) { return HostPoint{v, h}; }

// An image whose every pixel differs, with alpha from clear to opaque.
std::shared_ptr<const DecodedImage> Patterned(int32_t width, int32_t height) {
  auto image = std::make_shared<DecodedImage>();
  image->width = width;
  image->height = height;
  image->hasAlpha = true;
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      image->rgba.insert(image->rgba.end(),
                         {static_cast<uint8_t>(x * 40), static_cast<uint8_t>(y * 50),
                          static_cast<uint8_t>(x * y), static_cast<uint8_t>(x * 60 + 15)});
    }
  }
  return image;
}

// The stage drawn the plain way: every position of every image and outline visited, and kept
// only when it lies on the stage.
std::vector<uint8_t> Reference(const std::vector<PlacedImage>& images, int64_t width,
                               int64_t height) {
  std::vector<uint8_t> rgb(static_cast<size_t>(width * height * 3), 255);
  auto plot = [&](int64_t x, int64_t y, const uint8_t* rgba) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    uint8_t* dst = &rgb[static_cast<size_t>((y * width + x) * 3)];
    for (int c = 0; c < 3; ++c)
      dst[c] = static_cast<uint8_t>((rgba[c] * rgba[3] + dst[c] * (255 - rgba[3])) / 255);
  };
  static const uint8_t kGrey[4] = {160, 160, 160, 255};
  for (const PlacedImage& p : images) {
    if (!p.image) {
      for (int64_t x = 0; x < p.width; ++x) {
        plot(p.left + x, p.top, kGrey);
        plot(p.left + x, p.top + p.height - 1, kGrey);
      }
      for (int64_t y = 0; y < p.height; ++y) {
        plot(p.left, p.top + y, kGrey);
        plot(p.left + p.width - 1, p.top + y, kGrey);
      }
      continue;
    }
    for (int64_t y = 0; y < p.image->height; ++y) {
      for (int64_t x = 0; x < p.image->width; ++x) {
        plot(p.left + x, p.top + y, &p.image->rgba[static_cast<size_t>(y * p.image->width + x) * 4]);
      }
    }
  }
  return rgb;
}

TEST(StageDrawingTest, ImagesAndOutlinesClippedOnEverySideMatchThePlainDrawing) {
  // Larger than the member's 5 by 4 that the stage makes room for: the file changed since, so the
  // stage, sized for the member, clips it on the right and at the bottom too.
  const auto image = Patterned(9, 7);
  static const struct {
    const char* where;
    int64_t left, top;
  } kPlaces[] = {
      {"inside", 10, 10},
      {"over the left edge", -3, 10},
      {"over the top edge", 10, -2},
      {"at the right edge", 635, 10},
      {"at the bottom edge", 10, 476},
      {"over the top-left corner", -4, -3},
      {"at the bottom-right corner", 635, 476},
      {"just off the left", -9, 10},
      {"just off the top", 10, -7},
      {"far off", -100000, -100000},
  };
  for (const auto& place : kPlaces) {
    for (const bool outline : {false, true}) {
      SCOPED_TRACE(std::string(place.where) + (outline ? ", an outline" : ", an image"));
      PlacedImage p;
      p.left = place.left;
      p.top = place.top;
      p.width = 5;
      p.height = 4;
      if (!outline) p.image = image;
      // Under another image, so blending onto what is there is checked too.
      PlacedImage under = p;
      under.image = Patterned(5, 4);
      under.left += 1;
      under.top += 1;
      const std::vector<PlacedImage> images = {under, p};
      StagePicture picture;
      std::string error;
      ASSERT_TRUE(DrawStage(images, &picture, &error)) << error;
      EXPECT_TRUE(picture.rgb == Reference(images, picture.width, picture.height));
    }
  }
}

TEST(StageDrawingTest, AnOutlineDeclaredAsLargeAsAMemberCanBeDrawsOnlyWhatFallsOnTheStage) {
  // Its right edge at x = 100 and its bottom edge at y = 50; the rest lies far off the stage.
  PlacedImage p;
  p.width = INT32_MAX;
  p.height = INT32_MAX;
  p.left = 101 - int64_t{INT32_MAX};
  p.top = 51 - int64_t{INT32_MAX};
  // As many as a frame may hold: walking every position would take hours.
  const std::vector<PlacedImage> images(1000, p);
  StagePicture picture;
  std::string error;
  ASSERT_TRUE(DrawStage(images, &picture, &error)) << error;
  ASSERT_EQ(picture.width, 640);
  size_t grey = 0;
  for (int64_t y = 0; y < picture.height; ++y) {
    for (int64_t x = 0; x < picture.width; ++x) {
      const uint8_t red = picture.rgb[static_cast<size_t>((y * picture.width + x) * 3)];
      const bool onEdge = (x == 100 && y <= 50) || (y == 50 && x <= 100);
      EXPECT_EQ(red, onEdge ? 160 : 255) << x << "," << y;
      grey += red == 160;
    }
  }
  EXPECT_EQ(grey, 51u + 101u - 1u);
}

class StageRendererTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::path(testing::TempDir()) /
          ("stage_render_" +
           std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
           std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  std::string File(const std::string& name, const std::vector<uint8_t>& bytes) {
    const fs::path path = dir / name;
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path.string();
  }
  // A bitmap member of castLib 1 whose media is read from `file`, declared at the given size.
  MemberRef Member(int32_t number, const std::string& file, int32_t width, int32_t height,
                   HostPoint reg = {0, 0}) {
    MediaRecord media;
    media.format = "png";
    media.width = width;
    media.height = height;
    media.file = file;
    MemberData& member = movie.castLibs[1].members[number];
    member.type = "bitmap";
    member.regPoint = reg;
    member.media = movie.media->Add(std::move(media));
    return MemberRef{1, number};
  }
  StageRenderer Renderer(size_t budget = StageRenderer::kDecodedBudget) {
    return StageRenderer(movie, [this](const std::string& note) { notes.push_back(note); },
                         budget);
  }

  fs::path dir;
  MovieModel movie;
  std::vector<std::string> notes;
};

TEST_F(StageRendererTest, EachImageIsDecodedOnceAndSharedBySpritesMembersAndDrawings) {
  const std::string png = File("a.png", lmtest::BlackPng(20, 10));
  const MemberRef a = Member(1, png, 20, 10);
  const MemberRef sameFile = Member(2, png, 20, 10);
  MediaRecord kept;  // bytes the media keeps, as after an import
  kept.bytes = lmtest::BlackPng(8, 8);
  kept.width = kept.height = 8;
  movie.castLibs[1].members[3] = MemberData{"bitmap", {}, {}, {}, {}, {}, {}, movie.media->Add(kept)};
  const MemberRef inRecord{1, 3};

  StageRenderer renderer = Renderer();
  const std::vector<StageSprite> sprites = {{a, At(0, 0)}, {a, At(30, 0)}, {sameFile, At(60, 0)},
                                            {inRecord, At(90, 0)}, {inRecord, At(100, 0)}};
  std::vector<PlacedImage> first;
  std::vector<PlacedImage> second;
  std::string error;
  ASSERT_TRUE(renderer.Place(sprites, &first, &error)) << error;
  ASSERT_TRUE(renderer.Place(sprites, &second, &error)) << error;
  ASSERT_EQ(first.size(), 5u);
  ASSERT_NE(first[0].image, nullptr);
  ASSERT_NE(first[3].image, nullptr);
  EXPECT_EQ(first[0].image, first[1].image);
  EXPECT_EQ(first[0].image, first[2].image);
  EXPECT_EQ(first[3].image, first[4].image);
  EXPECT_NE(first[0].image, first[3].image);
  for (size_t i = 0; i < first.size(); ++i) EXPECT_EQ(first[i].image, second[i].image) << i;
  EXPECT_EQ(renderer.decodedBytes(), size_t{20 * 10 * 4 + 8 * 8 * 4});
  EXPECT_TRUE(notes.empty()) << notes[0];

  StagePicture picture;
  ASSERT_TRUE(renderer.Draw(sprites, &picture, &error)) << error;
  EXPECT_EQ(picture.rgb[0], 0) << "the image is drawn, black";
  EXPECT_EQ(picture.rgb[(5 * 640 + 95) * 3], 0);
}

TEST_F(StageRendererTest, AnImageBeyondTheBudgetIsAnOutlineAndSaidOnce) {
  const MemberRef a = Member(1, File("a.png", lmtest::BlackPng(20, 10)), 20, 10);
  const MemberRef b = Member(2, File("b.png", lmtest::BlackPng(8, 8)), 8, 8);
  StageRenderer renderer = Renderer(20 * 10 * 4 + 100);
  const std::vector<StageSprite> sprites = {{a, At(0, 0)}, {b, At(50, 50)}};
  StagePicture picture;
  std::string error;
  for (int drawing = 0; drawing < 2; ++drawing) {
    ASSERT_TRUE(renderer.Draw(sprites, &picture, &error)) << error;
  }
  EXPECT_EQ(renderer.decodedBytes(), size_t{20 * 10 * 4});
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_THAT(notes[0], HasSubstr("member 2 of castLib 1: " + (dir / "b.png").string() +
                                  " is 8 by 8 pixels"));
  EXPECT_THAT(notes[0], HasSubstr("beyond"));
  EXPECT_THAT(notes[0], HasSubstr("drawn as an empty rectangle"));
  EXPECT_EQ(picture.rgb[0], 0);
  EXPECT_EQ(picture.rgb[(50 * 640 + 50) * 3], 160) << "b's outline";
  EXPECT_EQ(picture.rgb[(53 * 640 + 53) * 3], 255) << "inside b's outline";
}

TEST_F(StageRendererTest, SpritesBeyondTheStageAreRefusedBeforeAnyImageIsDecoded) {
  const MemberRef a = Member(1, File("a.png", lmtest::BlackPng(100, 100)), 100, 100);
  static const struct {
    int32_t h, v;
    bool fits;
  } kCases[] = {{8092, 0, true}, {8093, 0, false}, {0, 8092, true}, {0, 8093, false}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::to_string(c.h) + "," + std::to_string(c.v));
    StageRenderer renderer = Renderer();
    std::vector<PlacedImage> placed;
    std::string error;
    EXPECT_EQ(renderer.Place({{a, At(c.h, c.v)}}, &placed, &error), c.fits);
    EXPECT_EQ(renderer.decodedBytes(), c.fits ? size_t{100 * 100 * 4} : 0u);
    if (!c.fits) {
      EXPECT_EQ(error, "the frame's sprites reach beyond an 8192-pixel stage");
    }
  }
}

TEST_F(StageRendererTest, WhatKeepsAnImageFromBeingDrawnIsSaidOncePerImage) {
  fs::create_directories(dir / "folder.png");
  std::ofstream(dir / "text.png") << "not an image";
  const std::vector<StageSprite> sprites = {
      {Member(1, (dir / "gone.png").string(), 4, 4), {0, 0}},
      {Member(2, (dir / "folder.png").string(), 4, 4), {0, 0}},
      {Member(3, (dir / "text.png").string(), 4, 4), {0, 0}},
      {Member(4, "", 4, 4), {0, 0}},
      {Member(5, "", 4, 4), {0, 0}},
      {Member(6, (dir / "gone.png").string(), 4, 4), {0, 0}},  // the same file as member 1
  };
  StageRenderer renderer = Renderer();
  StagePicture picture;
  std::string error;
  ASSERT_TRUE(renderer.Draw(sprites, &picture, &error)) << error;
  ASSERT_TRUE(renderer.Draw(sprites, &picture, &error)) << error;
  const std::string at = dir.string();
  EXPECT_THAT(notes, ElementsAre(
      "member 1 of castLib 1: " + at + "/gone.png does not exist; drawn as an empty rectangle",
      HasSubstr("member 2 of castLib 1: " + at + "/folder.png is a folder"),
      "member 3 of castLib 1: " + at + "/text.png does not decode; drawn as an empty rectangle",
      "member 4 of castLib 1: the movie names no media file; drawn as an empty rectangle",
      "member 5 of castLib 1: the movie names no media file; drawn as an empty rectangle"));
  EXPECT_EQ(picture.rgb[0], 160) << "the outlines";
}

TEST_F(StageRendererTest, ADrivePathIsReadAsWineMapsDriveZWhenItNamesNoFileHere) {
  std::ofstream(dir / "a.png") << "x";
  const std::string at = dir.string();
  std::string backslashed = at;
  std::replace(backslashed.begin(), backslashed.end(), '/', '\\');
  static const struct {
    std::string given, read;
  } kCases[] = {
      {"Z:" + backslashed + "\\a.png", at + "/a.png"},
      {"z:" + at + "/a.png", at + "/a.png"},
      {"Z:" + backslashed + "\\gone.png", at + "/gone.png"},  // said as missing when read
      {"C:" + backslashed + "\\a.png", "C:" + backslashed + "\\a.png"},  // no other drive
      {"Z:a.png", "Z:a.png"},  // relative to the drive's own folder: not the root
      {at + "/a.png", at + "/a.png"},
      {"Z:", "Z:"},
  };
  for (const auto& c : kCases) EXPECT_EQ(MediaFileToRead(c.given), c.read) << c.given;
}

}  // namespace
