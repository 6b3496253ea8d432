// The stand-in's Norvo interpreter on hostile script text: a movie document may carry any text as
// a script member's "scriptText". The text is read as a script; when it reads, each of its
// handlers runs once as an event, with arguments of every kind, in a small world of two sprites.
// A script error is an answer; a crash, a hang past the statement budget or a leak is a fault.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "hostsim/norvo/interpreter.h"
#include "hostsim/text/names.h"

namespace {

using namespace hostsim::norvo;

class FuzzWorld : public ScriptWorld {
 public:
  std::vector<InstanceRef> behaviours;
  int32_t ActiveCastLib() override { return 1; }
  bool CastLibExists(int32_t n) override { return n == 1; }
  int32_t MemberNamed(int32_t, const std::string& name) override {
    return hostsim::SameName(name, "a") ? 1 : 0;
  }
  Value MemberProperty(MemberRef, const std::string& property) override {
    if (property == "name") return std::string("a");
    Fail("no member property " + property);
  }
  Value SpriteProperty(int32_t channel, const std::string& property) override {
    if (property == "member") return MemberValue{{1, channel}};
    if (property == "visible" || property == "visibility") return 1;
    Fail("no sprite property " + property);
  }
  void SetSpriteProperty(int32_t, const std::string&, const Value&) override {}
  void SetScriptList(int32_t, const std::vector<MemberRef>&) override {}
  std::vector<InstanceRef> Behaviours(int32_t channel) override {
    return channel == 1 || channel == 2 ? behaviours : std::vector<InstanceRef>{};
  }
  std::vector<int32_t> Channels() override { return {1, 2}; }
  Value The(const std::string&) override { return 1; }
  void Go(int32_t) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  FuzzWorld world;
  Interpreter interpreter(world);
  std::optional<ScriptError> error;
  auto script = interpreter.Compile({1, 1}, text, &error);
  if (!script) return 0;
  InstanceRef me = interpreter.NewInstance(script, {1, 1}, 1);
  world.behaviours = {me, interpreter.NewInstance(script, {1, 1}, 2)};
  ListRef list = interpreter.MakeList(false);
  list->values = {1, std::string("x")};
  // One event for the whole input, as a player step is, so that the budget bounds its time.
  interpreter.BeginEvent();
  for (const auto& [name, handler] : script->handlers) {
    interpreter.Send(me, name,
                     {Value{}, 3, std::string("t"), Symbol{"s"}, list, MemberValue{{1, 2}}});
  }
  interpreter.Do(text);
  interpreter.EndEvent();
  return 0;
}
