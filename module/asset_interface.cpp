// The importer's AssetInterface: its 29 positions, each bound by name, most of which the importer
// does not provide and answer fixed values, plus SetAssetCallback, GetDefaultRect and RunImport.
#include "support/host_ref.h"
#include "host/movie.h"
#include "host/result_codes.h"
#include "import/run_import.h"
#include "importer/importer_instance.h"
#include "module/object_ops.h"

namespace {

using Self = AssetInterface;

template <ResultCode answer>
ResultCode HOSTCALL NoArgs(Self*) {
  return answer;
}
template <ResultCode answer>
ResultCode HOSTCALL OneArg(Self*, UnreadArg) {
  return answer;
}
template <ResultCode answer>
ResultCode HOSTCALL TwoArgs(Self*, UnreadArg, UnreadArg) {
  return answer;
}
ResultCode HOSTCALL FourArgs(Self*, UnreadArg, UnreadArg, UnreadArg, UnreadArg) {
  return ErrNotProvided2015;
}
// Clears the caller's 32-bit value and answers the fixed code.
template <ResultCode answer>
ResultCode HOSTCALL ClearOut(Self*, int32_t* out) {
  if (out != nullptr) {
    *out = 0;
  }
  return answer;
}

ImporterInstance* Owner(Self* self) { return AsImporter(OwnerOf(self)); }

// Replaces the held AssetCallback by the one the given object answers for, if any. The lookup's
// own answer does not matter: an object without the interface leaves the field empty.
ResultCode HOSTCALL SetAssetCallback(Self* self, HostObject* callback) {
  ImporterInstance* instance = Owner(self);
  ReleaseField(instance->assetCallback);
  if (callback != nullptr) {
    Lookup(callback, &instance->assetCallback);
  }
  return kOk;
}

// A 32 by 32 square centred on the origin.
ResultCode HOSTCALL GetDefaultRect(Self*, int32_t* rect) {
  if (rect != nullptr) {
    rect[0] = -16;
    rect[1] = -16;
    rect[2] = 16;
    rect[3] = 16;
  }
  return kOk;
}

ResultCode HOSTCALL RunImportOp(Self* self, UnreadArg) {
  try {
    return RunImport(Owner(self), self);
  } catch (...) {
    // Everything the run holds is given back by its owners as the exception passes.
    return ErrImportFailed;
  }
}

constexpr ModuleTable<AssetInterfaceOps> kAssetOpsTable =
    ModuleTable<AssetInterfaceOps>()
        .BindObjectOps<Self>()
        .Bind(&AssetInterfaceOps::Slot3, TwoArgs<ErrNotProvided2005>)
        .Bind(&AssetInterfaceOps::Slot4, TwoArgs<ErrNotProvided2005>)
        .Bind(&AssetInterfaceOps::Slot5, FourArgs)
        .Bind(&AssetInterfaceOps::SetAssetCallback, SetAssetCallback)
        .Bind(&AssetInterfaceOps::Slot7, TwoArgs<kOk>)
        .Bind(&AssetInterfaceOps::GetDefaultRect, GetDefaultRect)
        .Bind(&AssetInterfaceOps::RunImport, RunImportOp)
        .Bind(&AssetInterfaceOps::Slot10, OneArg<kOk>)
        .Bind(&AssetInterfaceOps::Slot11, OneArg<kOk>)
        .Bind(&AssetInterfaceOps::Slot12, NoArgs<kOk>)
        .Bind(&AssetInterfaceOps::Slot13, ClearOut<kOk>)
        .Bind(&AssetInterfaceOps::Slot14, ClearOut<kOk>)
        .Bind(&AssetInterfaceOps::Slot15, OneArg<kOk>)
        .Bind(&AssetInterfaceOps::Slot16, OneArg<kOk>)
        .Bind(&AssetInterfaceOps::Slot17, NoArgs<kOk>)
        .Bind(&AssetInterfaceOps::Slot18, ClearOut<kOk>)
        .Bind(&AssetInterfaceOps::Slot19, ClearOut<kOk>)
        .Bind(&AssetInterfaceOps::Slot20, ClearOut<ErrNotProvided2000>)
        .Bind(&AssetInterfaceOps::Slot21, OneArg<kOk>)
        .Bind(&AssetInterfaceOps::Slot22, NoArgs<kOk>)
        .Bind(&AssetInterfaceOps::Slot23, TwoArgs<kOk>)
        .Bind(&AssetInterfaceOps::Slot24, NoArgs<kOk>)
        .Bind(&AssetInterfaceOps::Slot25, TwoArgs<ErrNotProvided2000>)
        .Bind(&AssetInterfaceOps::Slot26, TwoArgs<ErrNotProvided2000>)
        .Bind(&AssetInterfaceOps::Slot27, TwoArgs<ErrNotProvided2000>)
        .Bind(&AssetInterfaceOps::Slot28, TwoArgs<ErrNotProvided2000>);
static_assert(kAssetOpsTable.Complete());
constexpr AssetInterfaceOps kAssetOps = kAssetOpsTable.ops();

}  // namespace

ResultCode HOSTCALL NewAssetInterface(void* instance, void** out) {
  return NewInterfaceObject<AssetInterface>(instance, &kAssetOps, out);
}
