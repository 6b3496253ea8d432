/*
 * Keeps makers under their ids and runs the matching one when a service or an object is asked for.
 * Services are found by one Guid, classes by class id and interface id together, so one class can
 * have a maker per interface.
 */
#include "hostsim/core/host.h"

#include <cstring>

#include "host/result_codes.h"

namespace hostsim {

bool Host::GuidLess::operator()(const Guid& a, const Guid& b) const {
  return std::memcmp(&a, &b, sizeof(Guid)) < 0;
}

// The class id decides; the interface id counts only between equal class ids.
bool Host::PairLess(const std::pair<Guid, Guid>& a, const std::pair<Guid, Guid>& b) {
  const int first = std::memcmp(&a.first, &b.first, sizeof(Guid));
  if (first != 0) return first < 0;
  return std::memcmp(&a.second, &b.second, sizeof(Guid)) < 0;
}

void Host::AddService(const Guid& id, Maker maker) { services_[id] = std::move(maker); }

void Host::RemoveService(const Guid& id) { services_.erase(id); }

void Host::AddClass(const Guid& classId, const Guid& iid, Maker maker) {
  classes_[{classId, iid}] = std::move(maker);
}

ResultCode Host::GetService(const Guid& id, void** out) {
  *out = nullptr;
  auto found = services_.find(id);
  if (found == services_.end()) return ErrNoSuchInterface;
  // The maker's own result goes back unchanged, failures included.
  return found->second(out);
}

ResultCode Host::CreateObject(const Guid& classId, const Guid& iid, void** out) {
  *out = nullptr;
  auto found = classes_.find({classId, iid});
  if (found == classes_.end()) return ErrNoSuchClass;
  return found->second(out);
}

}  // namespace hostsim
