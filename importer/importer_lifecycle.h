// Start-up and shutdown of an importer instance, and the module-wide values that outlive
// instances: the default options and the host's ids of the three image formats.
#pragma once

#include "host/abi.h"
#include "support/import_options.h"

extern ImportOptions defaultOptions;
// "Import Linked Pages" for the next instance; off in a fresh load.
extern uint8_t defaultLinkedPages;
extern uint16_t pngFormatId;
extern uint16_t gifFormatId;
extern uint16_t jpegFormatId;

// The options a fresh load starts with: to score, common centre point, 32-bit with alpha,
// rollover behaviours.
constexpr ImportOptions kInitialOptions = {.toScore = 1,
                                           .regDefault = 0,
                                           .regCenter = 1,
                                           .regTopLeft = 0,
                                           .color32Alpha = 1,
                                           .color24 = 0,
                                           .color16 = 0,
                                           .rolloverBehaviours = 1};

ResultCode HOSTCALL ImporterStartUp(void* instance);
void HOSTCALL ImporterShutdown(void* instance);
