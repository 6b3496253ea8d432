// Mistakes that must not build, each beside the right use it differs from. compile_checks.cmake
// compiles this file once per case: LM_CASE_RIGHT builds, and each other case fails to build
// with the diagnostic its line in compile_checks.cmake names, so that a failure for another
// reason (a missing include, a renamed helper) is told apart.
#include "host/host.h"
#include "module/object_ops.h"

namespace {

ResultCode HOSTCALL Write(RegisterInterface*, RegistryStore*, uint32_t) { return kOk; }
ResultCode HOSTCALL WriteWithoutToken(RegisterInterface*, RegistryStore*) { return kOk; }

}  // namespace

void Queries(HostCallback* callback, AssetCallback* assetCallback) {
  HandleAllocator* handles = nullptr;
  ValueUtilities* values = nullptr;
  PathObject* path = nullptr;
  ImportTarget* target = nullptr;
  (void)handles, (void)values, (void)path, (void)target;
#if defined(LM_CASE_RIGHT)
  GetService<HandleAllocator>(callback, &handles);
  GetService(callback, &values);
  CreateObject(callback, kPathObjectClassId, &path);
  Lookup(assetCallback, &target);
  constexpr auto kTable = ModuleTable<RegisterInterfaceOps>()
                              .BindObjectOps<RegisterInterface>()
                              .Bind(&RegisterInterfaceOps::WriteRegistryEntries, Write);
  static_assert(kTable.Complete());
  (void)WriteWithoutToken;
#elif defined(LM_CASE_HANDLES_WITH_VALUES_ID)
  GetService<ValueUtilities>(callback, &handles);
#elif defined(LM_CASE_PATH_WITH_ACCESSOR_ID)
  CreateObject<FileAccessor>(callback, kPathObjectClassId, &path);
  (void)assetCallback;
#elif defined(LM_CASE_LOOKUP_WITH_VALUES_ID)
  Lookup<ValueUtilities>(assetCallback, &target);
#elif defined(LM_CASE_TYPE_WITHOUT_ID)
  ReadStream* stream = nullptr;
  GetService(callback, &stream);
#elif defined(LM_CASE_EMPTY_SLOT)
  constexpr auto kTable = ModuleTable<RegisterInterfaceOps>().BindObjectOps<RegisterInterface>();
  static_assert(kTable.Complete());
  (void)Write, (void)WriteWithoutToken;
#elif defined(LM_CASE_SLOT_OF_ANOTHER_TYPE)
  constexpr auto kTable =
      ModuleTable<RegisterInterfaceOps>()
          .BindObjectOps<RegisterInterface>()
          .Bind(&RegisterInterfaceOps::WriteRegistryEntries, WriteWithoutToken);
  static_assert(kTable.Complete());
  (void)Write;
#endif
  (void)callback, (void)assetCallback;
}
