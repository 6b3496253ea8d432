// The stage of a movie drawn the way both tools show it: lumora-import's --render draws the
// playhead's frame of the score, lumora-play's --render-each the sprites of each step. Each
// bitmap member is placed so that its registration point falls on the sprite's location, at the
// size the movie gives it, in the order given (later sprites on top).
//
// What a drawing costs follows the stage, not what a movie declares:
// - the stage's size is settled from the members' declared sizes before any image is decoded, so
//   sprites reaching beyond the 8192-pixel limit are refused without decoding one;
// - each image is decoded once per renderer and shared by every sprite and every drawing that
//   shows it: the bytes a member's media keeps by their media record, a media file by its path;
// - the decoded images a renderer holds stay within a budget of bytes (4 a pixel). An image that
//   would take them beyond it is not decoded: it is drawn as an outline, and said.
// Whatever keeps an image from being drawn (no media file, a file gone or not a regular file, one
// that does not decode, the budget) is said once per image through the note given, and the
// member's rectangle is drawn as an outline.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "hostsim/movie/movie_model.h"
#include "stage_png.h"

struct StageSprite {
  MemberRef member{0, 0};
  HostPoint loc{0, 0};
};

class StageRenderer {
 public:
  // The decoded pixels a run may hold: 512 MiB, ten thousand by ten thousand pixels and more.
  static constexpr size_t kDecodedBudget = size_t{512} << 20;
  using Note = std::function<void(const std::string&)>;

  // The movie must outlive the renderer.
  StageRenderer(const hostsim::MovieModel& movie, Note note,
                size_t decodedBudget = kDecodedBudget);

  // The sprites placed on the stage, each image decoded or taken from those decoded before. False
  // with the reason, and nothing decoded, when they reach beyond the stage's limit.
  bool Place(const std::vector<StageSprite>& sprites, std::vector<PlacedImage>* placed,
             std::string* error);
  bool Draw(const std::vector<StageSprite>& sprites, StagePicture* picture, std::string* error);
  // `link` says what becomes of a symbolic link at `path` (see replace_file.h).
  bool WritePng(const std::vector<StageSprite>& sprites, const std::string& path,
                std::string* error, hostsim::LinkRule link = hostsim::LinkRule::kFollow);

  // The bytes of the decoded images held, at most the budget.
  size_t decodedBytes() const { return decodedBytes_; }

 private:
  // Media records with bytes are told by their index, media files by their path.
  using ImageKey = std::pair<int32_t, std::string>;

  std::shared_ptr<const hostsim::DecodedImage> Image(MemberRef ref, int32_t record,
                                                     const hostsim::MediaRecord& media);
  std::shared_ptr<const hostsim::DecodedImage> Decode(const uint8_t* bytes, size_t size,
                                                      uint16_t formatId, std::string* problem);

  const hostsim::MovieModel& movie_;
  Note note_;
  size_t budget_;
  size_t decodedBytes_ = 0;
  std::map<ImageKey, std::shared_ptr<const hostsim::DecodedImage>> images_;
};

// The path a media file is read from. On Linux a drive path that names no file here ("Z:\...",
// as a movie saved by the Windows build under Wine names its files) is read the way Wine maps
// it: drive Z: is the root of the file system. Any other path is read as it is.
std::string MediaFileToRead(const std::string& file);
