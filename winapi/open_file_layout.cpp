// The open-file dialog's layout in the stand-in, by the rule the system follows for an
// Explorer-style dialog with a child template. The template's controls are placed in dialog units
// of its font, each field scaled on its own and rounded as the system rounds. The placeholder
// (stc32) is made the size of the standard controls' area, which is put where it lies; a control
// below the placeholder moves down by the difference in height, one to its right moves right by
// the difference in width, and the child dialog grows by what the area needs beyond the
// placeholder (it does not shrink). A template without a placeholder has its controls put below
// the standard area, as the system's documentation says. The child fills the window's client area.
#include "winapi/linux/open_file_layout.h"

#include <algorithm>
#include <cstdint>

#include "winapi/linux/standard_controls.h"

namespace {

// units * pixels / per, rounded half away from zero as the system's MulDiv does.
int Scale(int units, int pixels, int per) {
  const int64_t scaled = int64_t{units} * pixels;
  const int64_t magnitude = ((scaled < 0 ? -scaled : scaled) + per / 2) / per;
  return static_cast<int>(scaled < 0 ? -magnitude : magnitude);
}

WinapiRect InPixels(int x, int y, int width, int height) {
  const int left = Scale(x, kDialogBaseX, 4);
  const int top = Scale(y, kDialogBaseY, 8);
  return {left, top, left + Scale(width, kDialogBaseX, 4), top + Scale(height, kDialogBaseY, 8)};
}

bool IsDropDownList(const WinapiDialogControl& control) {
  return control.className == "ComboBox" && (control.style & 0x3) == CBS_DROPDOWNLIST;
}

void Move(WinapiRect* rect, int dx, int dy) {
  rect->left += dx;
  rect->right += dx;
  rect->top += dy;
  rect->bottom += dy;
}

}  // namespace

void LayOutOpenFileDialog(WinapiOpenFileRecord* dialog) {
  WinapiDialogControl* placeholder = nullptr;
  for (WinapiDialogControl& control : dialog->controls) {
    control.rect = InPixels(control.x, control.y, control.width, control.height);
    if (IsDropDownList(control)) {
      control.rect.bottom = control.rect.top + kDropDownListHeight;
    }
    control.visible = (control.style & WS_VISIBLE) != 0;
    if (control.id == stc32 && placeholder == nullptr) {
      placeholder = &control;
    }
  }
  const WinapiRect template_ = InPixels(0, 0, dialog->dialogWidth, dialog->dialogHeight);
  // Without a placeholder the area takes the top-left corner and all the template goes below it.
  const WinapiRect place = placeholder != nullptr ? placeholder->rect : WinapiRect{};
  const int dx = placeholder != nullptr ? kStandardAreaWidth - (place.right - place.left) : 0;
  const int dy = kStandardAreaHeight - (place.bottom - place.top);
  for (WinapiDialogControl& control : dialog->controls) {
    if (&control == placeholder) {
      continue;
    }
    const bool below = placeholder == nullptr || control.rect.top >= place.bottom;
    const bool right = placeholder != nullptr && control.rect.left >= place.right;
    Move(&control.rect, right ? dx : 0, below ? dy : 0);
  }
  if (placeholder != nullptr) {
    placeholder->rect.right = place.left + kStandardAreaWidth;
    placeholder->rect.bottom = place.top + kStandardAreaHeight;
  }
  dialog->systemControls.clear();
  for (const WinapiStandardControl& standard : kStandardControls) {
    WinapiDialogControl control;
    control.id = standard.id;
    control.className = standard.className;
    control.rect = standard.rect;
    Move(&control.rect, place.left, place.top);
    control.visible = standard.visible;
    dialog->systemControls.push_back(control);
  }
  const int width = placeholder != nullptr ? template_.right + std::max(dx, 0)
                                           : std::max(template_.right, kStandardAreaWidth);
  dialog->templateRect = {0, 0, width, template_.bottom + std::max(dy, 0)};
  dialog->clientRect = dialog->templateRect;
}
