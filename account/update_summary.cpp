/*
 * Tells which bitmap members an update replaced and where that moves sprites on the stage, then
 * words it for the author. LookOf copies the state to compare against, so it has to run before the
 * update changes the movie. FindUpdates sets that copy beside the movie afterwards and fills one
 * UpdateFindings. AddUpdateContext then adds the hints or the note on the following member, and
 * needs the refusal flag and member list already in place. PrintUpdate and the two UpdateFindings
 * methods only read the result.
 */
#include "update_summary.h"

#include "host/result_codes.h"
#include "hostsim/core/text_bytes.h"
#include "hostsim/files/content_digest.h"
#include "member_steps.h"

using namespace hostsim;

namespace {

// Named axes, left before top as everywhere a point is shown: a bare pair reads either way.
std::string PointText(HostPoint p) {
  return "(left " + std::to_string(p.h) + ", top " + std::to_string(p.v) + ")";
}

std::string SizeText(int32_t width, int32_t height) {
  return std::to_string(width) + "x" + std::to_string(height);
}

// A member with no registration point counts as having one at 0,0, so going from none to an
// explicit 0,0 is not reported as a change.
HostPoint RegOf(const MemberData& member) { return member.regPoint.value_or(HostPoint{0, 0}); }

}  // namespace

// The sign picks the word and the number is printed without it: v = -6, h = 10 gives "10 right, 6
// up". A shift of 0 on both axes gives an empty text.
std::string ShiftText(HostPoint by) {
  std::string text;
  if (by.h != 0) text += std::to_string(by.h < 0 ? -by.h : by.h) + (by.h < 0 ? " left" : " right");
  if (by.v != 0) {
    if (!text.empty()) text += ", ";
    text += std::to_string(by.v < 0 ? -by.v : by.v) + (by.v < 0 ? " up" : " down");
  }
  return text;
}

MovieLook LookOf(const MovieModel& movie) {
  MovieLook look;
  for (const auto& [lib, data] : movie.castLibs) {
    for (const auto& [number, member] : data.members) {
      if (member.type != "bitmap") continue;
      BitmapLook bitmap;
      bitmap.media = member.media;
      bitmap.regPoint = RegOf(member);
      // A bitmap whose media record is not found is still entered, with an empty digest and sizes
      // of 0. FindUpdates walks only these entries, so a member left out here could not be
      // reported later.
      if (const MediaRecord* media = movie.media->Get(member.media)) {
        bitmap.digest = media->digest;
        bitmap.width = media->width;
        bitmap.height = media->height;
        bitmap.depth = media->depth;
      }
      look.emplace(MemberKey{lib, number}, bitmap);
    }
  }
  return look;
}

UpdateFindings FindUpdates(const MovieModel& after, const MovieLook& before, const RunRecord& run) {
  UpdateFindings found;
  found.result = run.result;
  // A refusal ends the comparison before any member is looked at, leaving the member and sprite
  // lists empty. Only the first message of the run is kept as the reason.
  if (run.result == ErrUpdateRefused) {
    found.refused = true;
    if (!run.messages.empty()) found.refusal = run.messages.front();
    return found;
  }
  std::map<MemberKey, HostPoint> moved;  // regPoint after minus before, of updated members
  for (const auto& [key, was] : before) {
    const MemberData* member = after.Member(MemberRef{key.castLib, key.member});
    // The host replaces the media on AttachMedia: a member still on its media was not updated.
    if (member == nullptr || member->type != "bitmap" || member->media == was.media) continue;
    UpdatedMember updated{key, member->name.value_or(""), {}};
    const MediaRecord* media = after.media->Get(member->media);
    const HostPoint reg = RegOf(*member);
    if (media != nullptr) {
      // A digest of another algorithm (a movie saved before the digest changed) says nothing.
      if (!DigestsComparable(media->digest, was.digest)) {
        updated.imageUnknown = true;
      } else if (media->digest != was.digest) {
        updated.changes.push_back("a new image");
      }
      if (media->width != was.width || media->height != was.height) {
        updated.changes.push_back("size " + SizeText(was.width, was.height) + " to " +
                                  SizeText(media->width, media->height));
      }
      if (media->depth != was.depth) {
        updated.changes.push_back("depth " + std::to_string(was.depth) + " to " +
                                  std::to_string(media->depth));
      }
    }
    if (reg.v != was.regPoint.v || reg.h != was.regPoint.h) {
      updated.changes.push_back("regPoint " + PointText(was.regPoint) + " to " + PointText(reg));
    }
    // Updated members are entered even when the difference is 0 on both axes; the score walk below
    // filters those out.
    moved[key] = HostPoint{reg.v - was.regPoint.v, reg.h - was.regPoint.h};
    found.members.push_back(std::move(updated));
  }

  // The score is not edited by an update, so a sprite's loc is as it was and its drawn place
  // moves by the opposite of its member's registration point.
  std::map<int32_t, SpriteShift> open;  // by channel, the run being followed
  // Each run of frames is reported once, at its first frame. If channel 3 shows moved member 7 in
  // frames 1 to 5 and moved member 9 in frames 6 to 8, two shifts come out, starting at frames 1
  // and 6.
  for (const auto& [frame, data] : after.frames) {
    for (const auto& [channel, cell] : data.sprites) {
      const MemberKey key{cell.member.castLib, cell.member.member};
      auto at = moved.find(key);
      const bool shifted = cell.Occupied() && at != moved.end() &&
                           (at->second.v != 0 || at->second.h != 0);
      auto running = open.find(channel);
      if (!shifted) {
        if (running != open.end()) open.erase(running);
        continue;
      }
      // A registration point going from left 10 to left 14 gives a difference of 4, so the sprite
      // is drawn at -4, which ShiftText words as "4 left".
      const HostPoint by{-at->second.v, -at->second.h};
      const bool same = running != open.end() && running->second.member.castLib == key.castLib &&
                        running->second.member.member == key.member &&
                        running->second.by.v == by.v && running->second.by.h == by.h;
      if (same) continue;
      SpriteShift shift{channel, frame, key, by};
      open[channel] = shift;
      found.sprites.push_back(shift);
    }
    // A channel whose cell in this frame is empty ends its run.
    for (auto it = open.begin(); it != open.end();) {
      auto cell = data.sprites.find(it->first);
      it = (cell == data.sprites.end() || !cell->second.Occupied()) ? open.erase(it) : ++it;
    }
  }
  return found;
}

void AddUpdateContext(UpdateFindings& found, const MovieModel& after,
                      const std::vector<ImageRecord>& images) {
  if (found.refused) {
    found.hints = RefusalHints(after, after.InsertionMember(), DecodedImageNames(images));
    return;
  }
  if (found.members.empty()) return;
  const MemberKey last = found.members.back().key;
  const MemberData* updated = after.Member(MemberRef{last.castLib, last.member});
  const MemberData* next = after.Member(MemberRef{last.castLib, last.member + 1});
  if (updated == nullptr || next == nullptr || next->type != "bitmap") return;
  const MediaRecord* lastMedia = after.media->Get(updated->media);
  const MediaRecord* nextMedia = after.media->Get(next->media);
  if (lastMedia == nullptr || nextMedia == nullptr) return;
  // "img/a.gif" gives "img". A name with no slash gives an empty folder, and the test below then
  // leaves the note out, since two bare names do not show a common origin.
  const auto folderOf = [](const std::string& file) {
    const size_t slash = file.find_last_of("/\\");
    return slash == std::string::npos ? std::string() : file.substr(0, slash);
  };
  const std::string folder = folderOf(lastMedia->file);
  if (folder.empty() || folderOf(nextMedia->file) != folder) return;
  found.following = "member " + std::to_string(last.member + 1) + " of castLib " +
                    std::to_string(last.castLib) + " \"" + next->name.value_or("") +
                    "\", made from the page's image folder, follows the updated members and was "
                    "not updated: if the page dropped its last layer, that member and its "
                    "sprites are left as they were";
}

// A member whose only finding is an unknown image has an empty change list, so it falls on the "no
// change" side of the count.
size_t UpdateFindings::Changed() const {
  size_t changed = 0;
  for (const UpdatedMember& member : members) changed += member.changes.empty() ? 0 : 1;
  return changed;
}

std::string UpdateFindings::Ended() const {
  if (refused || result == kOk) return "";
  // The update goes through the earlier import's members in order, so the one in hand when it
  // ended is the one after the last updated.
  std::string text = "update ended with " + ResultText(result) + ": ";
  // With no updated member there is no key to count from. Otherwise the number is the last key
  // plus one, so a last member of 12 names 13, without looking in the cast whether 13 exists.
  if (members.empty()) return text + "no member was updated, the member in hand is the first one";
  const MemberKey& last = members.back().key;
  return text + "member " + std::to_string(last.member + 1) + " of castLib " +
         std::to_string(last.castLib) + " was in hand and keeps its old image, as do those after it";
}

void PrintUpdate(std::ostream& out, const UpdateFindings& found) {
  if (found.refused) {
    out << "update refused, the movie is unchanged";
    if (!found.refusal.empty()) out << ": " << hostsim::TerminalText(found.refusal);
    out << "\n";
    for (const std::string& hint : found.hints) out << "  " << hint << "\n";
    return;
  }
  const size_t changed = found.Changed();
  out << "members updated: " << found.members.size() << " (" << changed << " with a change, "
      << found.members.size() - changed << " with no change)\n";
  for (const UpdatedMember& member : found.members) {
    out << "  member " << member.key.member << " of castLib " << member.key.castLib << " \""
        << hostsim::TerminalText(member.name) << "\": ";
    const char* unknown = member.imageUnknown
                              ? " (whether the image changed is not known: the earlier movie's "
                                "digest is of another kind)"
                              : "";
    if (member.changes.empty()) {
      out << (member.imageUnknown ? "updated with no other change" : "updated with no change")
          << unknown << "\n";
      continue;
    }
    out << "updated with a change:";
    for (size_t i = 0; i < member.changes.size(); ++i) {
      out << (i == 0 ? " " : ", ") << member.changes[i];
    }
    out << unknown << "\n";
  }
  if (const std::string ended = found.Ended(); !ended.empty()) out << ended << "\n";
  if (!found.following.empty()) out << found.following << "\n";
  if (found.sprites.empty()) {
    out << "sprites drawn elsewhere: none\n";
    return;
  }
  out << "sprites drawn elsewhere: " << found.sprites.size() << "\n";
  for (const SpriteShift& shift : found.sprites) {
    out << "  channel " << shift.channel << " from frame " << shift.firstFrame << ": member "
        << shift.member.member << ", " << ShiftText(shift.by) << "\n";
  }
}
