// One import as the author makes it: the host loads the module, starts an importer instance,
// hands it the preference store and the asset callback, and calls RunImport with the dialog
// answered by the simulated user; then it stops the instance. Tools and tests share this, so a
// test drives exactly what the command line drives.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/abi.h"
#include "hostsim/core/ledger.h"
#include "hostsim/desktop/desktop.h"
#include "hostsim/imaging/image_log.h"
#include "hostsim/movie/movie_document.h"
#include "hostsim/session/standard_host.h"

namespace hostsim {

struct ImportRequest {
  std::string modulePath;  // the library or its plug-in folder
  std::string page;        // the file the author picks; ignored when cancelling
  bool cancel = false;
  // Dialog controls the author changes; unset ones stay as the dialog shows them.
  std::optional<int> registrationItem;  // 0 "Default", 1 "Common Center Point", 2 top-left
  std::optional<int> colorItem;         // 0 "32-Bit with Alpha", 1 "24-Bit", 2 "16-Bit"
  std::optional<bool> toScore;
  std::optional<bool> rolloverBehaviours;
  std::optional<bool> updateMembers;  // "Update Members of an Earlier Import"
  std::optional<bool> linkedPages;    // "Import Linked Pages"
  bool dialogPicture = false;  // a picture of the dialog in the outcome's desktop report
  // Fault injection inside RunImport only: the N-th gated host call (counted from the start of
  // RunImport), or the first call of a named operation, answers `faultCode`.
  int64_t failCall = 0;
  std::string failOperation;
  ResultCode faultCode = Code(0x8004100Cu);
  // The names of the calls, kept only when asked: a long import makes millions of them.
  bool recordTrace = false;   // fill ImportOutcome::trace
  bool recordEvents = false;  // fill ImportOutcome::events (the trace with the releases among it)
};

struct ImportOutcome {
  // None when the module could not be brought in or started; `error` then says why.
  std::optional<ResultCode> result;
  std::string error;
  std::vector<std::string> messages;  // the texts of the message boxes the import showed
  desktop::Report desktop;            // the dialog and the boxes as the author saw them
  int64_t hostCalls = 0;              // gated host calls RunImport made
  std::vector<std::string> injected;  // operations answered with the injected code
  std::vector<std::string> trace;     // with recordTrace: every gated call RunImport made, in order
  std::vector<ImageRecord> images;    // what the host answered about each image file
  std::vector<std::string> events;    // with recordEvents: the calls with the releases among them
  // After the instance stopped: what the module still holds of the host.
  LedgerSnapshot ledger;
  std::vector<std::string> holders;
  std::vector<std::string> problems;  // what the loader objected to
};

ImportOutcome RunImportSession(StandardHost& standard, const ImportRequest& request);

}  // namespace hostsim
