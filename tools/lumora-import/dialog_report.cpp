#include "dialog_report.h"

using nlohmann::json;

json DialogReportJson(const hostsim::desktop::Report& report) {
  json controls = json::array();
  for (const hostsim::desktop::DialogControl& control : report.controls) {
    controls.push_back({{"id", control.id},
                        {"class", control.className},
                        {"text", control.text},
                        {"items", control.items},
                        {"selection", control.selection},
                        {"check", control.check}});
  }
  json boxes = json::array();
  for (const hostsim::desktop::MessageBoxSeen& box : report.messageBoxes) {
    boxes.push_back({{"text", box.text},
                     {"caption", box.caption},
                     {"buttons", box.buttons},
                     {"icon", box.icon},
                     {"owner", box.hasOwner}});
  }
  return {{"dialogShown", report.dialogShown},
          {"title", report.dialogTitle},
          {"controls", controls},
          {"messageBoxes", boxes},
          {"problems", report.problems},
          {"refusedPaths", report.refusedPaths},
          {"dialogSaid", report.dialogSaid}};
}
