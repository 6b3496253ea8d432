// The one creation step every behaviour goes through: a score script member with its script type,
// text and name, set in that order so the host knows the member is a behaviour before it sees the
// text.
#include "behaviours/behaviours.h"

#include "host/value_utilities.h"
#include "module/host_ref.h"

namespace {

HostSymbol Symbol(ValueUtilities* values, const char* text) {
  HostSymbol symbol = 0;
  values->ops->SymbolFromText(values, text, &symbol);
  return symbol;
}

// Sets one property from a value made just for it, then gives the value back.
void SetAndDrop(ValueUtilities* values, CastMember* member, HostSymbol property,
                HostValue& value) {
  member->ops->SetMemberProp(member, property, &value);
  values->ops->DropValue(values, &value);
}

}  // namespace

void AddScriptMember(ImporterInstance* instance, CastLibrary* castLib, const char* text,
                     const char* name, int32_t memberNumber) {
  if (instance == nullptr || castLib == nullptr || text == nullptr || name == nullptr) return;
  ValueUtilities* values = instance->valueUtils;
  if (values == nullptr) return;

  castLib->ops->CreateMember(castLib, memberNumber, Symbol(values, "script"));

  HostRef<CastMember> member;
  castLib->ops->GetMember(castLib, memberNumber, member.Out());
  // The number may have been refused; with no member there is nothing to describe.
  if (!member) return;

  HostSymbol scriptType = Symbol(values, "scriptType");
  HostSymbol score = Symbol(values, "score");
  HostValue value{};
  values->ops->ValueFromSymbol(values, score, &value);
  SetAndDrop(values, member.get(), scriptType, value);

  HostSymbol scriptText = Symbol(values, "scriptText");
  value = HostValue{};
  values->ops->ValueFromText(values, text, &value);
  SetAndDrop(values, member.get(), scriptText, value);

  HostSymbol nameSymbol = Symbol(values, "name");
  value = HostValue{};
  values->ops->ValueFromText(values, name, &value);
  SetAndDrop(values, member.get(), nameSymbol, value);
}
