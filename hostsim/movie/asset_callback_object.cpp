/*
 * Answers an interface lookup: kImportTargetId makes a new ImportTarget over the movie model on
 * each call, and other ids go to LookupOwn. The model is held by reference and must outlive this
 * object.
 */
#include "hostsim/movie/asset_callback_object.h"

#include "hostsim/core/operation_table.h"
#include "hostsim/movie/import_target_object.h"

namespace hostsim {
namespace {

constexpr AssetCallbackOps kAssetCallbackOps = OperationTable<AssetCallbackOps>();

}  // namespace

AssetCallbackObject::AssetCallbackObject(const MovieModel& model)
    : HostObjectBase(&kAssetCallbackOps, "AssetCallback"), model_(model) {}

ResultCode AssetCallbackObject::Lookup(const Guid& iid, void** out) {
  if (GuidEqual(iid, kImportTargetId)) {
    *out = MakeObject<ImportTargetObject>(model_)->Handout<ImportTarget>();
    return kOk;
  }
  return LookupOwn(kAssetCallbackId, iid, out);
}

}  // namespace hostsim
