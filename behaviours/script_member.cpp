// The one creation step every behaviour goes through: a score script member with its script type,
// text and name, set in that order so the host knows the member is a behaviour before it sees the
// text.
#include "behaviours/behaviours.h"

#include "support/host_ref.h"
#include "support/host_values.h"
#include "host/value_utilities.h"

void AddScriptMember(ValueUtilities* values, CastLibrary* castLib, const char* text,
                     const char* name, int32_t memberNumber) {
  if (values == nullptr || castLib == nullptr || text == nullptr || name == nullptr) return;

  castLib->ops->CreateMember(castLib, memberNumber, Symbol(values, "script"));

  HostRef<CastMember> member;
  castLib->ops->GetMember(castLib, memberNumber, member.Out());
  // The number may have been refused; with no member there is nothing to describe.
  if (!member) return;

  const HostSymbol scriptType = Symbol(values, "scriptType");
  const HostSymbol score = Symbol(values, "score");
  SetHostProp(values, member.get(), scriptType, SymbolValue(values, score));
  SetHostProp(values, member.get(), Symbol(values, "scriptText"), TextValue(values, text));
  SetHostProp(values, member.get(), Symbol(values, "name"), TextValue(values, name));
}
