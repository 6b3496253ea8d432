// Layout and button detection for one import run. The run (import/run_import.cpp) reads each
// imported image's position, visibility and annotation from the page (ReadPosition,
// IsLayerVisible, ReadRolloverInfo) and hands them to RecordLayer and RecordRoles, in page order,
// then calls FinishLayout once after the layer loop; score writing then reads the table and the
// flags. Nothing here reads the page itself, so the steps can be driven without a document.
#pragma once

#include <cstdint>
#include <utility>

#include "support/import_limits.h"
#include "support/import_options.h"
#include "host/movie.h"
#include "host/value_utilities.h"

// The run stops reading the page once this many images are imported.
constexpr int32_t kLayerTableCapacity = import_limits::kMostImageLayers;

// One imported image, in page order; skipped layers take no record.
struct LayerRecord {
  int32_t memberNumber;
  HostPoint spriteLoc;  // page position (top, left); after registration, where the sprite goes
  HostPoint imageSize;  // (height, width)
  bool visible;
  bool rollover;
  bool navButton;  // after FinishLayout: a multi-state button
  bool threeState;
  int32_t swap;           // 0 or 1: the rollover shows the next sprite
  int32_t spriteChannel;  // 0 = none; filled by score writing
};

struct LayerTable {
  LayerRecord records[kLayerTableCapacity];
  int32_t count;
};

// Smallest top and left, and largest bottom and right, over all imported images. The minima start
// at 10,000 and the maxima at 0, and an image moves a bound only past its start: a page whose
// images all begin below (or right of) 10,000 keeps that minimum at 10,000, so its common centre
// is halfway between 10,000 and its far edge; one whose images all end above (or left of) 0 keeps
// that maximum at 0.
struct PageBounds {
  int32_t minTop;
  int32_t minLeft;
  int32_t maxBottom;
  int32_t maxRight;
};

struct LayoutState {
  PageBounds bounds;
  bool pendingNav;       // the last visible annotated layer was a navbutton, awaiting its states
  int32_t invisibleRun;  // invisible layers since the last visible one
  bool anyAnnotation;
  bool anyRollover;
  bool anySwap;
  bool anyThreeState;  // set by FinishLayout
  bool anyMultiState;  // set by FinishLayout
};

// What a layer's annotation comment says; `found` is true when any of the three keys is set.
struct RolloverInfo {
  bool found;
  bool rollover;
  bool navButton;
  int32_t swap;
};

// Sets the state to its start values; called before the layer loop.
void ResetLayout(LayoutState& state);

// Fills record k's member number, location and size from the layer's page position (v = top,
// h = left) and the decoded size, widens the page bounds, and writes the member's "regPoint" for
// the chosen registration mode. Host results are not examined.
void RecordLayer(LayoutState& state, LayerTable& table, int32_t k, HostPoint topLeft,
                 int32_t imageWidth, int32_t imageHeight, int32_t memberNumber, CastMember* member,
                 ValueUtilities* values, const ImportOptions& options);

// The role step with the annotation already read: `info` counts only when rollover behaviours are
// wanted and the layer is visible. Prefer RecordRoles, which reads the annotation only then.
void ApplyRoles(LayoutState& state, LayerTable& table, int32_t k, bool visible,
                const ImportOptions& options, const RolloverInfo& info);

// Fills record k's visibility and role and advances the button scan. `readRolloverInfo` is any
// callable answering a RolloverInfo for the current layer; it is called only when the option
// "Import Rollover Behaviors as Norvo" is set and the layer is visible.
template <class ReadRolloverInfo>
void RecordRoles(LayoutState& state, LayerTable& table, int32_t k, bool visible,
                 const ImportOptions& options, ReadRolloverInfo&& readRolloverInfo) {
  RolloverInfo info{};
  if (options.rolloverBehaviours != 0 && visible) {
    info = std::forward<ReadRolloverInfo>(readRolloverInfo)();
  }
  ApplyRoles(state, table, k, visible, options, info);
}

// The point every sprite is moved onto in the common-point modes, from the page's bounds recorded
// so far: the centre of the bounds in centre mode, the page origin (0, 0) in top-left mode (and
// when no mode byte is set); (0, 0) in default mode, which has none.
HostPoint CommonPoint(const LayoutState& state, const ImportOptions& options);

// The registration point FinishLayout leaves on the member of the image at `topLeft` (v = top,
// h = left) of the given size, once every image of the page was recorded into `state` with
// RecordLayer: so a member that already exists is given its final point in one write.
HostPoint FinalRegPoint(const LayoutState& state, const ImportOptions& options, HostPoint topLeft,
                        int32_t imageWidth, int32_t imageHeight);

// Completes button detection at the end of the table, moves every image onto the common
// registration point (top-left and centre modes), and settles the roles so that a record is never
// both a three-state and a multi-state button. A record whose member the cast does not give keeps
// its registration point.
void FinishLayout(LayoutState& state, LayerTable& table, const ImportOptions& options,
                  CastLibrary* castLib, ValueUtilities* values);
