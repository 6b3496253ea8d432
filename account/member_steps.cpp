#include "member_steps.h"

#include <algorithm>
#include <map>

#include "skipped_images.h"

using namespace hostsim;

namespace {

const MemberData* MemberAt(const CastLibData& lib, int32_t number) {
  const auto found = lib.members.find(number);
  return found == lib.members.end() ? nullptr : &found->second;
}

bool NamedAs(const MemberData* member, const std::string& name) {
  return member != nullptr && member->type == "bitmap" && member->name == name;
}

// The folder of the file a bitmap's media was made from; empty when not known.
std::string MediaFolder(const MovieModel& movie, const MemberData* member) {
  if (member == nullptr || member->type != "bitmap") return "";
  const MediaRecord* media = movie.media->Get(member->media);
  if (media == nullptr || media->file.empty()) return "";
  const size_t slash = media->file.find_last_of("/\\");
  return slash == std::string::npos ? "" : media->file.substr(0, slash);
}

// From `start`, image by image, the member that carries its name, stepping over members that are
// there but carry another; none when a number holds no member first (the import would have used
// it), the images run out of members, or a member stepped over is a bitmap made from the same
// folder as the first image's member: that is a layer the page no longer has, not a member taken
// before the import.
std::optional<std::vector<int32_t>> WalkEarlierImport(const MovieModel& movie,
                                                      const CastLibData& lib, int32_t start,
                                                      const std::vector<std::string>& names) {
  const std::string folder = MediaFolder(movie, MemberAt(lib, start));
  std::vector<int32_t> stepped;
  int32_t number = start;
  for (const std::string& name : names) {
    for (;; ++number) {
      const MemberData* member = MemberAt(lib, number);
      if (member == nullptr) return std::nullopt;
      if (NamedAs(member, name)) break;
      if (!folder.empty() && MediaFolder(movie, member) == folder) return std::nullopt;
      stepped.push_back(number);
    }
    ++number;
  }
  return stepped;
}

}  // namespace

std::vector<int32_t> SteppedOver(const MovieModel& movie, const std::set<MemberKey>& before) {
  const int32_t libNumber = movie.TargetCastLib();
  const CastLibData* lib = movie.CastLib(libNumber);
  if (lib == nullptr) return {};
  std::optional<int32_t> first;
  std::optional<int32_t> last;
  for (const auto& [number, member] : lib->members) {
    if (before.count({libNumber, number})) continue;
    if (!first) first = number;
    last = number;
  }
  std::vector<int32_t> stepped;
  if (!first) return stepped;
  for (const auto& [number, member] : lib->members) {
    if (number > *first && number < *last && before.count({libNumber, number})) {
      stepped.push_back(number);
    }
  }
  return stepped;
}

std::string MemberList(const std::vector<int32_t>& numbers) {
  std::string text = numbers.size() == 1 ? "member " : "members ";
  for (size_t i = 0; i < numbers.size(); ++i) {
    if (i > 0) text += i + 1 == numbers.size() ? " and " : ", ";
    text += std::to_string(numbers[i]);
  }
  return text;
}

std::string SteppedOverText(const std::vector<int32_t>& stepped) {
  if (stepped.empty()) return "";
  return "the import stepped over " + MemberList(stepped) +
         ", taken before it: its members are not consecutive, so a button whose members are not "
         "consecutive shows other members, and this import cannot be updated (an update looks "
         "for the images at consecutive members); import the page where the cast has room for "
         "all of it, with --insert-at";
}

std::vector<CheckItem> SteppedOverItems(const std::vector<CheckedLayer>& layers,
                                        const std::vector<int32_t>& stepped) {
  std::vector<CheckItem> items;
  if (stepped.empty()) return items;
  items.push_back({false, "members-stepped-over", std::nullopt, page_places::TextPlace{1, 1},
                   SteppedOverText(stepped)});
  // Each button's or rollover's group: its own member and its states'.
  std::map<int32_t, std::vector<int32_t>> groups;
  for (const CheckedLayer& layer : layers) {
    if (!layer.member) continue;
    const int32_t owner = layer.stateOf.value_or(layer.number);
    groups[owner].push_back(*layer.member);
  }
  for (auto& [owner, members] : groups) {
    if (members.size() < 2) continue;
    std::sort(members.begin(), members.end());
    std::vector<int32_t> inside;
    for (const int32_t number : stepped) {
      if (number > members.front() && number < members.back()) inside.push_back(number);
    }
    if (inside.empty()) continue;
    const CheckedLayer& button = layers[static_cast<size_t>(owner - 1)];
    std::string name = "layer " + std::to_string(button.number);
    if (button.id) name += " \"" + *button.id + "\"";
    items.push_back({true, "members-not-consecutive", button.number, button.place,
                     name + ": its members " + std::to_string(members.front()) + " to " +
                         std::to_string(members.back()) + " are split by " + MemberList(inside) +
                         ", taken before the import, so its behaviour shows that member for "
                         "one of its states"});
  }
  return items;
}

std::vector<std::string> DecodedImageNames(const std::vector<ImageRecord>& records) {
  std::vector<std::string> names;
  for (const ImageRecord& record : records) {
    if (!SkipReason(record).empty()) continue;
    const size_t slash = record.path.find_last_of("/\\");
    names.push_back(slash == std::string::npos ? record.path : record.path.substr(slash + 1));
  }
  return names;
}

std::vector<std::string> RefusalHints(const MovieModel& movie, int32_t insertionPoint,
                                      const std::vector<std::string>& imageNames) {
  std::vector<std::string> hints;
  const CastLibData* lib = movie.CastLib(movie.TargetCastLib());
  if (lib == nullptr || imageNames.empty()) return hints;
  int32_t start = insertionPoint;
  if (!NamedAs(MemberAt(*lib, insertionPoint), imageNames.front())) {
    // The first member after the insertion point that carries the name, else the first before.
    std::optional<int32_t> found;
    for (const auto& [number, member] : lib->members) {
      if (!NamedAs(&member, imageNames.front())) continue;
      if (!found || (number > insertionPoint && *found < insertionPoint)) found = number;
    }
    if (!found) return hints;
    start = *found;
    hints.push_back("the earlier import of this page seems to start at member " +
                    std::to_string(start) + ": try --insert-at " + std::to_string(start));
  }
  const std::optional<std::vector<int32_t>> stepped = WalkEarlierImport(movie, *lib, start, imageNames);
  if (stepped && !stepped->empty()) {
    hints.push_back("the earlier import stepped over " + MemberList(*stepped) +
                    ", taken before it, so its members are not consecutive and it cannot be "
                    "updated: import the page again where the cast has room for all of it");
  }
  return hints;
}
