// --render: the playhead's frame of the score drawn as the stage shows it, into a PNG file. Each
// occupied sprite channel is drawn in channel order (higher channels on top), its member's image
// placed so that the member's registration point falls on the sprite's location; images are
// decoded from the bytes the member's media keeps, with their alpha.
#pragma once

#include <string>

#include "hostsim/movie/movie_model.h"

// The stage is 640 by 480, or larger when a sprite reaches beyond it. Answers false with the
// reason when the file cannot be written.
bool RenderFrame(const hostsim::MovieModel& movie, const std::string& path, std::string* error);
