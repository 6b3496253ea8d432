// What the author must be able to see in the open-file dialog with the import options, checked on
// a dialog's laid-out controls however they were read: from the Linux stand-in's record, or from
// the dialog report of the Windows tool under Wine.
#pragma once

#include <string>
#include <vector>

#include "winapi/dialog_control.h"

namespace lmtest {

struct PlacedControl {
  int id = 0;
  std::string text;  // names an unnamed label in a finding
  WinapiRect rect;
  bool visible = false;
};

struct DialogLayout {
  std::vector<PlacedControl> options;  // the template's controls, the placeholder among them
  std::vector<PlacedControl> system;   // the system's own controls
  WinapiRect templateRect;
  WinapiRect clientRect;
};

inline std::string Describe(const PlacedControl& control) {
  const WinapiRect& r = control.rect;
  return (control.id == -1 ? "\"" + control.text + "\"" : std::to_string(control.id)) + " [" +
         std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) +
         "," + std::to_string(r.bottom) + "]";
}

inline bool Overlap(const WinapiRect& a, const WinapiRect& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

inline bool Inside(const WinapiRect& inner, const WinapiRect& outer) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

// What keeps an option from the author, one sentence each; none for a good layout:
// - two visible controls that overlap, of either list (the placeholder holds the system's
//   controls by design, so it is left out);
// - an option control that is hidden or lies outside the importer's part of the dialog, or that
//   part outside the window;
// - the five option rows (Color, Registration, Import to Score, Rollover Behaviors, Update
//   Members) out of their order from top to bottom.
inline std::vector<std::string> LayoutFaults(const DialogLayout& layout) {
  constexpr int kPlaceholder = 1119;
  std::vector<std::string> faults;
  std::vector<const PlacedControl*> shown;
  for (const std::vector<PlacedControl>* list : {&layout.options, &layout.system}) {
    for (const PlacedControl& control : *list) {
      if (control.visible && control.id != kPlaceholder) shown.push_back(&control);
    }
  }
  for (size_t i = 0; i < shown.size(); ++i) {
    for (size_t j = i + 1; j < shown.size(); ++j) {
      if (Overlap(shown[i]->rect, shown[j]->rect)) {
        faults.push_back(Describe(*shown[i]) + " overlaps " + Describe(*shown[j]));
      }
    }
  }
  if (!Inside(layout.templateRect, layout.clientRect)) {
    faults.push_back("the importer's part lies outside the window");
  }
  for (const PlacedControl& control : layout.options) {
    if (control.id == kPlaceholder) continue;
    if (!control.visible) faults.push_back(Describe(control) + " is hidden");
    if (!Inside(control.rect, layout.templateRect)) {
      faults.push_back(Describe(control) + " lies outside the dialog");
    }
  }
  const int kRows[] = {1007, 1006, 1005, 1008, 1009};
  const PlacedControl* above = nullptr;
  for (int id : kRows) {
    const PlacedControl* row = nullptr;
    for (const PlacedControl& control : layout.options) {
      if (control.id == id) row = &control;
    }
    if (row == nullptr) {
      faults.push_back("no option row " + std::to_string(id));
      continue;
    }
    if (above != nullptr && row->rect.top <= above->rect.top) {
      faults.push_back(Describe(*row) + " is not below " + Describe(*above));
    }
    above = row;
  }
  return faults;
}

}  // namespace lmtest
