// --dialog-report: what the author saw during the import, as a JSON document, so that a check can
// compare the stand-in's dialog and message box with the system's own under Wine:
//   { "dialogShown": true, "title": "Open Lumora HTML",
//     "controls": [ {"id": 1007, "class": "ComboBox", "text": "", "items": [...], "selection": 0,
//                    "check": 0}, ... ],
//     "messageBoxes": [ {"text": "...", "caption": "Error", "buttons": ["OK"], "icon": "warning",
//                        "owner": false} ],
//     "problems": [], "refusedPaths": [], "dialogSaid": [] }
// "dialogSaid" holds what the open-file dialog said in its own warning boxes.
#pragma once

#include <nlohmann/json.hpp>

#include "hostsim/desktop/desktop.h"

nlohmann::json DialogReportJson(const hostsim::desktop::Report& report);
