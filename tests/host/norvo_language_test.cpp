// The Norvo language of the stand-in host, apart from any behaviour: one table of snippets, each
// the body of a handler, with the value it answers or the script error it ends with. The world
// around the snippets is a small fixed movie (below), so that members, sprites, messages and the
// mouse have something to answer.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hostsim/norvo/interpreter.h"
#include "hostsim/norvo/parser.h"
#include "hostsim/text/names.h"

namespace {

using namespace hostsim::norvo;

// Cast library 1: 1 "Logo" and 2 "logo" (bitmaps), 5 a script; cast library 2: 3 "Other".
// Sprites in channels 2 and 4, each carrying one behaviour of kPeerScript; the pointer is over
// channel 4, the button is up, the playhead on frame 3 of 5.
class SnippetWorld : public ScriptWorld {
 public:
  int32_t activeCastLib = 1;
  std::vector<std::pair<int32_t, std::string>> done;
  std::vector<std::string> unanswered;
  std::vector<int32_t> wentTo;
  std::map<int32_t, std::vector<InstanceRef>> behaviours;
  std::map<int32_t, MemberRef> spriteMember{{2, {1, 1}}, {4, {1, 2}}};
  std::map<int32_t, int32_t> visible{{2, 1}, {4, 1}};

  int32_t ActiveCastLib() override { return activeCastLib; }
  bool CastLibExists(int32_t n) override { return n == 1 || n == 2; }
  int32_t MemberNamed(int32_t castLib, const std::string& name) override {
    if (castLib == 1 && hostsim::SameName(name, "logo")) return 1;
    if (castLib == 2 && hostsim::SameName(name, "other")) return 3;
    return 0;
  }
  Value MemberProperty(::MemberRef, const std::string& property) override {
    if (property == "name") return std::string("Logo");
    Fail("no member property " + property);
  }
  Value SpriteProperty(int32_t channel, const std::string& property) override {
    if (property == "member") {
      auto found = spriteMember.find(channel);
      return MemberValue{found == spriteMember.end() ? ::MemberRef{0, 0} : found->second};
    }
    if (property == "visible" || property == "visibility") return visible[channel];
    if (property == "loc") return PointValue{10, 20};
    Fail("no sprite property " + property);
  }
  void SetSpriteProperty(int32_t channel, const std::string& property,
                         const Value& value) override {
    if (property == "member") {
      spriteMember[channel] = std::get<MemberValue>(value).ref;
    } else if (property == "visible" || property == "visibility") {
      visible[channel] = Truth(value) ? 1 : 0;
    } else {
      Fail("cannot set sprite property " + property);
    }
  }
  void SetScriptList(int32_t, const std::vector<::MemberRef>&) override {}
  std::vector<InstanceRef> Behaviours(int32_t channel) override { return behaviours[channel]; }
  std::vector<int32_t> Channels() override { return {2, 4}; }
  Value The(const std::string& property) override {
    if (property == "rollover") return 4;
    if (property == "mouseup") return 1;
    if (property == "mousedown") return 0;
    if (property == "frame") return 3;
    return 5;
  }
  void Go(int32_t frame) override { wentTo.push_back(frame); }
  void RanDo(int32_t channel, const std::string& statement) override {
    done.emplace_back(channel, statement);
  }
  void Unanswered(const std::string& message) override { unanswered.push_back(message); }
};

// Each sprite behaviour answers #Ping with its channel and counts #Count calls on a shared list.
const char kPeerScript[] =
    "property spriteNum, seen\r"
    "on Ping me, extra\r"
    "  return spriteNum\r"
    "end\r"
    "on Count me, tally\r"
    "  append(tally, spriteNum)\r"
    "  return tally\r"
    "end\r"
    "on WhoRuns me\r"
    "  return the currentSpriteNum\r"
    "end\r"
    "on Self me\r"
    "  return me\r"
    "end\r"
    "on RunDo me, text\r"
    "  do text\r"
    "end\r";

// The handlers beside each snippet, for calls, recursion and properties.
const char kSnippetPrelude[] =
    "property p, q, spriteNum\r"
    "global g\r"
    "on twice me, x\r"
    "  return x * 2\r"
    "end\r"
    "on deeper me, n\r"
    "  return deeper(me, n + 1)\r"
    "end\r"
    "on fails me\r"
    "  return 1 / 0\r"
    "end\r"
    "on setP me, v\r"
    "  p = v\r"
    "end\r"
    "on echo me, x, y\r"
    "  return [x, y]\r"
    "end\r";

// Quotes texts, so that 1 and "1" read apart.
std::string Describe(const Value& value) {
  if (const std::string* text = std::get_if<std::string>(&value)) return "\"" + *text + "\"";
  return Text(value);
}

class NorvoLanguageTest : public ::testing::Test {
 protected:
  SnippetWorld world;
  Interpreter interpreter{world};
  InstanceRef me;

  void SetUp() override {
    std::optional<ScriptError> error;
    auto peer = interpreter.Compile({1, 5}, kPeerScript, &error);
    ASSERT_TRUE(peer) << error->text;
    world.behaviours[2] = {interpreter.NewInstance(peer, {1, 5}, 2)};
    world.behaviours[4] = {interpreter.NewInstance(peer, {1, 5}, 4)};
  }

  // Runs `body` as the handler "run" of a behaviour on channel 7.
  // Each snippet is a member of its own: the interpreter reads a member's script once.
  int32_t member = 100;
  Interpreter::Outcome Run(const std::string& body) {
    ++member;
    std::string text = std::string(kSnippetPrelude) + "on run me\r" + body + "\rend\r";
    std::optional<ScriptError> error;
    auto script = interpreter.Compile({1, member}, text, &error);
    if (!script) return Interpreter::Outcome{true, Void{}, error};
    me = interpreter.NewInstance(script, {1, member}, 7);
    return interpreter.Send(me, "run", {});
  }
};

TEST_F(NorvoLanguageTest, SnippetsAnswerWhatTheLanguageSays) {
  static const struct {
    const char* body;
    const char* want;
  } kSnippets[] = {
      // integers, texts, constants, concatenation
      {"return 2 + 3 * 4 - 10 / 3", "11"},
      {"return -7 mod 3", "-1"},
      {"return (2 + 3) * 4", "20"},
      {"return \"a\" & 1 & #b", "\"a1#b\""},
      {"return \"a\" && \"b\"", "\"a b\""},
      {"return \"x\" & RETURN & \"y\"", "\"x\ry\""},
      {"return EMPTY", "\"\""},
      {"return QUOTE", "\"\"\""},
      {"return TRUE + FALSE", "1"},
      {"return VOID", "<Void>"},
      // comparisons answer 1 or 0; VOID equals VOID and 0 only
      {"return 3 > 2", "1"},
      {"return 2 >= 3", "0"},
      {"return \"abc\" = \"ABC\"", "1"},
      {"return \"abc\" < \"ABD\"", "1"},
      {"return #Foo = #foo", "1"},
      {"return VOID = 0", "1"},
      {"return VOID = FALSE", "1"},
      {"return p = FALSE", "1"},
      {"return VOID = \"\"", "0"},
      {"return VOID = VOID", "1"},
      {"return 0 = \"0\"", "0"},
      {"return member(1) = 1", "0"},
      {"return member(1) = member 1 of castLib 1", "1"},
      {"return [1] = [1]", "0"},
      {"x = [1]\ry = x\rreturn x = y", "1"},
      {"return me = me", "1"},
      // logic: both sides evaluated, VOID is false
      {"return not VOID", "1"},
      {"return not 5", "0"},
      {"return 1 and 0 or 1", "1"},
      {"x = []\rif 0 and count(x) = 0 then nothing\rreturn 1", "1"},
      {"if VOID then\r  return 1\relse\r  return 2\rend if", "2"},
      // statements
      {"x = 0\rrepeat with i = 1 to 4\r  x = x + i\rend repeat\rreturn x", "10"},
      {"x = \"\"\rrepeat with i = 3 down to 1\r  x = x & i\rend repeat\rreturn x", "\"321\""},
      {"x = 0\rrepeat while x < 5\r  x = x + 2\rend repeat\rreturn x", "6"},
      {"x = 0\rrepeat with i = 1 to 10\r  if i = 3 then exit repeat\r  x = i\rend repeat\rreturn x",
       "2"},
      {"x = 0\rrepeat with i in [4, 5]\r  x = x + i\rend repeat\rreturn x", "9"},
      {"if 1 then return 5 else return 6", "5"},
      {"if 0 then return 5 else return 6", "6"},
      {"x = 1\rif x = 2 then\r  return \"two\"\relse if x = 1 then\r  return \"one\"\relse\r"
       "  return \"other\"\rend if",
       "\"one\""},
      {"exit\rreturn 1", "<Void>"},
      {"return", "<Void>"},
      {"x = 1 -- a comment\rreturn x -- another", "1"},
      {"X = 4\rreturn x", "4"},
      // lists are shared objects
      {"a = [1, 2]\rb = a\rappend(b, 3)\rreturn a", "[1, 2, 3]"},
      {"a = []\radd a, 1\rappend a, 2\rreturn count(a)", "2"},
      {"a = [5, 6, 7]\rsetAt(a, 2, 9)\rreturn getAt(a, 2) & a[3]", "\"97\""},
      {"a = [5, 6]\ra[1] = 8\rreturn a", "[8, 6]"},
      {"a = [:]\raddProp(a, #k, 1)\rsetProp(a, #K, 2)\rreturn a", "[#k: 2]"},
      {"a = [#k: 1, #j: \"x\"]\rreturn getProp(a, #j) & a[#k] & a.k", "\"x11\""},
      {"return getaProp([#k: 1], #missing)", "<Void>"},
      {"a = [:]\ra[#n] = 3\rreturn a", "[#n: 3]"},
      {"return [:]", "[:]"},
      {"return count([:])", "0"},
      {"return [1, [2, \"t\"]]", "[1, [2, \"t\"]]"},
      {"a = [1]\rappend(a, a)\rreturn count(a)", "2"},
      {"a = [1]\rappend(a, a)\rreturn a",
       "[1, [1, [1, [1, [1, [1, [1, [1, [1, [1, [1, [1, [1, [1, "
       "[1, [1, [1, [1, [1, [1, [1, [1, [1, [1, [1, [1, [1, [1, [1, [1, [1, [1, [1, "
       "[...]]]]]]]]]]]]]]]"
       "]]]]]]]]]]]]]]]]]]]"},
      // One list held many times over is written in bounded time and length.
      {"a = []\rrepeat with i = 1 to 40\r  a = [a, a]\rend repeat\rreturn count(string(a)) < "
       "1100000",
       "1"},
      // kinds
      {"return [ilk(VOID), ilk(1), ilk(\"\"), ilk(#a), ilk([]), ilk([:]), ilk(member(1)), "
       "ilk(sprite(2)), ilk(me)]",
       "[#void, #integer, #string, #symbol, #list, #propList, #member, #sprite, #instance]"},
      {"return [listP([]), listP([:]), listP(1), voidP(p), voidP(0), integerP(1), "
       "integerP(\"1\"), stringP(\"\"), symbolP(#s)]",
       "[1, 1, 0, 1, 0, 1, 0, 1, 1]"},
      // members
      {"return member(12)", "(member 12 of castLib 1)"},
      {"return member 3 of castLib 2", "(member 3 of castLib 2)"},
      {"n = 4\rreturn member (n + 1)", "(member 5 of castLib 1)"},
      {"return member(\"LOGO\")", "(member 1 of castLib 1)"},
      {"return member(member(7))", "(member 7 of castLib 1)"},
      {"return member(7).number", "7"},
      {"return member(\"other\", 2)", "(member 3 of castLib 2)"},
      // sprites and the movie
      {"return sprite(2).member", "(member 1 of castLib 1)"},
      {"return sprite(9).member", "(member 0 of castLib 0)"},
      {"sprite(2).member = member(5)\rreturn sprite(2).member.number", "5"},
      {"sprite(4).visibility = FALSE\rreturn sprite(4).visible", "0"},
      {"return sprite(2).loc", "point(10, 20)"},
      {"return [the currentSpriteNum, the rollover, the mouseUp, the mouseDown, the frame]",
       "[7, 4, 1, 0, 3]"},
      {"return the currentspritenum+1", "8"},
      // handlers, arguments and properties
      {"return twice(me, 21)", "42"},
      {"return echo(me)", "[<Void>, <Void>]"},
      {"return echo(me, 1, 2, 3)", "[1, 2]"},
      {"return me.twice(4, 99)", "8"},
      {"setP(me, 5)\rreturn p", "5"},
      {"p = 3\rreturn me.p + spriteNum", "10"},
      {"g = 2\rreturn g", "2"},
      {"return q", "<Void>"},
      // messages
      {"return sendSprite(4, #Ping)", "4"},
      {"return sendSprite(3, #Ping)", "<Void>"},
      {"return sendAllSprites(#Count, [])", "[2, 4]"},
      {"return call(#Count, [sendSprite(2, #Self)], [])", "[2]"},
      {"return call(#Count, sendSprite(4, #Self), [])", "[4]"},
      {"return sendSprite(2, #WhoRuns)", "2"},
      {"return sendSprite(2, #nobodyHasThis)", "<Void>"},
      {"return call(#nobodyHasThis, [])", "<Void>"},
      {"sendSprite(4, #RunDo, \"global g\" & RETURN & \"g = the currentSpriteNum\")\rreturn g",
       "4"},
      {"return sprite(4).Ping()", "4"},
      {"do \"global g\" & RETURN & \"g = 9\"\rreturn g", "9"},
      {"go to frame 2\rgo the frame\rgo 4\rupdateStage\rreturn 1", "1"},
  };
  for (const auto& snippet : kSnippets) {
    Interpreter::Outcome outcome = Run(snippet.body);
    ASSERT_FALSE(outcome.error) << snippet.body << "\n  error: " << outcome.error->text << " (line "
                                << outcome.error->line << ")";
    EXPECT_EQ(Describe(outcome.result), snippet.want) << snippet.body;
  }
}

TEST_F(NorvoLanguageTest, WhatScriptsDoOutsideThemselvesReachesTheWorld) {
  Interpreter::Outcome outcome =
      Run("do \"sendAllSprites #Nobody, the currentSpriteNum\"\r"
          "sendAllSprites #Ping\r"
          "sendSprite(2, #RunDo, \"go 2\")\r"
          "go to frame 5");
  ASSERT_FALSE(outcome.error) << outcome.error->text;
  ASSERT_EQ(world.done.size(), 2u);
  EXPECT_EQ(world.done[0],
            std::make_pair(7, std::string("sendAllSprites #Nobody, the currentSpriteNum")));
  EXPECT_EQ(world.done[1], std::make_pair(2, std::string("go 2")));
  EXPECT_EQ(world.unanswered, std::vector<std::string>{"Nobody"});  // #Ping was answered
  EXPECT_EQ(world.wentTo, (std::vector<int32_t>{2, 5}));

  // Outside any sprite the current sprite is 0.
  outcome = interpreter.Do("global g\rg = the currentSpriteNum");
  ASSERT_FALSE(outcome.error) << outcome.error->text;
  EXPECT_EQ(Describe(interpreter.globals().at("g")), "0");
}

TEST_F(NorvoLanguageTest, ScriptErrorsEndTheEventAndSayWhereTheyHappened) {
  static const struct {
    const char* body;
    int line;  // within the whole script: the prelude takes lines 1-17, "on run" is line 18
    const char* handler;
    const char* text;  // a part of the error's text
  } kErrors[] = {
      {"return 1 +", 19, "run", "syntax error"},
      {"if 1 then\r  return 1", 21, "run", "syntax error"},
      {"end if", 19, "run", "syntax error"},
      {"x = \"open", 19, "run", "syntax error"},
      {"return 1.5", 19, "run", "syntax error"},
      {"return nothere", 19, "run", "nothere has no value"},
      {"return 1 + \"a\"", 19, "run", "must be an integer"},
      {"if \"a\" then nothing", 19, "run", "condition"},
      {"return fails(me)", 10, "fails", "division by zero"},
      {"return 2147483647 + 1", 19, "run", "overflow"},
      {"return getAt([1], 2)", 19, "run", "outside 1..1"},
      {"return getProp([#a: 1], #b)", 19, "run", "no property"},
      {"addProp([], #a, 1)", 19, "run", "property list"},
      {"return member(\"nobody\")", 19, "run", "no member is named"},
      {"return member(0)", 19, "run", "outside 1..32000"},
      {"return member(1, 9)", 19, "run", "no cast library 9"},
      {"return member(#a)", 19, "run", "needs a number"},
      {"return sprite(0)", 19, "run", "outside 1..1000"},
      {"return sprite(1001).member", 19, "run", "outside 1..1000"},
      {"x = 1\rreturn sendSprite(2, \"Ping\")", 20, "run", "symbol"},
      {"return call(#Ping, [1])", 19, "run", "needs a behaviour"},
      {"return undefinedHandler(1)", 19, "run", "no handler or function"},
      {"do \"x = \"", 19, "run", "syntax error"},
      {"do \"return 1 / 0\"", 19, "run", "division by zero"},
      {"do \"x = 9\"\rreturn x", 20, "run", "x has no value"},  // do has locals of its own
      {"return deeper(me, 1)", 7, "deeper", "nested deeper than 200"},
      {"repeat while 1\r  nothing\rend repeat", 20, "run", "statements in one event"},
      {"x = \"ab\"\rrepeat while 1\r  x = x & x\rend repeat", 21, "run", "text longer"},
  };
  for (const auto& c : kErrors) {
    Interpreter::Outcome outcome = Run(c.body);
    ASSERT_TRUE(outcome.error) << c.body;
    EXPECT_EQ(outcome.error->member.member, member) << c.body;
    EXPECT_EQ(outcome.error->line, c.line) << c.body << ": " << outcome.error->text;
    EXPECT_EQ(outcome.error->handler, c.handler) << c.body;
    EXPECT_NE(outcome.error->text.find(c.text), std::string::npos)
        << c.body << ": " << outcome.error->text;
  }

  // An error ends the handler and every caller: nothing after it runs; the next event runs anew.
  Interpreter::Outcome outcome = Run("g = 1\rx = fails(me)\rg = 2");
  ASSERT_TRUE(outcome.error);
  outcome = interpreter.Do("global g\rreturn g");
  EXPECT_FALSE(outcome.error);
  EXPECT_EQ(Describe(outcome.result), "1");
}

TEST(NorvoGrammar, LineEndsOfEveryKindAndLetterCaseReadAlike) {
  for (const char* end : {"\r", "\n", "\r\n"}) {
    const std::string text = std::string("PROPERTY a") + end + "On Foo Me, B" + end +
                             "  IF b THEN a = 1" + end + "END foo" + end;
    SyntaxError error;
    auto script = ParseScript(text, &error);
    ASSERT_TRUE(script) << error.text;
    ASSERT_NE(script->Find("foo"), nullptr);
    EXPECT_EQ(script->Find("foo")->params, (std::vector<std::string>{"me", "b"}));
    EXPECT_TRUE(script->Declares("a"));
  }
  SyntaxError error;
  EXPECT_FALSE(ParseScript("on a\rend\ron A\rend\r", &error));
  EXPECT_NE(error.text.find("twice"), std::string::npos);
  EXPECT_FALSE(ParseScript(
      "on a\r  x = " + std::string(1001, '(') + "1" + std::string(1001, ')') + "\rend\r", &error));
  EXPECT_NE(error.text.find("nested too deeply"), std::string::npos);
  EXPECT_EQ(error.handler, "a");
}

// Every nesting the parser makes counts towards one limit, chains of operators and "else if"s
// included: a flat line of many terms is as deep a tree as brackets are. Within the limit the
// text reads and runs; beyond it, it is a syntax error before anything runs.
TEST_F(NorvoLanguageTest, TreesNestedBeyondTheLimitAreSyntaxErrorsWhateverNestsThem) {
  // The body: head, n - 1 links, middle, n - 1 closings, tail.
  struct Chain {
    const char* what;
    const char* head;
    const char* link;
    const char* middle;
    const char* close;
    const char* tail;
  };
  static const Chain kChains[] = {
      {"+", "x = 0", "+0", "", "", "\rreturn x"},
      {"*", "return 1", "*1", "", "", ""},
      {"and", "return 1", " and 1", "", "", ""},
      {"or", "return 0", " or 1", "", "", ""},
      {"&", "return \"\"", "&\"\"", "", "", ""},
      {"=", "return 1", "=1", "", "", ""},
      {"[]", "x = [1]\rx[1] = x\rreturn count(x", "[1]", "", "", ")"},
      {".", "x = [#a: 1]\rx.a = x\rreturn count(x", ".a", "", "", ")"},
      {"not", "return ", "not ", "1", "", ""},
      {"-", "return ", "- ", "1", "", ""},
      {"()", "return ", "(", "1", ")", ""},
      {"[[]]", "return count(", "[", "[]", "]", ")"},
      {"else if", "x = 0\rif x = 1 then\r  return 1\r", "else if x = 2 then\r  return 1\r",
       "else\r  return 1\rend if", "", ""},
  };
  struct Body {
    static std::string Of(const Chain& chain, int n) {
      std::string out = chain.head;
      for (int i = 1; i < n; ++i) out += chain.link;
      out += chain.middle;
      for (int i = 1; i < n; ++i) out += chain.close;
      return out + chain.tail;
    }
  };
  for (const auto& chain : kChains) {
    // Within the limit: it reads, and runs to an answer.
    Interpreter::Outcome outcome = Run(Body::Of(chain, 900));
    EXPECT_FALSE(outcome.error) << chain.what << ": " << outcome.error->text;
    // Beyond it: a syntax error naming the nesting.
    outcome = Run(Body::Of(chain, 1100));
    ASSERT_TRUE(outcome.error) << chain.what;
    EXPECT_THAT(outcome.error->text, ::testing::HasSubstr("nested too deeply")) << chain.what;
    // Far beyond it, as in a long line of a saved movie, the same, and nothing overflows.
    outcome = Run(Body::Of(chain, 20000));
    ASSERT_TRUE(outcome.error) << chain.what;
    EXPECT_THAT(outcome.error->text, ::testing::HasSubstr("nested too deeply")) << chain.what;
  }
}

// Trees made any other way than by the parser are freed without recursion too.
TEST(NorvoTrees, DeepTreesAreFreedWithoutRecursion) {
  auto expr = std::make_unique<Expr>();
  expr->kind = ExprKind::kInteger;
  for (int i = 0; i < 300000; ++i) {
    auto next = std::make_unique<Expr>();
    next->kind = ExprKind::kNegate;
    next->args.push_back(std::move(expr));
    expr = std::move(next);
  }
  expr.reset();
  Stmt stmt;
  stmt.kind = StmtKind::kExit;
  for (int i = 0; i < 300000; ++i) {
    Stmt outer;
    outer.kind = StmtKind::kIf;
    outer.elseBody.push_back(std::move(stmt));
    stmt = std::move(outer);
  }
  EXPECT_EQ(stmt.elseBody.size(), 1u);
}

// Values nested any number deep are freed without recursion, whoever held them last: a handler's
// local, a global replaced, an instance's property.
TEST_F(NorvoLanguageTest, DeeplyNestedValuesAreFreedWithoutRecursion) {
  static const char* kBodies[] = {
      "a = []\rrepeat with i = 1 to 200000\r  a = [a]\rend repeat\rreturn 1",
      "global g\rg = [:]\rrepeat with i = 1 to 200000\r  g = [#in: g]\rend repeat\rg = 0\rreturn 1",
      "repeat with i = 1 to 200000\r  p = [p, me]\rend repeat\rreturn 1",
  };
  for (const char* body : kBodies) {
    Interpreter::Outcome outcome = Run(body);
    ASSERT_FALSE(outcome.error) << body << ": " << outcome.error->text;
    me.reset();  // the last holder of the instance's property
  }
}

// A statement counts for the work it does: texts compared, copied or searched, lists walked, and
// every turn of every loop. Each snippet would otherwise run for many seconds within the budget.
TEST_F(NorvoLanguageTest, WorkOnLongTextsAndListsAndEveryLoopTurnCountAgainstTheBudget) {
  // s: a text of 1 MiB; big: a list of 100,000 items.
  const std::string prelude =
      "s = \"ab\"\rrepeat with i = 1 to 19\r  s = s & s\rend repeat\r"
      "big = []\rrepeat with i = 1 to 100000\r  add(big, i)\rend repeat\r";
  static const char* kCostly[] = {
      "repeat with i = 1 to 1000\r  if s = s then nothing\rend repeat",
      "repeat with i = 1 to 1000\r  if s < s then nothing\rend repeat",
      "repeat with i = 1 to 1000\r  t = s\rend repeat",
      "repeat with i = 1 to 1000\r  t = s & \"\"\rend repeat",
      "repeat with i = 1 to 1000\r  t = getPos(big, 0)\rend repeat",
      "x = [:]\rrepeat with i = 1 to 200\r  addProp(x, i, i)\rend repeat\r"
      "repeat with i = 1 to 100000\r  t = getaProp(x, 0)\rend repeat",
      "b = []\rrepeat with i = 1 to 20000\r  add(b, me)\rend repeat\r"
      "repeat with i = 1 to 1000\r  t = call(#nobody, b)\rend repeat",
      "repeat with i = 1 to 1000\r  do \"-- \" & s\rend repeat",
      // empty loops over a list turn too
      "small = []\rrepeat with i = 1 to 1100\r  add(small, i)\rend repeat\r"
      "repeat with x in small\r  repeat with y in small\r  end repeat\rend repeat",
  };
  for (const char* body : kCostly) {
    Interpreter::Outcome outcome = Run(prelude + body);
    ASSERT_TRUE(outcome.error) << body;
    EXPECT_THAT(outcome.error->text, ::testing::HasSubstr("statements in one event")) << body;
  }
  // The same work a few times is well within it.
  Interpreter::Outcome outcome =
      Run(prelude + "repeat with i = 1 to 10\r  if s = s then t = getPos(big, 0)\rend repeat\r"
                    "return count(s) + t");
  ASSERT_FALSE(outcome.error) << outcome.error->text;
  EXPECT_EQ(Describe(outcome.result), "1048576");
}

// The values that live during an event, those kept from earlier events included, are held to
// 256 MiB: each event here keeps 64 MiB more in a global.
TEST_F(NorvoLanguageTest, ValuesKeptAcrossEventsAreHeldToTheMemoryBudget) {
  const char* kGrow =
      "global g\rif voidP(g) then g = []\r"
      "s = \"ab\"\rrepeat with i = 1 to 19\r  s = s & s\rend repeat\r"
      "repeat with i = 1 to 64\r  add(g, s)\rend repeat";
  std::vector<std::string> errors;
  for (int event = 1; event <= 5; ++event) {
    Interpreter::Outcome outcome = interpreter.Do(kGrow);
    errors.push_back(outcome.error ? outcome.error->text : "");
  }
  for (int event = 0; event < 3; ++event) EXPECT_EQ(errors[event], "") << event + 1;
  EXPECT_THAT(errors[4], ::testing::HasSubstr("hold more than 256 MiB"));
  ASSERT_FALSE(interpreter.Do("global g\rg = VOID").error);  // freed, the next event runs
  EXPECT_FALSE(interpreter.Do(kGrow).error);
}

// A message quotes whole characters whatever bytes the script holds, and never more than a short
// piece of a long text.
TEST_F(NorvoLanguageTest, MessagesQuoteWholeCharactersAndShortPieces) {
  static const struct {
    std::string body;
    const char* quoted;  // what the message holds
  } kTexts[] = {
      {"x = \xC3\xA9", "'\xC3\xA9'"},                          // é, two bytes
      {"x = \xE2\x82\xAC", "'\xE2\x82\xAC'"},                  // €, three
      {"x = \xF0\x9F\x98\x80", "'\xF0\x9F\x98\x80'"},          // an emoji, four
      {"x = \xE9", "byte \\xE9"},                              // Latin-1 é: not UTF-8
      {"x = \xC3", "byte \\xC3"},                              // a sequence cut short
      {"x = 1 \"" + std::string(100000, 'a') + "\"", "aaa..."},  // a long text cut
      {"do \"x = \" & QUOTE & \"\xE9\" & QUOTE & \" 1\"", "\"x = \"\\xE9\" 1\""},
      // script errors quote the values they name the same way
      {"return member(\"caf\xE9" + std::string(100000, 'a') + "\")", "named \"caf\\xE9aaa"},
      {"return getProp([#a: 1], \"\xE9\")", "no property \\xE9"},
  };
  for (const auto& c : kTexts) {
    Interpreter::Outcome outcome = Run(c.body);
    ASSERT_TRUE(outcome.error) << c.body.substr(0, 40);
    EXPECT_THAT(outcome.error->text, ::testing::HasSubstr(c.quoted)) << c.body.substr(0, 40);
    EXPECT_LT(outcome.error->text.size(), 300u);
  }
}

// The trees of the scripts read stay as long as the interpreter; together they are held to the
// memory budget, so a movie of dense scripts, each within its own limit, cannot take gigabytes.
TEST_F(NorvoLanguageTest, TheTreesOfAllScriptsReadAreHeldToTheMemoryBudget) {
  std::string line = "  x = 0";
  for (int i = 0; i < 995; ++i) line += "+0";
  line += "\r";
  std::string dense = "on a me\r";
  while (dense.size() + line.size() + 4 <= Interpreter::kMaxScriptLength) dense += line;
  dense += "end\r";
  ASSERT_LE(dense.size(), Interpreter::kMaxScriptLength);
  int read = 0;
  std::optional<ScriptError> error;
  for (int32_t number = 1; number <= 8 && !error; ++number) {
    if (interpreter.Compile({2, number}, dense, &error)) ++read;
  }
  ASSERT_TRUE(error) << read << " scripts of 1 MiB read";
  EXPECT_THAT(error->text, ::testing::HasSubstr("MiB once read"));
  EXPECT_GE(read, 1);  // a whole member's script fits on its own
  EXPECT_LT(read, 8);
}

}  // namespace

