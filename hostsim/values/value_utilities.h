// The ValueUtilities service: symbols, and values made from and read as integers, texts, symbols
// and points, over the Host's SymbolTable and ValueStore. Every value made here counts in the
// ledger until the module drops it; dropping a value twice is answered with kHostErrBadValue and
// counted in doubleDrops().
#pragma once

#include <cstdint>

#include "host/value_utilities.h"
#include "hostsim/core/host.h"
#include "hostsim/core/host_object.h"

namespace hostsim {

class ValueUtilitiesObject : public HostObjectBase {
 public:
  explicit ValueUtilitiesObject(Host& host);

  ResultCode SymbolFromText(const char* text, HostSymbol* out);
  ResultCode DropValue(HostValue* value);
  ResultCode IntFromValue(const HostValue* value, int32_t* out);
  ResultCode TextFromValue(const HostValue* value, char* buffer, int32_t limit);
  ResultCode PointFromValue(const HostValue* value, HostPoint* out);
  ResultCode ValueFromInt(int32_t number, HostValue* out);
  ResultCode ValueFromSymbol(HostSymbol symbol, HostValue* out);
  ResultCode ValueFromText(const char* text, HostValue* out);
  ResultCode ValueFromPoint(const HostPoint* point, HostValue* out);

  int64_t doubleDrops() const { return doubleDrops_; }

 private:
  Host& host_;
  int64_t doubleDrops_ = 0;
};

}  // namespace hostsim
