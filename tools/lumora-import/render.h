// --render: the playhead's frame of the score drawn as the stage shows it, into a PNG file, by
// the stage renderer lumora-play draws with (tools/common/stage_render.h). Each occupied sprite
// channel is drawn in channel order (higher channels on top), its member's image placed so that
// the member's registration point falls on the sprite's location: decoded from the bytes the
// member's media keeps, with their alpha, or read from its media file for a member of a movie
// loaded with --movie. The stage's limit is checked before any image is decoded.
#pragma once

#include <string>

#include "hostsim/movie/movie_model.h"

// The stage is 640 by 480, or larger when a sprite reaches beyond it. Answers false with the
// reason when the sprites reach beyond the stage's limit or the file cannot be written.
bool RenderFrame(const hostsim::MovieModel& movie, const std::string& path, std::string* error);
