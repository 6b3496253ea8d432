// Linked into every host test: the stand-in's checking work is on for the whole program, so every
// import a test runs has its handles move on each last unlock, new and freed handle blocks
// filled, and unwritten global memory showing 0xCD. A module that keeps an address past its
// unlock, or reads bytes nobody wrote, fails here; an import from the tool does not pay for it.
#include "hostsim/memory/handle_allocator.h"
#include "winapi/control.h"

namespace {

const bool kCheckingOn = [] {
  hostsim::HandleAllocatorObject::SetCheckingByDefault(true);
  WinapiSetUninitialisedFill(true);
  return true;
}();

}  // namespace
