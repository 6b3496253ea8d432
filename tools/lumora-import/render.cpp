/*
 * Hands the occupied sprites of the movie's current frame to a StageRenderer, whose notes go to
 * standard error.
 */
#include "render.h"

#include <iostream>

#include "../common/stage_render.h"

using namespace hostsim;

bool RenderFrame(const MovieModel& movie, const std::string& path, std::string* error) {
  std::vector<StageSprite> sprites;
  auto frame = movie.frames.find(movie.frame);
  // A frame the score does not hold leaves sprites empty, and WritePng still runs.
  if (frame != movie.frames.end()) {
    for (const auto& [channel, cell] : frame->second.sprites) {
      if (cell.Occupied()) sprites.push_back(StageSprite{cell.member, cell.loc});
    }
  }
  StageRenderer renderer(movie, [](const std::string& note) {
    std::cerr << "--render: " << note << "\n";
  });
  return renderer.WritePng(sprites, path, error);
}
