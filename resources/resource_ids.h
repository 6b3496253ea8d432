// Ids of the options dialog template and its controls, shared by the resource script and the
// dialog code. Plain #defines, so that the resource compiler reads them too.
#pragma once

#define IDD_IMPORT_OPTIONS 1000
#define IDC_IMPORT_TO_SCORE 1005
#define IDC_REGISTRATION_LIST 1006
#define IDC_COLOR_LIST 1007
#define IDC_ROLLOVER_BEHAVIOURS 1008
#define IDC_UPDATE_MEMBERS 1009
#define IDC_LINKED_PAGES 1010
