/*
 * Runs one import from start to finish and gathers what the host saw. RunImportSession calls
 * Import, which loads the module if needed, starts an importer instance, hands it its services and
 * calls RunImport. The fault, image and desktop logs are global to the process, so Import clears
 * or begins them just before the call and copies them into the outcome straight after. The ledger
 * is read once Import has returned and its instance is gone.
 */
#include "hostsim/session/import_session.h"

#include <filesystem>

#include "host/asset_interface.h"
#include "host/preferences_interface.h"
#include "hostsim/core/faults.h"
#include "hostsim/desktop/desktop.h"

namespace hostsim {
namespace {

desktop::DialogAnswers AnswersOf(const ImportRequest& request) {
  desktop::DialogAnswers answers;
  answers.cancel = request.cancel;
  // The path is made absolute against the current directory of this process. On a cancel it stays
  // unset.
  if (!request.cancel) answers.path = std::filesystem::absolute(request.page).string();
  answers.registrationItem = request.registrationItem;
  answers.colorItem = request.colorItem;
  answers.toScore = request.toScore;
  answers.rolloverBehaviours = request.rolloverBehaviours;
  answers.updateMembers = request.updateMembers;
  answers.linkedPages = request.linkedPages;
  answers.picture = request.dialogPicture;
  return answers;
}

// Everything up to RunImport; answers the import's result, or none with `error` set.
std::optional<ResultCode> Import(StandardHost& standard, const ImportRequest& request,
                                 ImportOutcome& outcome) {
  ModuleLoader& loader = standard.loader();
  // A module left loaded by an earlier import is used again, and request.modulePath is then not
  // read.
  if (!loader.loaded()) {
    if (ResultCode code = loader.Load(request.modulePath)) {
      outcome.error = "cannot load the importer from " + request.modulePath + ": " +
                      loader.error() + " (" + ResultText(code) + ")";
      return std::nullopt;
    }
    desktop::WatchModule(loader.path());
  }
  std::unique_ptr<ModuleInstance> instance = loader.CreateInstance(kImporterClassId);
  if (!instance) {
    outcome.error = "the module has no importer class";
    return std::nullopt;
  }
  if (instance->startUpCode() != kOk) {
    outcome.error = "the importer's start-up answered " + ResultText(instance->startUpCode());
    return std::nullopt;
  }
  // Preferences are optional: an importer without this interface still runs.
  if (PreferenceStoreObject* store = standard.preferences()) {
    PreferencesInterface* preferences = nullptr;
    if (instance->GetInterface(kPreferencesInterfaceId, &preferences) == kOk && preferences) {
      preferences->ops->SetPreferenceStore(preferences, store->Borrow<PreferenceStore>());
      preferences->ops->Release(preferences);
    }
  }
  AssetInterface* asset = nullptr;
  // A zero code with a null pointer counts as failure too.
  if (ResultCode code = instance->GetInterface(kAssetInterfaceId, &asset); code || !asset) {
    outcome.error = "the importer gives no asset interface (" + ResultText(code) + ")";
    return std::nullopt;
  }
  std::shared_ptr<AssetCallbackObject> callback = standard.MakeAssetCallback();
  asset->ops->SetAssetCallback(asset, callback->Borrow<HostObject>());

  desktop::BeginImport(AnswersOf(request));
  // Start-up and the service hand-over are already done, so counting begins at RunImport: failCall
  // 3 means the third gated call made inside it.
  Faults::Clear();
  ImageLog::Clear();
  if (request.failCall > 0) Faults::FailCall(request.failCall, request.faultCode);
  if (!request.failOperation.empty()) Faults::FailOperation(request.failOperation, request.faultCode);
  const ResultCode result = asset->ops->RunImport(asset, 0);
  outcome.desktop = desktop::EndImport();
  for (const desktop::MessageBoxSeen& box : outcome.desktop.messageBoxes) {
    outcome.messages.push_back(box.text);
  }
  outcome.hostCalls = Faults::CallCount();
  outcome.injected = Faults::Injected();
  if (request.recordEvents) outcome.events = Faults::Events();
  if (request.recordTrace) outcome.trace = Faults::Trace();
  outcome.images = ImageLog::Records();
  Faults::Clear();
  ImageLog::Clear();

  // The interface goes back before Stop, which reports references still held on the instance.
  asset->ops->Release(asset);
  instance->Stop();
  return result;
}

}  // namespace

ImportOutcome RunImportSession(StandardHost& standard, const ImportRequest& request) {
  ImportOutcome outcome;
  outcome.result = Import(standard, request, outcome);
  outcome.ledger = Ledger::Snapshot();
  outcome.holders = Ledger::Holders();
  // The list belongs to the loader and grows over its life, so it can include problems from
  // earlier imports on the same host.
  outcome.problems = standard.loader().problems();
  return outcome;
}

}  // namespace hostsim
