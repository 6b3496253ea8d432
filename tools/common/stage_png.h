// Draws placed images onto a white stage and writes it as a PNG file: the drawing under the stage
// renderer (stage_render.h) that --render of lumora-import and --render-each of lumora-play
// share. The stage is 640 by 480, or larger when an image reaches beyond it (up to 8192 pixels a
// side). Every drawing is clipped to the stage before it is walked, so what it costs follows the
// stage, never the size an image or a member declares.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "hostsim/files/replace_file.h"
#include "hostsim/imaging/decoders.h"

// Positions in 64 bits: a location and a registration point may each be anywhere in 32 bits (a
// page's positions reach 2147483647), and their difference or a far edge must not wrap.
struct PlacedImage {
  int64_t left = 0;
  int64_t top = 0;
  // The rectangle the stage makes room for: the member's size. Without an image it is drawn as
  // its outline; an image is drawn at its own size from the same corner.
  int32_t width = 0;
  int32_t height = 0;
  std::shared_ptr<const hostsim::DecodedImage> image;  // shared by every sprite that shows it
};

// A drawn stage: width * height pixels of red, green, blue, rows top first.
struct StagePicture {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint8_t> rgb;
};

// The stage's size for `images`. False with the reason when they reach beyond the 8192-pixel
// limit; nothing needs decoding to know it.
bool StageSize(const std::vector<PlacedImage>& images, int32_t* width, int32_t* height,
               std::string* error);

// Draws `images` in order (later ones on top), blending by alpha. False with the reason when they
// reach beyond the stage's limit.
bool DrawStage(const std::vector<PlacedImage>& images, StagePicture* picture, std::string* error);

// Draws `images` and writes the stage to `path`, treating a symbolic link there as `link` says.
// False with the reason.
bool WriteStagePng(const std::vector<PlacedImage>& images, const std::string& path,
                   std::string* error, hostsim::LinkRule link = hostsim::LinkRule::kFollow);
