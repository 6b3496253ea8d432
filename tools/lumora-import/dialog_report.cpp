/*
 * Turns what the desktop recorded during an import into one JSON value. Each list is built up
 * entry by entry, then gathered with the plain fields into the final object; writing it out is
 * left to the caller.
 */
#include "dialog_report.h"

using nlohmann::json;

namespace {

json RectJson(const WinapiRect& rect) {
  // Edges by position, not a width and height: [109, 259, 249, 280] is 140 wide and 21 high.
  return json::array({rect.left, rect.top, rect.right, rect.bottom});
}

}  // namespace

json DialogReportJson(const hostsim::desktop::Report& report) {
  // Started as an array so that a report without controls gives [] and not null.
  json controls = json::array();
  for (const hostsim::desktop::DialogControl& control : report.controls) {
    controls.push_back({{"id", control.id},
                        {"class", control.className},
                        {"text", control.text},
                        {"items", control.items},
                        {"selection", control.selection},
                        {"check", control.check},
                        {"rect", RectJson(control.rect)},
                        {"visible", control.visible}});
  }
  json systemControls = json::array();
  for (const hostsim::desktop::DialogControl& control : report.systemControls) {
    // Text, items, selection and check state are left out here, so a difference in them does not
    // show in the document.
    systemControls.push_back({{"id", control.id},
                              {"class", control.className},
                              {"rect", RectJson(control.rect)},
                              {"visible", control.visible}});
  }
  json boxes = json::array();
  for (const hostsim::desktop::MessageBoxSeen& box : report.messageBoxes) {
    boxes.push_back({{"text", box.text},
                     {"caption", box.caption},
                     {"buttons", box.buttons},
                     {"icon", box.icon},
                     {"owner", box.hasOwner}});
  }
  // Every inner pair starts with a string, which makes nlohmann build an object; its default
  // object sorts keys, so the order here is not the order written.
  return {{"dialogShown", report.dialogShown},
          {"title", report.dialogTitle},
          {"controls", controls},
          {"systemControls", systemControls},
          {"templateRect", RectJson(report.templateRect)},
          {"clientRect", RectJson(report.clientRect)},
          {"messageBoxes", boxes},
          {"problems", report.problems},
          {"refusedPaths", report.refusedPaths},
          {"dialogSaid", report.dialogSaid}};
}
