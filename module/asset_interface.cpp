// The importer's AssetInterface: its 29 positions, most of which the importer does not provide
// and answer fixed values, plus SetAssetCallback, GetDefaultRect and RunImport.
#include "host/movie.h"
#include "host/result_codes.h"
#include "import/run_import.h"
#include "importer/importer_instance.h"
#include "module/host_ref.h"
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
    callback->ops->Lookup(callback, &kAssetCallbackId,
                          reinterpret_cast<void**>(&instance->assetCallback));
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

constexpr AssetInterfaceOps kAssetOps = {
    LM_MODULE_OBJECT_OPS(Self),
    TwoArgs<ErrNotProvided2005>,  // 3
    TwoArgs<ErrNotProvided2005>,  // 4
    FourArgs,                     // 5
    SetAssetCallback,             // 6
    TwoArgs<kOk>,                 // 7
    GetDefaultRect,               // 8
    RunImportOp,                  // 9
    OneArg<kOk>,                  // 10
    OneArg<kOk>,                  // 11
    NoArgs<kOk>,                  // 12
    ClearOut<kOk>,                // 13
    ClearOut<kOk>,                // 14
    OneArg<kOk>,                  // 15
    OneArg<kOk>,                  // 16
    NoArgs<kOk>,                  // 17
    ClearOut<kOk>,                // 18
    ClearOut<kOk>,                // 19
    ClearOut<ErrNotProvided2000>, // 20
    OneArg<kOk>,                  // 21
    NoArgs<kOk>,                  // 22
    TwoArgs<kOk>,                 // 23
    NoArgs<kOk>,                  // 24
    TwoArgs<ErrNotProvided2000>,  // 25
    TwoArgs<ErrNotProvided2000>,  // 26
    TwoArgs<ErrNotProvided2000>,  // 27
    TwoArgs<ErrNotProvided2000>,  // 28
};

}  // namespace

ResultCode HOSTCALL NewAssetInterface(void* instance, void** out) {
  return NewInterfaceObject(instance, &kAssetOps, out);
}
