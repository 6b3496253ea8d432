// Draws placed images onto a white stage and writes it as a PNG file: what --render of
// lumora-import and --render-each of lumora-play share. The stage is 640 by 480, or larger when
// an image reaches beyond it (up to 8192 pixels a side).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "hostsim/imaging/decoders.h"

// Positions in 64 bits: a location and a registration point may each be anywhere in 32 bits (a
// page's positions reach 2147483647), and their difference or a far edge must not wrap.
struct PlacedImage {
  int64_t left = 0;
  int64_t top = 0;
  hostsim::DecodedImage image;  // an empty image is drawn as the outline of `width` x `height`
  int32_t width = 0;
  int32_t height = 0;
};

// Draws `images` in order (later ones on top), blending by alpha. Answers false with the reason.
bool WriteStagePng(const std::vector<PlacedImage>& images, const std::string& path,
                   std::string* error);
