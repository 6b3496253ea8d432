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
#include "host/result_codes.h"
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
  // The movie before held a digest of another algorithm (or none), so whether the image changed
  // is not known; it is not counted as a change.
  bool imageUnknown = false;
};

// A run of frames of one channel whose sprite is now drawn elsewhere, by the same shift.
struct SpriteShift {
  int32_t channel = 0;
  int32_t firstFrame = 0;
  MemberKey member{0, 0};
  HostPoint by{0, 0};  // (down, right) in pixels
};

// What one update did, made once and read by the summary and by the report alike, so that the two
// cannot tell the author different things.
struct UpdateFindings {
  ResultCode result = kOk;
  // Refused: the movie is unchanged and `refusal` is the module's message, which names the first
  // difference between the page and the earlier import; no member is listed.
  bool refused = false;
  std::string refusal;
  std::vector<UpdatedMember> members;  // in the order the update went through them
  std::vector<SpriteShift> sprites;
  // Refused: what the author can do about it, read from the cast (member_steps.h).
  std::vector<std::string> hints;
  // Not refused: the member after the last one updated, when it looks like one more image of the
  // same import (a bitmap made from the same folder), which the update cannot tell from a layer
  // the page dropped; empty otherwise.
  std::string following;

  size_t Changed() const;
  // When the update ended early, which member was in hand; empty when it did not.
  std::string Ended() const;
};

UpdateFindings FindUpdates(const hostsim::MovieModel& after, const MovieLook& before,
                           const hostsim::RunRecord& run);

// Adds to `found` what the cast says about the update beyond its members: the hints of a refusal,
// given the images the run decoded in order (`images`, the session's image log), or the member
// that follows the updated ones.
void AddUpdateContext(UpdateFindings& found, const hostsim::MovieModel& after,
                      const std::vector<hostsim::ImageRecord>& images);

// "10 right, 6 up"; components of 0 are left out.
std::string ShiftText(HostPoint by);

// The update's part of the summary: on a refusal, that nothing changed and the module's message;
// else each member updated, with or without a change, and each sprite drawn elsewhere.
void PrintUpdate(std::ostream& out, const UpdateFindings& found);
