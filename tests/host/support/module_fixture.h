// The module loaded into a standard host, as the application loads it: tests drive it only
// through the five exports, instance records and operation tables. The fixture loads the built
// library before each test and unloads it after (so module-wide defaults start afresh), and checks
// at the end that the loader saw nothing to object to and the ledger holds nothing.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "host/host.h"
#include "hostsim/core/faults.h"
#include "hostsim/core/ledger.h"
#include "hostsim/session/standard_host.h"

namespace lmtest {

// One reference on a module interface object, given back at scope end unless released already.
template <class T>
class InterfaceRef {
 public:
  InterfaceRef() = default;
  ~InterfaceRef() { Reset(); }
  InterfaceRef(const InterfaceRef&) = delete;
  InterfaceRef& operator=(const InterfaceRef&) = delete;

  void** Out() {
    Reset();
    return reinterpret_cast<void**>(&object_);
  }
  T* get() const { return object_; }
  T* operator->() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }
  uint32_t Release() {
    T* held = object_;
    object_ = nullptr;
    return held->ops->Release(held);
  }
  void Reset() {
    if (object_ != nullptr) Release();
  }

 private:
  T* object_ = nullptr;
};

// The eight option bytes in the order the dialog's record keeps them.
using OptionBytes = std::array<uint8_t, 8>;
// What a module fresh from loading gives a new importer instance.
constexpr OptionBytes kInitialOptions = {1, 0, 1, 0, 1, 0, 0, 1};

// The importer record's options, read from the host's own record memory where the ABI puts them.
inline OptionBytes OptionsOf(const hostsim::ModuleInstance& instance) {
  OptionBytes options;
  const auto* record = static_cast<const uint8_t*>(instance.record());
  std::memcpy(options.data(), record + kImporterOptionsOffset, options.size());
  return options;
}

class ModuleFixture : public ::testing::Test {
 protected:
  // Overridden by tests that need another reader set or store.
  virtual hostsim::StandardHostOptions HostOptions() { return {}; }

  void SetUp() override {
    hostsim::Faults::Clear();
    hostsim::Ledger::ResetOverReleases();
    host_ = std::make_unique<hostsim::StandardHost>(HostOptions());
    ASSERT_EQ(loader().Load(LM_MODULE_PATH), kOk) << loader().error();
  }

  void TearDown() override {
    hostsim::Faults::Clear();
    EXPECT_EQ(loader().Unload(), kOk);
    EXPECT_THAT(loader().problems(), ::testing::IsEmpty());
    EXPECT_THAT(hostsim::Ledger::Holders(), ::testing::IsEmpty());
    host_.reset();
  }

  // Unloads and loads the library again: a fresh module, as after restarting the application.
  void Reload() {
    ASSERT_EQ(loader().Unload(), kOk);
    ASSERT_FALSE(loader().loaded());
    ASSERT_EQ(loader().Load(LM_MODULE_PATH), kOk) << loader().error();
  }

  hostsim::StandardHost& standard() { return *host_; }
  hostsim::ModuleLoader& loader() { return host_->loader(); }
  const hostsim::ModuleExports& exports() { return loader().exports(); }

  std::unique_ptr<hostsim::ModuleInstance> Make(const Guid& classId) {
    auto instance = loader().CreateInstance(classId);
    EXPECT_NE(instance, nullptr);
    return instance;
  }
  // An importer instance whose start-up answered 0.
  std::unique_ptr<hostsim::ModuleInstance> StartImporter() {
    auto instance = Make(kImporterClassId);
    if (instance) {
      EXPECT_EQ(instance->startUpCode(), kOk);
    }
    return instance;
  }

  int64_t References() { return hostsim::Ledger::Snapshot().references; }

 private:
  std::unique_ptr<hostsim::StandardHost> host_;
};

}  // namespace lmtest
