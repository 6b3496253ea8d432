// The state of one import run, shared by the run's steps: the movie and cast it writes into, the
// member numbers it hands out, and the layer table with its layout state. It lives only for the
// call of RunImport.
#pragma once

#include "host/host.h"
#include "import/layout.h"

struct ImporterInstance;

struct ImportRun {
  ImporterInstance* instance = nullptr;
  Movie* movie = nullptr;
  int32_t castLibNumber = 1;
  CastLibrary* castLib = nullptr;
  int32_t nextMember = 0;  // where the next new member goes
  LayerTable layers{};
  LayoutState layout{};
};

// After a member was created at `used`, moves the run's next member number on to the first free
// number the cast library gives after it (the number after `used` when the library answers none).
void AdvanceNextMember(ImportRun& run, int32_t used);

// The last step of the run: behaviour members, sprites, frame script, playhead and script lists.
void WriteScore(ImportRun& run);
