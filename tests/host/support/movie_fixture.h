// A movie model installed into a fresh Host, reached the way the module reaches it: through the
// HostApplication service and the objects it hands out. Tests make symbols and values on the host
// side, call the ABI operations, and read the model directly to see what the calls did.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "host/movie.h"
#include "hostsim/core/faults.h"
#include "hostsim/core/host.h"
#include "hostsim/core/ledger.h"
#include "hostsim/movie/movie_install.h"
#include "hostsim/movie/movie_model.h"

class MovieFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    hostsim::Faults::Clear();
    hostsim::InstallMovie(host, model);
    void* object = nullptr;
    ASSERT_EQ(host.GetService(kHostApplicationId, &object), kOk);
    app = static_cast<HostApplication*>(object);
    ASSERT_EQ(app->ops->GetActiveMovie(app, &movie), kOk);
    ASSERT_NE(movie, nullptr);
  }
  void TearDown() override {
    if (movie) movie->ops->Release(movie);
    if (app) app->ops->Release(app);
    // Every object a test was given has been released, and every value it made dropped.
    const hostsim::LedgerSnapshot ledger = hostsim::Ledger::Snapshot();
    EXPECT_EQ(ledger.references, 0);
    EXPECT_EQ(ledger.values, 0);
    hostsim::Faults::Clear();
  }

  HostSymbol Sym(const char* name) { return host.symbols().Intern(name); }
  HostValue Make(hostsim::Value value) { return host.values().Make(std::move(value)); }
  void Drop(HostValue& value) { host.values().Drop(value); }
  // The held value behind `value`, dropped afterwards.
  hostsim::Value Take(HostValue& value) {
    const hostsim::Value* held = host.values().Get(value);
    hostsim::Value copy = held ? *held : hostsim::Value{};
    Drop(value);
    return copy;
  }

  CastLibrary* CastLib(int32_t number) {
    CastLibrary* lib = nullptr;
    EXPECT_EQ(movie->ops->GetCastLibrary(movie, number, &lib), kOk);
    return lib;
  }

  hostsim::Host host;
  hostsim::MovieModel model;
  HostApplication* app = nullptr;
  Movie* movie = nullptr;
};
