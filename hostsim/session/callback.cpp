#include "hostsim/session/callback.h"

#include <cstdlib>
#include <cstring>

#include "hostsim/core/host_codes.h"

namespace hostsim {
namespace {

ResultCode HOSTCALL GetServiceOp(HostCallback* self, const Guid* id, void** out) {
  if (out != nullptr) *out = nullptr;
  HOSTSIM_GATE("HostCallback.GetService");
  return HostObjectBase::As<HostCallbackObject>(self)->GetService(id, out);
}

ResultCode HOSTCALL CreateObjectOp(HostCallback* self, const Guid* classId, const Guid* iid,
                                   void** out) {
  if (out != nullptr) *out = nullptr;
  HOSTSIM_GATE("HostCallback.CreateObject");
  return HostObjectBase::As<HostCallbackObject>(self)->CreateObject(classId, iid, out);
}

// Position 0 of the callback is the service lookup, not the usual interface lookup.
constexpr HostCallbackOps kCallbackOps = {GetServiceOp, &AddRefThunk<HostCallback>,
                                          &ReleaseThunk<HostCallback>, CreateObjectOp};

ResultCode HOSTCALL AllocBlockOp(HostAllocator* self, uint32_t size, void** out) {
  if (out != nullptr) *out = nullptr;
  HOSTSIM_GATE("HostAllocator.AllocBlock");
  return HostObjectBase::As<HostAllocatorObject>(self)->Alloc(size, out);
}

ResultCode HOSTCALL FreeBlockOp(HostAllocator* self, void* block) {
  HOSTSIM_GATE("HostAllocator.FreeBlock");
  return HostObjectBase::As<HostAllocatorObject>(self)->Free(block);
}

constexpr HostAllocatorOps kAllocatorOps = {HOSTSIM_OBJECT_OPS(HostAllocator), AllocBlockOp,
                                            FreeBlockOp};

// Fresh blocks are filled with this byte, so a reader of memory nobody wrote sees it.
constexpr uint8_t kFreshBlockByte = 0xCD;

}  // namespace

HostCallbackObject::HostCallbackObject(Host& host)
    : HostObjectBase(&kCallbackOps, "HostCallback"), host_(host) {}

ResultCode HostCallbackObject::GetService(const Guid* id, void** out) {
  if (id == nullptr || out == nullptr) return kHostErrBadArgument;
  return host_.GetService(*id, out);
}

ResultCode HostCallbackObject::CreateObject(const Guid* classId, const Guid* iid, void** out) {
  if (classId == nullptr || iid == nullptr || out == nullptr) return kHostErrBadArgument;
  return host_.CreateObject(*classId, *iid, out);
}

HostAllocatorObject::HostAllocatorObject() : HostObjectBase(&kAllocatorOps, "HostAllocator") {}

HostAllocatorObject::~HostAllocatorObject() {
  for (auto& [block, size] : blocks_) std::free(block);
}

ResultCode HostAllocatorObject::Alloc(uint32_t size, void** out) {
  if (out == nullptr) return kHostErrBadArgument;
  ++allocCalls_;
  if (failAlways_ || allocCalls_ == failAt_) return kHostErrNoMemory;
  void* block = std::malloc(size == 0 ? 1 : size);
  if (block == nullptr) return kHostErrNoMemory;
  std::memset(block, kFreshBlockByte, size);
  blocks_.emplace(block, size);
  *out = block;
  return kOk;
}

ResultCode HostAllocatorObject::Free(void* block) {
  auto found = blocks_.find(block);
  if (found == blocks_.end()) {
    ++badFrees_;
    return kHostErrBadArgument;
  }
  std::free(block);
  blocks_.erase(found);
  return kOk;
}

uint32_t HostAllocatorObject::BlockSize(const void* block) const {
  auto found = blocks_.find(const_cast<void*>(block));
  return found == blocks_.end() ? 0 : found->second;
}

}  // namespace hostsim
