// What lumora-import tells the author after an update: the movie's bitmaps before the import beside
// the movie after it. A member whose media the host replaced was updated, with a change when its
// image (by its digest), size, depth or registration point differs; a sprite of such a member is
// drawn elsewhere when loc − regPoint moved. The tool knows only what the host side saw.
#pragma once

#include <cstdint>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "host/abi.h"
#include "host/movie.h"
#include "hostsim/movie/movie_document.h"
#include "hostsim/movie/movie_model.h"
#include "summary.h"

// One bitmap member as the movie held it before the import.
struct BitmapLook {
  int32_t media = -1;
  std::string digest;
  int32_t width = 0;
  int32_t height = 0;
  int32_t depth = 0;
  HostPoint regPoint{0, 0};
};
using MovieLook = std::map<MemberKey, BitmapLook>;

MovieLook LookOf(const hostsim::MovieModel& movie);

struct UpdatedMember {
  MemberKey key;
  std::string name;
  std::vector<std::string> changes;  // empty: updated with no change
};

// A run of frames of one channel whose sprite is now drawn elsewhere, by the same shift.
struct SpriteShift {
  int32_t channel = 0;
  int32_t firstFrame = 0;
  MemberKey member{0, 0};
  HostPoint by{0, 0};  // (down, right) in pixels
};

struct UpdateFindings {
  std::vector<UpdatedMember> members;
  std::vector<SpriteShift> sprites;
};

UpdateFindings FindUpdates(const hostsim::MovieModel& after, const MovieLook& before);

// The update's part of the summary: on a refusal, that nothing changed and the module's message;
// else each member updated, with or without a change, and each sprite drawn elsewhere.
void PrintUpdate(std::ostream& out, const hostsim::MovieModel& after, const MovieLook& before,
                 const hostsim::RunRecord& run);
