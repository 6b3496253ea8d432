// --dialog-report: what the author saw during the import, as a JSON document, so that a check can
// compare the stand-in's dialog and message box with the system's own under Wine:
//   { "dialogShown": true, "title": "Open Lumora HTML",
//     "controls": [ {"id": 1007, "class": "ComboBox", "text": "", "items": [...], "selection": 0,
//                    "check": 0, "rect": [109, 259, 249, 280], "visible": true}, ... ],
//     "systemControls": [ {"id": 1, "class": "Button", "rect": [...], "visible": true}, ... ],
//     "templateRect": [0, 0, 525, 353], "clientRect": [0, 0, 525, 353],
//     "messageBoxes": [ {"text": "...", "caption": "Error", "buttons": ["OK"], "icon": "warning",
//                        "owner": false} ],
//     "problems": [], "refusedPaths": [], "dialogSaid": [] }
// Rectangles are [left, top, right, bottom] in client pixels of the top-level open-file window, as
// the dialog laid them out when it opened (a drop-down list's is its closed box);
// "systemControls" are the window's own controls, "templateRect" the importer's part of it.
// "dialogSaid" holds what the open-file dialog said in its own warning boxes.
#pragma once

#include <nlohmann/json.hpp>

#include "hostsim/desktop/desktop.h"

nlohmann::json DialogReportJson(const hostsim::desktop::Report& report);
