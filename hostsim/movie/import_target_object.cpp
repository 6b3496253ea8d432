/*
 * Tells the import where new members go, asking the model again on each call so that the answer
 * follows its changes.
 */
#include "hostsim/movie/import_target_object.h"

#include "hostsim/core/operation_table.h"

namespace hostsim {
namespace {

constexpr ImportTargetOps kImportTargetOps = [] {
  ImportTargetOps ops = OperationTable<ImportTargetOps>();
  Bind<&ImportTargetObject::GetInsertionPoint>(ops.GetInsertionPoint);
  return ops;
}();

}  // namespace

ImportTargetObject::ImportTargetObject(const MovieModel& model)
    : HostObjectBase(&kImportTargetOps, "ImportTarget"), model_(model) {}

ResultCode ImportTargetObject::GetInsertionPoint(InsertionPoint* out) {
  if (out == nullptr) return kHostErrBadArgument;
  *out = InsertionPoint{0, 0};
  HOSTSIM_GATE("ImportTarget.GetInsertionPoint");
  const int32_t member = model_.InsertionMember();
  // Member 0 means no free place: the caller gets the error and {0, 0}, while cast library 2 with
  // member 5 gives {2, 5}.
  if (member == 0) return kErrMovieNoFreeMember;
  *out = InsertionPoint{model_.TargetCastLib(), member};
  return kOk;
}

}  // namespace hostsim
