/*
 * Turns sprites into placed images and has them drawn or written as a PNG. Draw and WritePng both
 * go through Place, which works out positions from the movie's records, checks the stage's size
 * and only then asks Image for pixels. Image looks in the cache first and otherwise reads the
 * bytes and calls Decode, which lets a sink refuse an image too big for the remaining budget. The
 * cache and the count of decoded bytes last as long as the renderer, so earlier drawings leave
 * less room for later ones.
 */
#include "stage_render.h"

#include <cstring>
#include <filesystem>
#include <new>

#include "hostsim/core/host_codes.h"
#include "hostsim/files/regular_file.h"
#include "hostsim/imaging/formats.h"

using namespace hostsim;

namespace {

// Larger than any image a member's media could have been built from.
constexpr size_t kMaxImageFileBytes = size_t{256} << 20;

// Gathers a decoded image as RGBA into one block, made only once the image's size is known and
// found within what the renderer may still hold.
class BudgetedImageSink final : public RowSink {
 public:
  // The room is in bytes, and the image is borrowed: it must outlive the sink.
  BudgetedImageSink(size_t room, DecodedImage* image) : room_(room), image_(image) {}

  ResultCode Begin(int32_t width, int32_t height, bool hasAlpha, int32_t* channels) override {
    const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    // Dividing back shows whether the product wrapped, which matters where size_t has 32 bits. The
    // tests for zero and below come first, so the division never meets a zero width.
    if (width <= 0 || height <= 0 || bytes / 4 / static_cast<size_t>(width) !=
                                         static_cast<size_t>(height)) {
      return kHostErrImageTooLarge;
    }
    if (bytes > room_) {
      // Both refusals return the same code, so the flag and the size are kept for Decode to word
      // its message.
      overBudget_ = true;
      width_ = width;
      height_ = height;
      return kHostErrImageTooLarge;
    }
    // Running out of memory becomes a result code like the other failures, so one image that
    // cannot be held does not end the whole drawing.
    try {
      image_->rgba.resize(bytes);
    } catch (const std::bad_alloc&) {
      return kHostErrNoMemory;
    }
    image_->width = width;
    image_->height = height;
    image_->hasAlpha = hasAlpha;
    *channels = 4;
    return kOk;
  }
  uint8_t* RowRoom(int32_t y) override {
    // Rows are spaced by the width that Begin stored, so this holds only after Begin has
    // succeeded.
    return image_->rgba.data() + static_cast<size_t>(y) * RowBytes();
  }
  uint8_t* FrameRoom() override { return image_->rgba.data(); }
  ResultCode TakeRow(int32_t y, const uint8_t* pixels) override {
    uint8_t* place = RowRoom(y);
    // A row already written into the memory RowRoom gave out needs no copy. For other rows memmove
    // also bears an overlap with the destination.
    if (pixels != place) std::memmove(place, pixels, RowBytes());
    return kOk;
  }

  bool overBudget() const { return overBudget_; }
  int32_t width() const { return width_; }
  int32_t height() const { return height_; }

 private:
  size_t RowBytes() const { return static_cast<size_t>(image_->width) * 4; }

  size_t room_;
  DecodedImage* image_;
  bool overBudget_ = false;
  int32_t width_ = 0;
  int32_t height_ = 0;
};

std::string MiB(size_t bytes) { return std::to_string(bytes >> 20) + " MiB"; }

}  // namespace

std::string MediaFileToRead(const std::string& file) {
#ifdef _WIN32
  return file;
#else
  // Takes both slashes and both cases of the letter: "Z:\pages\a.png" loses its first two
  // characters and becomes "/pages/a.png".
  const bool driveZ = file.size() >= 3 && (file[0] == 'Z' || file[0] == 'z') && file[1] == ':' &&
                      (file[2] == '\\' || file[2] == '/');
  std::error_code code;
  // symlink_status does not follow a link, so a link of that literal name counts as existing even
  // when its target is gone. The error code keeps a failed lookup from throwing.
  if (!driveZ || std::filesystem::exists(std::filesystem::symlink_status(file, code))) return file;
  std::string mapped = file.substr(2);
  for (char& c : mapped) {
    if (c == '\\') c = '/';
  }
  return mapped;
#endif
}

StageRenderer::StageRenderer(const MovieModel& movie, Note note, size_t decodedBudget)
    : movie_(movie), note_(std::move(note)), budget_(decodedBudget) {}

bool StageRenderer::Place(const std::vector<StageSprite>& sprites,
                          std::vector<PlacedImage>* placed, std::string* error) {
  placed->clear();
  // Sources and refs grow together with placed, so one index reaches the same sprite in all three.
  std::vector<std::pair<const MediaRecord*, int32_t>> sources;
  std::vector<MemberRef> refs;
  for (const StageSprite& sprite : sprites) {
    const MemberData* member = movie_.Member(sprite.member);
    // Sprites skipped here and below leave nothing on the stage, not even an outline, and no note
    // is made of them.
    if (member == nullptr || member->type != "bitmap") continue;
    const MediaRecord* media = movie_.media->Get(member->media);
    if (media == nullptr || media->width <= 0 || media->height <= 0) continue;
    // Without a registration point the member's top-left corner falls on the location. With one at
    // 30 across and the sprite at 100, left is 70.
    const HostPoint reg = member->regPoint.value_or(HostPoint{0, 0});
    PlacedImage p;
    p.left = int64_t{sprite.loc.h} - reg.h;
    p.top = int64_t{sprite.loc.v} - reg.v;
    p.width = media->width;
    p.height = media->height;
    placed->push_back(std::move(p));
    sources.emplace_back(media, member->media);
    refs.push_back(sprite.member);
  }
  int32_t width = 0;
  int32_t height = 0;
  if (!StageSize(*placed, &width, &height, error)) return false;
  for (size_t i = 0; i < placed->size(); ++i) {
    (*placed)[i].image = Image(refs[i], sources[i].second, *sources[i].first);
  }
  return true;
}

bool StageRenderer::Draw(const std::vector<StageSprite>& sprites, StagePicture* picture,
                         std::string* error) {
  std::vector<PlacedImage> placed;
  return Place(sprites, &placed, error) && DrawStage(placed, picture, error);
}

bool StageRenderer::WritePng(const std::vector<StageSprite>& sprites, const std::string& path,
                             std::string* error, LinkRule link) {
  std::vector<PlacedImage> placed;
  return Place(sprites, &placed, error) && WriteStagePng(placed, path, error, link);
}

// Gives null when the image cannot be had, and DrawStage then draws the outline. The ref serves
// only to name the member in the note.
std::shared_ptr<const DecodedImage> StageRenderer::Image(MemberRef ref, int32_t record,
                                                         const MediaRecord& media) {
  const bool kept = !media.bytes.empty();
  // A member without a media file is said once for its own record, not once for all of them.
  const ImageKey key =
      kept || media.file.empty() ? ImageKey{record, ""} : ImageKey{-1, media.file};
  auto found = images_.find(key);
  // A stored null is returned as well, so an image that failed is neither tried nor noted again.
  if (found != images_.end()) return found->second;

  std::shared_ptr<const DecodedImage> image;
  std::string problem;
  if (kept) {
    // The format the record declares goes first. The bytes are examined only when it declares
    // none.
    const uint16_t format = media.formatId != 0
                                ? media.formatId
                                : IdentifyFormat(media.bytes.data(), media.bytes.size());
    image = Decode(media.bytes.data(), media.bytes.size(), format, &problem);
  } else if (media.file.empty()) {
    problem = "the movie names no media file";
  } else {
    // Checked and read through one opening: a file swapped for a FIFO or a folder between a
    // check and a read could otherwise hold the drawing up for ever.
    const std::string file = MediaFileToRead(media.file);
    std::vector<uint8_t> bytes;
    std::string why;
    // Asks for one byte more than the limit, so that a file of exactly the limit passes and a
    // longer one shows itself without being read whole.
    if (!ReadRegularFileStart(file, kMaxImageFileBytes + 1, &bytes, &why)) {
      problem = media.file + " " + why;
    } else if (bytes.size() > kMaxImageFileBytes) {
      problem = media.file + " is too large for an image";
    } else {
      image = Decode(bytes.data(), bytes.size(), IdentifyFormat(bytes.data(), bytes.size()),
                     &problem);
      if (!problem.empty()) problem = media.file + " " + problem;
    }
  }
  if (!problem.empty()) {
    note_("member " + std::to_string(ref.member) + " of castLib " + std::to_string(ref.castLib) +
          ": " + problem + "; drawn as an empty rectangle");
  }
  images_[key] = image;
  return image;
}

std::shared_ptr<const DecodedImage> StageRenderer::Decode(const uint8_t* bytes, size_t size,
                                                          uint16_t formatId,
                                                          std::string* problem) {
  auto image = std::make_shared<DecodedImage>();
  // The sink refuses what exceeds the room left, so decodedBytes_ never passes the budget and this
  // subtraction cannot wrap. With 500 of 512 MiB held, an image of 2000 by 2000 pixels (16,000,000
  // bytes) is refused.
  BudgetedImageSink sink(budget_ - decodedBytes_, image.get());
  if (DecodeToSink(formatId, bytes, size, &sink) != kOk) {
    if (sink.overBudget()) {
      *problem = "is " + std::to_string(sink.width()) + " by " + std::to_string(sink.height()) +
                 " pixels, which would take the images decoded for the stage beyond " +
                 MiB(budget_);
    } else {
      *problem = "does not decode";
    }
    return nullptr;
  }
  // Counted only after a complete decode: the partial pixels of a failed one are freed on return
  // and take nothing from the budget.
  decodedBytes_ += image->rgba.size();
  return image;
}
