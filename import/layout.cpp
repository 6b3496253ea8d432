// Registration points and button detection. An exported button is a visible annotated layer
// followed by invisible layers holding its other states; a rollover is a visible layer followed by
// the invisible "over" layer. Only the order of visible and invisible records tells them apart,
// so the scan below counts the invisible records after each visible one.
#include "import/layout.h"

#include <cstdint>

#include "support/host_ref.h"
#include "support/host_values.h"
#include "import/clamp.h"

namespace {

constexpr int32_t kBoundsStart = 10000;

int32_t Sum(int32_t a, int32_t b) { return ClampedToInt32(int64_t{a} + int64_t{b}); }
int32_t Half(int32_t a, int32_t b) { return static_cast<int32_t>((int64_t{a} + int64_t{b}) / 2); }

bool InTable(int32_t k) { return k >= 0 && k < kLayerTableCapacity; }

HostPoint Shifted(HostPoint point, HostPoint by) {
  return HostPoint{Sum(point.v, by.v), Sum(point.h, by.h)};
}

// The point RecordLayer writes on the member of the image at `topLeft`: the image's centre in
// default mode, else the page origin seen from the image's corner, which FinishLayout shifts to
// the common point.
HostPoint FirstRegPoint(const ImportOptions& options, HostPoint topLeft, int32_t imageWidth,
                        int32_t imageHeight) {
  if (options.regDefault != 0) return HostPoint{imageHeight / 2, imageWidth / 2};
  return HostPoint{ClampedToInt32(-int64_t{topLeft.v}), ClampedToInt32(-int64_t{topLeft.h})};
}

// A navbutton followed by exactly two state layers is a three-state button: its images are
// standard, over and down, and ON reuses the down image.
void MarkThreeState(LayerTable& table, int32_t k) {
  if (!InTable(k)) return;
  table.records[k].threeState = true;
  table.records[k].navButton = false;
}

}  // namespace

void ResetLayout(LayoutState& state) {
  state.bounds = PageBounds{kBoundsStart, kBoundsStart, 0, 0};
  state.pendingNav = false;
  state.invisibleRun = 0;
  state.anyAnnotation = false;
  state.anyRollover = false;
  state.anySwap = false;
  state.anyThreeState = false;
  state.anyMultiState = false;
}

void RecordLayer(LayoutState& state, LayerTable& table, int32_t k, HostPoint topLeft,
                 int32_t imageWidth, int32_t imageHeight, int32_t memberNumber, CastMember* member,
                 ValueUtilities* values, const ImportOptions& options) {
  if (!InTable(k)) return;
  const int32_t top = topLeft.v;
  const int32_t left = topLeft.h;

  PageBounds& bounds = state.bounds;
  if (left < bounds.minLeft) bounds.minLeft = left;
  if (top < bounds.minTop) bounds.minTop = top;
  const int32_t right = Sum(left, imageWidth);
  const int32_t bottom = Sum(top, imageHeight);
  if (right > bounds.maxRight) bounds.maxRight = right;
  if (bottom > bounds.maxBottom) bounds.maxBottom = bottom;

  LayerRecord& record = table.records[k];
  record.memberNumber = memberNumber;
  record.imageSize = HostPoint{imageHeight, imageWidth};

  const HostPoint reg = FirstRegPoint(options, topLeft, imageWidth, imageHeight);
  // In default mode the sprite goes to the page position of the image's centre; in the others
  // FinishLayout puts every sprite on the common point.
  record.spriteLoc = options.regDefault != 0 ? Shifted(topLeft, reg) : HostPoint{0, 0};

  if (member == nullptr || values == nullptr) return;
  SetHostProp(values, member, Symbol(values, "regPoint"), PointValue(values, reg));
}

void ApplyRoles(LayoutState& state, LayerTable& table, int32_t k, bool visible,
                const ImportOptions& options, const RolloverInfo& info) {
  if (!InTable(k)) return;
  LayerRecord& record = table.records[k];
  record.visible = visible;

  if (visible) {
    // The visible layer closes the run of state layers of the button before it.
    if (state.pendingNav && state.invisibleRun == 2) MarkThreeState(table, k - 3);
    state.pendingNav = false;
    state.invisibleRun = 0;
  } else {
    state.invisibleRun += 1;
  }

  if (options.rolloverBehaviours != 0 && visible && info.found) {
    state.anyRollover = state.anyRollover || info.rollover;
    state.anySwap = state.anySwap || info.swap != 0;
    record.rollover = info.rollover;
    record.navButton = info.navButton;
    record.swap = info.swap;
    record.threeState = false;
    state.pendingNav = info.navButton;
    state.anyAnnotation = true;
  } else {
    record.swap = 0;
    record.rollover = false;
    record.navButton = false;
    record.threeState = false;
  }
}

HostPoint CommonPoint(const LayoutState& state, const ImportOptions& options) {
  if (options.regDefault != 0 || options.regCenter == 0) return HostPoint{0, 0};
  return HostPoint{Half(state.bounds.maxBottom, state.bounds.minTop),
                   Half(state.bounds.maxRight, state.bounds.minLeft)};
}

HostPoint FinalRegPoint(const LayoutState& state, const ImportOptions& options, HostPoint topLeft,
                        int32_t imageWidth, int32_t imageHeight) {
  const HostPoint first = FirstRegPoint(options, topLeft, imageWidth, imageHeight);
  if (options.regDefault != 0) return first;
  return Shifted(first, CommonPoint(state, options));
}

void FinishLayout(LayoutState& state, LayerTable& table, const ImportOptions& options,
                  CastLibrary* castLib, ValueUtilities* values) {
  int32_t count = table.count;
  if (count < 0) count = 0;
  if (count > kLayerTableCapacity) count = kLayerTableCapacity;

  // A button whose two state layers end the page is still a three-state button.
  if (count > 2 && state.pendingNav && state.invisibleRun == 2) MarkThreeState(table, count - 3);

  if (options.regDefault == 0) {
    const HostPoint common = CommonPoint(state, options);
    for (int32_t i = 0; i < count; ++i) table.records[i].spriteLoc = common;
    if (castLib != nullptr && values != nullptr) {
      const HostSymbol regPoint = Symbol(values, "regPoint");
      for (int32_t i = 0; i < count; ++i) {
        const LayerRecord& record = table.records[i];
        HostRef<CastMember> member;
        castLib->ops->GetMember(castLib, record.memberNumber, member.Out());
        if (!member) continue;
        HostPoint reg{0, 0};
        ResultCode converted = kOk;
        {
          ScopedValue read(values);
          converted = member->ops->GetMemberProp(member.get(), regPoint, read.Out());
          if (converted == kOk) converted = values->ops->PointFromValue(values, read.get(), &reg);
        }
        // A point that cannot be read is left as the host has it rather than overwritten with a
        // guess.
        if (converted != kOk) continue;
        SetHostProp(values, member.get(), regPoint, PointValue(values, Shifted(reg, common)));
      }
    }
  }

  state.anyThreeState = false;
  state.anyMultiState = false;
  for (int32_t i = 0; i < count; ++i) {
    LayerRecord& record = table.records[i];
    if (record.threeState && record.visible) {
      state.anyThreeState = true;
      record.rollover = false;
    }
    if (record.navButton && record.visible) {
      record.threeState = false;
      state.anyMultiState = true;
    }
  }
}
