#include "page_check.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <set>

#include "behaviours/state_members.h"
#include "support/import_limits.h"
#include "hostsim/core/host_codes.h"
#include "hostsim/core/faults.h"
#include "hostsim/files/files.h"
#include "hostsim/memory/handle_allocator.h"
#include "hostsim/core/text_bytes.h"
#include "import/image_path.h"
#include "import/import_messages.h"
#include "import/layout.h"
#include "scanner/html_document.h"
#include "member_steps.h"
#include "skipped_images.h"
#include "update_summary.h"

namespace fs = std::filesystem;
using namespace hostsim;

namespace {

constexpr int32_t kPathSize = import_limits::kJoinedPathSize;
constexpr size_t kLongestIdentifiedPath = import_limits::kFileIdentificationSize - 1;
// A hostile page may hold millions of layers or stray tags: the account keeps this many layers
// and this many items of one kind, and counts the rest, so that its size stays bounded.
constexpr size_t kMostCheckedLayers = 1000;
constexpr size_t kMostItemsOfAKind = 100;
// The most bytes of one text from the page that a finding quotes.
constexpr size_t kMostQuotedBytes = 200;

struct FoundLayer {
  int32_t start;
  int32_t image;
  int32_t end;
};

class AccountBuilder {
 public:
  AccountBuilder(const CheckInputs& inputs, const std::string& text)
      : in_(inputs),
        text_(text),
        layerPlaces_(text_.c_str(), Length()),
        tagPlaces_(text_.c_str(), Length()) {}

  // `layers` yields the layers and reads them; `tags` is a second reading of the same page,
  // walked tag by tag from its start.
  PageAccount Build(HtmlDocument& layers, HtmlDocument& tags);

 private:
  const char* Text() const { return text_.c_str(); }
  int32_t Length() const { return static_cast<int32_t>(text_.size()); }
  // Whether one more item of `kind` is listed; past the most of a kind it is only counted, so
  // that a page of 100,000 stray tags costs no text, and no place, for the ones not listed.
  bool Listed(const std::string& kind) {
    if (++made_[kind] <= kMostItemsOfAKind) return true;
    ++unlisted_[kind];
    return false;
  }
  std::string Name(const CheckedLayer& layer) const;
  std::string NameOf(int32_t number) const { return Name(account_.layers[number - 1]); }
  void Add(bool finding, const std::string& kind, const CheckedLayer* layer,
           page_places::TextPlace place, const std::string& text) {
    CheckItem item;
    item.finding = finding;
    item.kind = kind;
    if (layer != nullptr) item.layer = layer->number;
    item.place = place;
    item.text = text;
    account_.items.push_back(item);
  }
  void Finding(const std::string& kind, const CheckedLayer& layer, const std::string& text) {
    Add(true, kind, &layer, layer.place, text);
  }
  void ReadLayer(HtmlDocument& document, const FoundLayer& found);
  void CheckAnnotation(HtmlDocument& document, CheckedLayer& layer, const FoundLayer& found);
  void MatchFate(CheckedLayer& layer);
  void SettleRoles();
  void CheckButton(CheckedLayer& button, const std::vector<int32_t>& states,
                   const std::vector<std::pair<int32_t, std::string>>& reads);
  // Walks every tag up to `end` with the module's tag reader, for what the layer finder folds away.
  void CheckFoldedTags(HtmlDocument& document, const std::vector<FoundLayer>& layers, int32_t end);
  void LimitItems();
  void CheckSharedImages();
  std::string MemberOwner(int32_t member) const;
  // The import answered an error code.
  bool Failed() const { return in_.outcome.result && *in_.outcome.result != kOk; }
  // How the import ended, for a layer it did not reach: the layer it ended on and its code.
  std::string Ending() const {
    if (!Failed()) return "";
    std::string text = ", having ended with " + ResultText(*in_.outcome.result);
    if (stoppedOn_) text += " on " + NameOf(*stoppedOn_);
    return text;
  }

  const CheckInputs& in_;
  const std::string& text_;
  // The layers and the tags are each met in page order: each sweep places its items in one pass.
  page_places::PlaceCursor layerPlaces_;
  page_places::PlaceCursor tagPlaces_;
  std::map<std::string, size_t> made_;      // the items of each kind met so far
  std::map<std::string, size_t> unlisted_;  // of those, the ones only counted
  PageAccount account_;
  std::string folder_;
  size_t nextRecord_ = 0;
  std::vector<int32_t> newBitmaps_;  // the import's bitmap members, in the order it made them
  size_t nextBitmap_ = 0;
  int32_t imported_ = 0;
  LayoutState layout_{};
  LayerTable table_{};
  std::vector<int32_t> tableLayer_;  // for each record of the table, its layer number
  std::map<int32_t, int32_t> memberLayer_;
  std::set<int32_t> readMembers_;  // every member a behaviour reads
  std::optional<int32_t> stoppedOn_;  // the layer whose image the failed import was making
};

// A text from the page in quotes. A finding quotes at most kMostQuotedBytes of it, cut where a
// character begins, and says how long it is when cut: one 20 MB comment is then no 20 MB line.
// `length` is the text's whole length when what is in hand was already cut by a reader.
std::string Quoted(const std::string& text, size_t length) {
  if (text.size() <= kMostQuotedBytes && length <= text.size()) return "\"" + text + "\"";
  const size_t cut = CharacterCut(text, kMostQuotedBytes);
  return "\"" + text.substr(0, cut) + "...\" (the first " + std::to_string(cut) + " of its " +
         std::to_string(std::max(length, text.size())) + " bytes)";
}

std::string Quoted(const std::string& text) { return Quoted(text, text.size()); }

std::string AccountBuilder::Name(const CheckedLayer& layer) const {
  std::string name = "layer " + std::to_string(layer.number);
  if (layer.id) name += " " + Quoted(*layer.id);
  return name;
}


std::string Position(int32_t left, int32_t top) {
  return "left " + std::to_string(left) + ", top " + std::to_string(top);
}

// The kind of a finding about an image the import could not use, from what the host answered.
std::string ImageKind(const ImageRecord& record) {
  if (record.identifyCode == kHostErrFileNotFound) {
    std::error_code error;
    return fs::exists(fs::path(NativePath(record.path)), error) ? "image-not-a-file"
                                                                : "image-missing";
  }
  return "image-not-decoded";
}

void AccountBuilder::MatchFate(CheckedLayer& layer) {
  if (imported_ >= import_limits::kMostImageLayers) {
    layer.skipped = "not read: the import stops after " +
                    std::to_string(import_limits::kMostImageLayers) + " image layers";
    Finding("past-the-limit", layer,
            Name(layer) + " comes after the " + std::to_string(import_limits::kMostImageLayers) +
                " image layers an import takes: the import does not read it, and the movie has "
                "nothing of it");
    return;
  }
  const size_t joinedLength = image_path::JoinedLength(folder_.size(), layer.source.size());
  if (!image_path::Fits(folder_.size(), layer.source.size()) ||
      (joinedLength > kLongestIdentifiedPath && nextRecord_ >= in_.outcome.images.size())) {
    layer.skipped = "its image path of " + std::to_string(joinedLength) +
                    " characters is longer than the import takes";
    Finding("image-path-too-long", layer,
            Name(layer) + ": the path of " + Quoted(layer.source) + " joined to the page's folder is " +
                std::to_string(joinedLength) + " characters, more than the " +
                std::to_string(kLongestIdentifiedPath) +
                " the host's file identification takes: no member is made of it");
    return;
  }
  if (nextRecord_ >= in_.outcome.images.size()) {
    layer.skipped = "the import stopped before it";
    Finding("import-stopped", layer,
            Name(layer) + ": the import stopped before this layer" + Ending() +
                ", so the movie has nothing of it");
    return;
  }
  const ImageRecord& record = in_.outcome.images[nextRecord_++];
  const std::string reason = SkipReason(record);
  if (!reason.empty()) {
    layer.skipped = reason;
    const std::string kind = joinedLength > kLongestIdentifiedPath ? "image-path-too-long"
                                                                    : ImageKind(record);
    Finding(kind, layer,
            Name(layer) + ": its image " + Quoted(layer.source) + " is skipped, " + reason +
                "; the movie has no member of it, and the import says \"" +
                import_messages::Text(import_messages::kMissingImages) + "\"");
    return;
  }
  if (nextBitmap_ >= newBitmaps_.size()) {
    layer.skipped = in_.update == nullptr ? "decodes, but the import made no member of it"
                    : in_.update->refused ? "not updated: the update was refused"
                                          : "decodes, but the update gave no member its image";
    // An update makes no member of any layer; an import that failed ended on this one.
    if (in_.update == nullptr && Failed()) {
      stoppedOn_ = layer.number;
      Finding("import-stopped", layer,
              Name(layer) + ": its image " + Quoted(layer.source) + " decodes, but the import " +
                  "ended with " + ResultText(*in_.outcome.result) +
                  " before it made a member of it, so the movie has nothing of it nor of the " +
                  "layers after it");
    }
    return;
  }
  ++imported_;
  const int32_t member = newBitmaps_[nextBitmap_++];
  layer.member = member;
  memberLayer_[member] = layer.number;
  const MemberData* data = in_.movie.Member(MemberRef{in_.movie.activeCastLib, member});
  if (data != nullptr) {
    if (const MediaRecord* media = in_.movie.media->Get(data->media)) {
      layer.width = media->width;
      layer.height = media->height;
    }
  }
  if (const auto frame = in_.movie.frames.find(in_.movie.frame); frame != in_.movie.frames.end()) {
    for (const auto& [channel, cell] : frame->second.sprites) {
      if (cell.member.member == member && cell.member.castLib == in_.movie.activeCastLib) {
        layer.channel = channel;
      }
    }
  }
}

// What the scanner makes of the layer's annotation, set against what its author wrote.
void AccountBuilder::CheckAnnotation(HtmlDocument& document, CheckedLayer& layer,
                                     const FoundLayer& found) {
  int32_t bodyStart = 0;
  int32_t bodyEnd = 0;
  if (!page_places::FindAnnotation(Text(), Length(), found.start + 4, found.image, &bodyStart,
                                   &bodyEnd)) {
    return;
  }
  std::string body = text_.substr(bodyStart, bodyEnd - bodyStart);
  while (!body.empty() && tag_scan::IsBlank(body.back())) body.pop_back();
  // The words of the annotation as written, key=value each.
  std::vector<std::pair<std::string, std::string>> pairs;
  size_t at = 0;
  while (at < body.size()) {
    while (at < body.size() && tag_scan::IsBlank(body[at])) ++at;
    const size_t end = std::min(body.find_first_of(" \t\r\n", at), body.size());
    if (end > at) {
      const std::string word = body.substr(at, end - at);
      const size_t equals = word.find('=');
      pairs.push_back({word.substr(0, equals),
                       equals == std::string::npos ? "" : word.substr(equals + 1)});
    }
    at = end;
  }
  const char* const keys[] = {"rollover", "navbutton", "swap"};
  std::string problem;
  for (size_t i = 0; i < 3 && problem.empty(); ++i) {
    const auto written = std::find_if(pairs.begin(), pairs.end(),
                                      [&](const auto& pair) { return pair.first == keys[i]; });
    if (written == pairs.end()) {
      problem = std::string("the key ") + keys[i] + " is missing";
    } else if (static_cast<size_t>(written - pairs.begin()) != i) {
      problem = "its keys are not in the order rollover, navbutton, swap";
    } else if (written->second.size() != 1) {
      problem = std::string("the value of ") + keys[i] + " is " + Quoted(written->second) +
                ", not one character";
    }
  }
  if (problem.empty()) return;
  bool rollover = false;
  bool navButton = false;
  int32_t swap = 0;
  const bool read = document.ReadRolloverInfo(&rollover, &navButton, &swap);
  std::string reads;
  if (!in_.options.rolloverBehaviours || !layer.visible) {
    return;  // the annotation is not read at all, so how it is written changes nothing
  }
  if (!read) {
    reads = "the scanner reads no annotation here, so the layer is a plain image";
  } else {
    reads = std::string("the scanner reads rollover=") + (rollover ? "1" : "0") +
            " navbutton=" + (navButton ? "1" : "0") + " swap=" + (swap != 0 ? "1" : "0");
  }
  Finding("annotation-not-read", layer,
          Name(layer) + ": its annotation " + Quoted("norvo:" + body) + " is not read as written: " +
              problem + "; " + reads);
}

void AccountBuilder::ReadLayer(HtmlDocument& document, const FoundLayer& found) {
  CheckedLayer layer;
  layer.number = static_cast<int32_t>(account_.layers.size()) + 1;
  layer.place = layerPlaces_.Place(found.start);
  layer.imageTag = found.image;
  char value[kPathSize];
  if (page_places::ReadTagAttribute(Text(), Length(), found.start, "id", value, kPathSize) >= 0) {
    layer.id = value;
  }
  document.ReadImageSource(value, kPathSize);
  layer.source = value;
  std::replace(layer.source.begin(), layer.source.end(), '\\', '/');
  HostPoint topLeft{};
  document.ReadPosition(&topLeft);
  layer.left = topLeft.h;
  layer.top = topLeft.v;
  layer.visible = document.IsLayerVisible();
  account_.layers.push_back(layer);
  CheckedLayer& kept = account_.layers.back();
  MatchFate(kept);
  CheckAnnotation(document, kept, found);
  if (!kept.member) return;

  const int32_t k = table_.count;
  if (k >= kLayerTableCapacity) return;
  RecordLayer(layout_, table_, k, topLeft, kept.width.value_or(0), kept.height.value_or(0),
              *kept.member, nullptr, nullptr, in_.options);
  RecordRoles(layout_, table_, k, kept.visible, in_.options, [&document] {
    RolloverInfo info{};
    info.found = document.ReadRolloverInfo(&info.rollover, &info.navButton, &info.swap);
    return info;
  });
  table_.count = k + 1;
  tableLayer_.push_back(kept.number);
}

// Whose member a number is: a layer's image, a behaviour, or nothing.
std::string AccountBuilder::MemberOwner(int32_t member) const {
  const std::string number = "member " + std::to_string(member);
  if (const auto layer = memberLayer_.find(member); layer != memberLayer_.end()) {
    const CheckedLayer& owner = account_.layers[layer->second - 1];
    return number + ", the image of " + Name(owner) + " (" + Quoted(owner.source) + ")";
  }
  const MemberData* data = in_.movie.Member(MemberRef{in_.movie.activeCastLib, member});
  if (data == nullptr) return number + ", which does not exist";
  return number + ", a " + data->type + (data->name ? " " + Quoted(*data->name) : "");
}

void AccountBuilder::CheckButton(CheckedLayer& button, const std::vector<int32_t>& states,
                                 const std::vector<std::pair<int32_t, std::string>>& reads) {
  std::vector<std::string> borrowed;
  for (const auto& read : reads) {
    const int32_t member = read.first;
    const std::string& state = read.second;
    const auto own = std::find_if(states.begin(), states.end(), [&](int32_t number) {
      return account_.layers[number - 1].member == member;
    });
    button.reads.push_back(state + ": " + MemberOwner(member));
    readMembers_.insert(member);
    if (own == states.end()) {
      borrowed.push_back("for " + state + " it shows " + MemberOwner(member));
      continue;
    }
    CheckedLayer& layer = account_.layers[*own - 1];
    layer.stateOf = button.number;
    layer.state = state;
    if (layer.left != button.left || layer.top != button.top || layer.width != button.width ||
        layer.height != button.height) {
      const auto size = [](const CheckedLayer& l) {
        return std::to_string(l.width.value_or(0)) + "x" + std::to_string(l.height.value_or(0));
      };
      const std::string where =
          in_.options.regDefault != 0
              ? "the sprite centres it where the button's centre is"
              : "the sprite draws it at its own place in the page, not over the button";
      Finding("state-misplaced", layer,
              Name(layer) + ", the " + state + " state of " + Name(button) + ", is at " +
                  Position(layer.left, layer.top) + ", " + size(layer) + "; the button is at " +
                  Position(button.left, button.top) + ", " + size(button) + ": when it shows, " +
                  where);
    }
  }
  if (borrowed.empty()) return;
  std::string text = Name(button) + " is a " + button.roles.front() + " with " +
                     std::to_string(states.size()) + " state layer" +
                     (states.size() == 1 ? "" : "s") + ", and its behaviour reads " +
                     std::to_string(reads.size()) + ": ";
  for (size_t i = 0; i < borrowed.size(); ++i) text += (i > 0 ? "; " : "") + borrowed[i];
  text += ". Each image keeps its own registration point, so the button jumps to that image's "
          "place when it shows";
  Finding("missing-states", button, text);
}

void AccountBuilder::SettleRoles() {
  FinishLayout(layout_, table_, in_.options, nullptr, nullptr);
  const int32_t count = table_.count;
  for (int32_t k = 0; k < count; ++k) {
    const LayerRecord& record = table_.records[k];
    CheckedLayer& layer = account_.layers[tableLayer_[k] - 1];
    if (!record.visible) continue;
    // The state layers the button or rollover was exported with: the hidden ones after it.
    std::vector<int32_t> states;
    for (int32_t j = k + 1; j < count && !table_.records[j].visible; ++j) {
      states.push_back(tableLayer_[j]);
    }
    const int32_t n = record.memberNumber;
    std::vector<std::pair<int32_t, std::string>> reads;
    // The members its behaviour shows, by the behaviours' own table.
    const auto readsOf = [n](const auto& table) {
      std::vector<std::pair<int32_t, std::string>> members;
      for (const state_members::StateRead& read : table) {
        members.push_back({n + read.offset, read.state});
      }
      return members;
    };
    if (record.threeState) {
      layer.roles.push_back("three-state button");
      reads = readsOf(state_members::kThreeStateButton);
    }
    if (record.navButton) {
      layer.roles.push_back("multi-state button");
      reads = readsOf(state_members::kMultiStateButton);
    }
    if (record.rollover) {
      layer.roles.push_back("rollover");
      if (reads.empty()) reads = readsOf(state_members::kRollover);
    }
    if (record.swap != 0) {
      layer.roles.push_back("swap");
      bool target = false;
      for (int32_t j = k + 1; j < count && !target; ++j) {
        if (!table_.records[j].visible) continue;
        CheckedLayer& shown = account_.layers[tableLayer_[j] - 1];
        shown.shownBy = layer.number;
        layer.reads.push_back("shows and hides the sprite one channel on: " + Name(shown));
        target = true;
      }
      if (!target) {
        Finding("swap-without-target", layer,
                Name(layer) + " is a swap, but no visible layer of the import comes after it: " +
                    "its behaviour shows and hides the sprite one channel on, which holds none " +
                    "of this page's images");
      }
    }
    if (!reads.empty()) CheckButton(layer, states, reads);
  }
  for (CheckedLayer& layer : account_.layers) {
    if (layer.shownBy) layer.roles.push_back("shown by a swap");
    if (!layer.member) continue;
    if (layer.stateOf) {
      layer.roles.push_back(layer.state + " state");
    } else if (!layer.visible) {
      layer.roles.push_back("hidden layer");
      // One a button borrows is named by that button's finding.
      if (readMembers_.count(*layer.member)) continue;
      Add(false, "unclaimed-hidden-layer", &layer, layer.place,
          Name(layer) + " is hidden and no annotation claims it: member " +
              std::to_string(*layer.member) + " is made of " + Quoted(layer.source) +
              ", and no sprite shows it");
    }
    if (layer.roles.empty()) layer.roles.push_back("plain image");
  }
}

void AccountBuilder::CheckFoldedTags(HtmlDocument& document,
                                     const std::vector<FoundLayer>& layers, int32_t end) {
  HtmlDocument::TextLock lock(document);
  if (!lock) return;
  size_t next = 0;           // the first layer that does not end before the tag in hand
  int32_t openDiv = -1;      // a div with no div or img tag after it yet
  char name[HtmlDocument::kTagNameSize];
  bool closing = false;
  while (document.Cursor() < end) {
    const int32_t offset = document.NextTag(name, &closing);
    if (name[0] == '\0' || offset >= end) continue;
    const bool isImage = std::strcmp(name, "img") == 0;
    const bool isDiv = std::strcmp(name, "div") == 0;
    if (!isImage && !isDiv) continue;
    if (isDiv) {
      // A div whose next div or img tag closes a div holds no image: the finder passes over it.
      if (closing && openDiv >= 0 && Listed("layer-without-image")) {
        const page_places::TextPlace place = tagPlaces_.Place(openDiv);
        char id[kPathSize];
        const int32_t idLength =
            page_places::ReadTagAttribute(Text(), Length(), openDiv, "id", id, sizeof(id));
        const bool hasId = idLength >= 0;
        Add(true, "layer-without-image", nullptr, place,
            std::string("the layer ") + (hasId ? Quoted(id, static_cast<size_t>(idLength)) + " " : "") + "at line " +
                std::to_string(place.line) + ", column " + std::to_string(place.column) +
                " holds no image: the import passes over it, and the movie has nothing of it");
      }
      openDiv = closing ? -1 : offset;
      continue;
    }
    openDiv = -1;
    while (next < layers.size() && layers[next].end < offset) ++next;
    if (next < layers.size() && layers[next].image == offset) continue;
    const bool inLayer = next < layers.size() && layers[next].start < offset;
    if (!Listed(inLayer ? "second-image" : "image-outside-layer")) continue;
    const page_places::TextPlace place = tagPlaces_.Place(offset);
    const std::string at =
        "an <img> at line " + std::to_string(place.line) + ", column " + std::to_string(place.column);
    if (inLayer) {
      const CheckedLayer& layer = account_.layers[next];
      Add(true, "second-image", &layer, place,
          at + " is a second image in " + Name(layer) +
              ": the import reads only a layer's first image, and this one is not in the movie");
    } else {
      Add(true, "image-outside-layer", nullptr, place,
          at + " is in no layer: the import reads only images inside a <div>, and this one is "
               "not in the movie");
    }
  }
}

// Items past the most of one kind are counted into one last item of that kind, with those that
// were only counted when met.
void AccountBuilder::LimitItems() {
  std::map<std::string, size_t> seen;
  std::vector<CheckItem> kept;
  for (CheckItem& item : account_.items) {
    if (++seen[item.kind] <= kMostItemsOfAKind) kept.push_back(std::move(item));
  }
  for (const auto& [kind, count] : unlisted_) seen[kind] += count;
  for (const auto& entry : seen) {
    const std::string& kind = entry.first;
    const size_t count = entry.second;
    if (count <= kMostItemsOfAKind) continue;
    const auto last = std::find_if(kept.rbegin(), kept.rend(),
                                   [&](const CheckItem& item) { return item.kind == kind; });
    CheckItem more = *last;
    more.layer.reset();
    more.text = "and " + std::to_string(count - kMostItemsOfAKind) + " more of the kind " + kind +
                " after this one";
    kept.insert(last.base(), more);
  }
  account_.items = std::move(kept);
}

void AccountBuilder::CheckSharedImages() {
  std::map<std::string, std::vector<int32_t>> byFile;
  for (const CheckedLayer& layer : account_.layers) {
    if (!layer.member) continue;
    byFile[(fs::path(folder_) / layer.source).lexically_normal().generic_string()].push_back(
        layer.number);
  }
  for (const auto& [file, numbers] : byFile) {
    if (numbers.size() < 2) continue;
    // A long run of layers is named by its first few.
    constexpr size_t kNamed = 4;
    std::string names;
    const size_t named = numbers.size() > kNamed ? kNamed - 1 : numbers.size();
    for (size_t i = 0; i < named; ++i) {
      names += (i == 0 ? "" : i + 1 == numbers.size() ? " and " : ", ") + NameOf(numbers[i]);
    }
    if (named < numbers.size()) {
      names += " and " + std::to_string(numbers.size() - named) + " more layers";
    }
    const CheckedLayer& first = account_.layers[numbers.front() - 1];
    Add(false, "shared-image", &first, first.place,
        names + " use the same image file " + Quoted(first.source) +
            ": each becomes a member of its own");
  }
}

PageAccount AccountBuilder::Build(HtmlDocument& document, HtmlDocument& tags) {
  account_.page = in_.page;
  account_.options = in_.optionLines;
  account_.messages = in_.outcome.messages;
  folder_ = ImportFolder(in_.page);
  if (in_.update != nullptr) {
    // An update creates no member: its layers are accounted for by the members it updated, in
    // the order it went through them, which is the page's.
    account_.update = true;
    for (const UpdatedMember& member : in_.update->members) {
      newBitmaps_.push_back(member.key.member);
    }
    if (in_.update->refused) {
      std::string text = "the update is refused, and the movie is unchanged: " +
                         (in_.update->refusal.empty() ? std::string("the module gave no message")
                                                      : in_.update->refusal);
      for (const std::string& hint : in_.update->hints) text += " Hint: " + hint + ".";
      Add(true, "update-refused", nullptr, page_places::TextPlace{1, 1}, text);
    }
  } else {
    for (const auto& [lib, data] : in_.movie.castLibs) {
      for (const auto& [number, member] : data.members) {
        if (!in_.before.count({lib, number}) && member.type == "bitmap") {
          newBitmaps_.push_back(number);
        }
      }
    }
  }
  ResetLayout(layout_);
  table_.count = 0;

  std::vector<FoundLayer> found;
  int32_t checkedEnd = document.TextLength();
  while (document.FindNextLayer() >= 0) {
    if (found.size() == kMostCheckedLayers) {
      // The rest of the page is counted, not accounted for.
      checkedEnd = found.back().end;
      size_t more = 1;
      while (document.FindNextLayer() >= 0) ++more;
      const page_places::TextPlace place = layerPlaces_.Place(checkedEnd);
      Add(true, "check-stopped", nullptr, place,
          "the check accounts for " + std::to_string(kMostCheckedLayers) + " layers: the " +
              std::to_string(more) + " layers after line " + std::to_string(place.line) +
              " are not accounted for here");
      break;
    }
    found.push_back({document.LayerStart(), document.ImageStart(), document.LayerEnd()});
    ReadLayer(document, found.back());
  }
  SettleRoles();
  CheckFoldedTags(tags, found, checkedEnd);
  CheckSharedImages();
  if (in_.update == nullptr) {
    for (CheckItem& item : SteppedOverItems(account_.layers, SteppedOver(in_.movie, in_.before))) {
      account_.items.push_back(std::move(item));
    }
  }
  if (account_.layers.empty()) {
    Add(true, "no-image-layers", nullptr, page_places::TextPlace{1, 1},
        std::string("the page has no layer with an image: the import makes nothing and says \"") +
            import_messages::Text(import_messages::kNoImages) + "\"");
  }
  // Findings and notes in page order, as a designer goes through the page.
  std::stable_sort(account_.items.begin(), account_.items.end(),
                   [](const CheckItem& a, const CheckItem& b) {
                     return a.place.line != b.place.line ? a.place.line < b.place.line
                                                         : a.place.column < b.place.column;
                   });
  LimitItems();
  return account_;
}

// The scanner reads a stream, as the import gives it the open page: here one over the bytes in
// hand, read in binary, so that the offsets it answers point into the same bytes.
std::FILE* StreamOver(const std::string& bytes) {
#ifdef _WIN32
  std::FILE* stream = std::tmpfile();
  if (stream == nullptr) return nullptr;
  if (std::fwrite(bytes.data(), 1, bytes.size(), stream) != bytes.size() || std::fflush(stream) != 0) {
    std::fclose(stream);
    return nullptr;
  }
  std::rewind(stream);
  return stream;
#else
  // An empty buffer is no memory stream: an empty file stands in for it.
  if (bytes.empty()) return std::tmpfile();
  return ::fmemopen(const_cast<char*>(bytes.data()), bytes.size(), "rb");
#endif
}

}  // namespace

std::optional<PageAccount> BuildPageAccount(const CheckInputs& inputs, std::string* error) {
  const std::string& text = inputs.pageBytes;
  std::FILE* streams[2] = {StreamOver(text), StreamOver(text)};
  std::optional<PageAccount> account;
  if (streams[0] == nullptr || streams[1] == nullptr) {
    *error = "the page \"" + inputs.page + "\" cannot be read: no stream over its bytes";
  } else {
    // The stand-in's own memory, ungated: the check reads the page outside any import.
    Faults::Clear();
    const std::shared_ptr<HandleAllocatorObject> handles = MakeObject<HandleAllocatorObject>();
    HtmlDocument layers(streams[0], handles->Borrow<HandleAllocator>());
    HtmlDocument tags(streams[1], handles->Borrow<HandleAllocator>());
    const auto length = static_cast<int64_t>(text.size());
    if (layers.TextLength() != length || tags.TextLength() != length) {
      *error = "the page \"" + inputs.page + "\" cannot be read whole by the scanner";
    } else {
      account = AccountBuilder(inputs, text).Build(layers, tags);
    }
  }
  for (std::FILE* stream : streams) {
    if (stream != nullptr) std::fclose(stream);
  }
  return account;
}

int CheckExitStatus(const PageAccount& account) {
  const bool anyFinding = std::any_of(account.items.begin(), account.items.end(),
                                      [](const CheckItem& item) { return item.finding; });
  return anyFinding ? 3 : 0;
}
