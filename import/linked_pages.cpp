// The linked-pages import: the chosen page, then each page a layer's link leads to, breadth-first,
// into one movie. Pages are read one at a time, a group of layers at a time (a plain layer, or a
// button's visible layer with its state layers), so a page of any length costs one group of
// layer descriptions beside the records. A group already made on an earlier page from the same
// image files at the same places with the same roles is not made again: its sprites use the
// earlier members, whose registration points are written once. The layout's common point is
// taken over every page, so the same image at the same place sits the same on every page.
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "support/host_ref.h"
#include "support/host_values.h"
#include "importer/importer_instance.h"
#include "import/linked_pages.h"

namespace {

constexpr int32_t kPathSize = import_limits::kJoinedPathSize;
constexpr int32_t kMostPages = import_limits::kMostLinkedPages;

// One layer as the page describes it, before its image is read.
struct LayerDescription {
  std::string source;     // as the page writes it, "/" turned into "\"
  std::string imageKey;   // the image's joined path, normalised: what two pages compare
  HostPoint topLeft{};
  bool visible = true;
  RolloverInfo info{};
  std::string href;       // empty: no link
};

// What a group's layers became, for a later page that shares it.
struct ImportedLayer {
  bool have = false;
  int32_t memberNumber = 0;
  int32_t width = 0;
  int32_t height = 0;
};

struct MadeGroup {
  std::vector<LayerDescription> layers;
  std::vector<ImportedLayer> made;
};

bool SameLayer(const LayerDescription& a, const LayerDescription& b) {
  return a.imageKey == b.imageKey && a.topLeft.v == b.topLeft.v && a.topLeft.h == b.topLeft.h &&
         a.visible == b.visible && a.info.found == b.info.found &&
         a.info.rollover == b.info.rollover && a.info.navButton == b.info.navButton &&
         a.info.swap == b.info.swap;
}

bool SameGroup(const std::vector<LayerDescription>& a, const std::vector<LayerDescription>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (!SameLayer(a[i], b[i])) return false;
  }
  return true;
}

struct PageEntry {
  std::string path;    // the joined path, as fopen and the host take it
  std::string folder;
  bool read = false;
};

// One page's records, kept until the score is written.
struct PageRecords {
  std::unique_ptr<LayerTable> table;
  LayoutState layout{};
  std::vector<HostPoint> topLefts;  // per record: where the page puts the image
  std::vector<bool> owned;          // per record: the member was made for this record
  std::vector<int32_t> goToPage;
  bool annotated = false;
};

class LinkedImport {
 public:
  LinkedImport(ImportRun& run, LinkedPageSource& source, LinkedOutcome* outcome)
      : run_(run), source_(source), outcome_(outcome),
        options_(run.instance->options), values_(run.instance->valueUtils) {}

  ResultCode Run(const char* firstPage, const char* firstFolder);

 private:
  bool ScanLayer(LayerDescription* layer);
  ResultCode ImportPage(size_t index);
  ResultCode ImportGroup(const PageEntry& page, PageRecords& records,
                         std::vector<LayerDescription>& group);
  void AddRecord(PageRecords& records, const LayerDescription& layer, const ImportedLayer& made,
                 bool owned);
  void FollowLink(const PageEntry& page, const LayerDescription& layer, PageRecords& records,
                  bool recorded);
  void FinishPages();

  ImportRun& run_;
  LinkedPageSource& source_;
  LinkedOutcome* outcome_;
  const ImportOptions& options_;
  ValueUtilities* values_;
  char separator_ = '\\';
  std::string root_;
  std::vector<PageEntry> pages_;
  std::vector<PageRecords> records_;
  std::vector<MadeGroup> made_;
  // made_ by its first layer's image, so a page of many layers is not compared with every group
  // made before it.
  std::map<std::string, std::vector<size_t>> madeByImage_;
  // The bounds of every page's images together, gathered through a scratch record.
  LayoutState site_{};
  std::unique_ptr<LayerTable> scratch_;
};

bool LinkedImport::ScanLayer(LayerDescription* layer) {
  HtmlDocument& document = source_.Document();
  if (document.FindNextLayer() < 0) return false;
  char text[kPathSize];
  document.ReadImageSource(text, kPathSize);
  layer->source = text;
  layer->topLeft = HostPoint{};
  document.ReadPosition(&layer->topLeft);
  layer->visible = document.IsLayerVisible();
  layer->info = RolloverInfo{};
  if (options_.rolloverBehaviours != 0 && layer->visible) {
    layer->info.found = document.ReadRolloverInfo(&layer->info.rollover, &layer->info.navButton,
                                                  &layer->info.swap);
  }
  layer->href.clear();
  if (document.ReadLinkTarget(text, kPathSize) == HtmlDocument::LinkRead::kFound) {
    layer->href = text;
  }
  return true;
}

void LinkedImport::AddRecord(PageRecords& records, const LayerDescription& layer,
                             const ImportedLayer& made, bool owned) {
  LayerTable& table = *records.table;
  const int32_t k = table.count;
  RecordLayer(records.layout, table, k, layer.topLeft, made.width, made.height, made.memberNumber,
              nullptr, nullptr, options_);
  scratch_->count = 0;
  RecordLayer(site_, *scratch_, 0, layer.topLeft, made.width, made.height, made.memberNumber,
              nullptr, nullptr, options_);
  ApplyRoles(records.layout, table, k, layer.visible, options_, layer.info);
  records.topLefts.push_back(layer.topLeft);
  records.owned.push_back(owned);
  records.goToPage.push_back(-1);
  table.count = k + 1;
}

void LinkedImport::FollowLink(const PageEntry& page, const LayerDescription& layer,
                              PageRecords& records, bool recorded) {
  if (layer.href.empty()) return;
  std::string joined;
  if (ResolveLink(root_, page.folder, layer.href, separator_, &joined) != LinkVerdict::kFollow) {
    return;
  }
  int32_t target = -1;
  for (size_t i = 0; i < pages_.size(); ++i) {
    if (pages_[i].path == joined) target = static_cast<int32_t>(i);
  }
  if (target < 0 && static_cast<int32_t>(pages_.size()) < kMostPages) {
    target = static_cast<int32_t>(pages_.size());
    pages_.push_back(PageEntry{joined, FolderOf(joined), false});
  }
  if (recorded) records.goToPage.back() = target;
}

ResultCode LinkedImport::ImportGroup(const PageEntry& page, PageRecords& records,
                                     std::vector<LayerDescription>& group) {
  LayerTable& table = *records.table;
  const auto candidates = madeByImage_.find(group[0].imageKey);
  for (size_t index : candidates != madeByImage_.end() ? candidates->second
                                                       : std::vector<size_t>{}) {
    const MadeGroup& earlier = made_[index];
    if (!SameGroup(earlier.layers, group)) continue;
    for (size_t i = 0; i < group.size() && table.count < kLayerTableCapacity; ++i) {
      const bool have = earlier.made[i].have;
      if (have) AddRecord(records, group[i], earlier.made[i], false);
      FollowLink(page, group[i], records, have);
    }
    return kOk;
  }
  MadeGroup made;
  bool any = false;
  for (size_t i = 0; i < group.size() && table.count < kLayerTableCapacity; ++i) {
    ImportedLayer layer;
    ReceivedImage image;
    const ResultCode code = source_.ImportImage(page.folder.c_str(), group[i].source.c_str(),
                                                &layer.memberNumber, &image, &layer.have);
    if (code != kOk) return code;
    layer.width = image.width;
    layer.height = image.height;
    if (layer.have) {
      any = true;
      ++outcome_->importedImages;
      AddRecord(records, group[i], layer, true);
    }
    FollowLink(page, group[i], records, layer.have);
    made.made.push_back(layer);
  }
  // A group cut by the layer limit is not whole, so no later page shares it; one that made no
  // member has nothing to share, and is not kept, so the groups kept stay within the pages'
  // records.
  if (any && made.made.size() == group.size()) {
    madeByImage_[group[0].imageKey].push_back(made_.size());
    made.layers = std::move(group);
    made_.push_back(std::move(made));
  }
  return kOk;
}

ResultCode LinkedImport::ImportPage(size_t index) {
  PageRecords& records = records_[index];
  records.table.reset(new (std::nothrow) LayerTable{});
  if (!records.table) return ErrOutOfMemory;
  records.table->count = 0;
  ResetLayout(records.layout);
  // Copied: following a link may add to the page list.
  const PageEntry page = pages_[index];

  LayerDescription next;
  bool haveNext = ScanLayer(&next);
  std::vector<LayerDescription> group;
  while (haveNext && records.table->count < kLayerTableCapacity) {
    group.clear();
    group.push_back(std::move(next));
    haveNext = false;
    const RolloverInfo& info = group[0].info;
    if (group[0].visible && info.found && (info.navButton || info.rollover)) {
      // A button's behaviour reads all its state layers by number, a rollover the one after it.
      const size_t most = info.navButton ? static_cast<size_t>(kLayerTableCapacity) : 2;
      LayerDescription layer;
      while (group.size() < most && ScanLayer(&layer)) {
        if (layer.visible) {
          next = std::move(layer);
          haveNext = true;
          break;
        }
        group.push_back(std::move(layer));
      }
      if (!haveNext && group.size() >= most) haveNext = ScanLayer(&next);
    } else {
      haveNext = ScanLayer(&next);
    }
    for (LayerDescription& layer : group) {
      bool climbed = false;
      layer.imageKey = NormalisedPath(page.folder + separator_ + layer.source, '/', &climbed);
    }
    const ResultCode code = ImportGroup(page, records, group);
    if (code != kOk) return code;
  }
  records.annotated = records.layout.anyAnnotation;
  return kOk;
}

void LinkedImport::FinishPages() {
  const HostSymbol regPoint = Symbol(values_, "regPoint");
  for (size_t k = 0; k < records_.size(); ++k) {
    PageRecords& records = records_[k];
    if (!records.table) continue;
    // The common point of the site, not of the page.
    records.layout.bounds = site_.bounds;
    FinishLayout(records.layout, *records.table, options_, nullptr, nullptr);
    const LayerTable& table = *records.table;
    for (int32_t i = 0; i < table.count; ++i) {
      if (!records.owned[i]) continue;
      const LayerRecord& record = table.records[i];
      HostRef<CastMember> member;
      run_.castLib->ops->GetMember(run_.castLib, record.memberNumber, member.Out());
      if (!member) continue;
      const HostPoint reg = FinalRegPoint(site_, options_, records.topLefts[i],
                                          record.imageSize.h, record.imageSize.v);
      SetHostProp(values_, member.get(), regPoint, PointValue(values_, reg));
    }
    LayoutState& all = run_.layout;
    all.anyAnnotation = all.anyAnnotation || records.layout.anyAnnotation;
    all.anyRollover = all.anyRollover || records.layout.anyRollover;
    all.anySwap = all.anySwap || records.layout.anySwap;
    all.anyThreeState = all.anyThreeState || records.layout.anyThreeState;
    all.anyMultiState = all.anyMultiState || records.layout.anyMultiState;
  }
}

ResultCode LinkedImport::Run(const char* firstPage, const char* firstFolder) {
  scratch_.reset(new (std::nothrow) LayerTable{});
  if (!scratch_) return ErrOutOfMemory;
  ResetLayout(site_);
  ResetLayout(run_.layout);
  const std::string first(firstPage);
  // Joined paths take the separator the host wrote the chosen page's path with.
  separator_ = first.find('\\') != std::string::npos || first.find('/') == std::string::npos
                   ? '\\'
                   : '/';
  bool climbed = false;
  root_ = NormalisedPath(firstFolder, separator_, &climbed);
  pages_.push_back(PageEntry{NormalisedPath(first, separator_, &climbed), firstFolder, true});

  for (size_t index = 0; index < pages_.size(); ++index) {
    records_.emplace_back();
    if (index > 0) {
      bool readable = false;
      const ResultCode code = source_.OpenLinkedPage(pages_[index].path.c_str(), &readable);
      if (code != kOk) return code;
      pages_[index].read = readable;
      if (!readable) {
        outcome_->pageUnreadable = true;
        continue;
      }
    }
    const ResultCode code = ImportPage(index);
    if (code != kOk) return code;
    source_.ClosePageFile();
  }

  FinishPages();
  // The score has a span for every page read; a link to a page that was not is no navigation.
  std::vector<int32_t> spanOf(pages_.size(), -1);
  std::vector<LinkedScorePage> score;
  for (size_t k = 0; k < pages_.size(); ++k) {
    if (!records_[k].table) continue;
    spanOf[k] = static_cast<int32_t>(score.size());
    LinkedScorePage page;
    page.table = records_[k].table.get();
    page.fileName = LeafOf(pages_[k].path);
    score.push_back(std::move(page));
  }
  for (size_t k = 0; k < pages_.size(); ++k) {
    if (spanOf[k] < 0) continue;
    LinkedScorePage& page = score[spanOf[k]];
    for (int32_t target : records_[k].goToPage) {
      page.goToPage.push_back(target >= 0 ? spanOf[target] : -1);
    }
  }
  WriteLinkedScore(run_, score, records_[0].annotated);
  return kOk;
}

}  // namespace

ResultCode ImportLinkedPages(ImportRun& run, LinkedPageSource& source, const char* firstPage,
                             const char* firstFolder, LinkedOutcome* outcome) {
  if (firstPage == nullptr || firstFolder == nullptr || outcome == nullptr) return ErrImportFailed;
  *outcome = LinkedOutcome{};
  try {
    LinkedImport linked(run, source, outcome);
    return linked.Run(firstPage, firstFolder);
  } catch (const std::bad_alloc&) {
    return ErrOutOfMemory;
  }
}
