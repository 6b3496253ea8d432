// The movie's cast as the module reaches it: member numbering, member creation and properties,
// movie properties, and the insertion point the asset callback offers.
#include <gtest/gtest.h>

#include "support/movie_fixture.h"

using namespace hostsim;

namespace {

// Drives the cast of a simulated movie through the ops tables, the way a module calls them, and
// compares the answers with the model behind them. Tests put state straight into `model`, call
// through `movie`, a cast library or a member, and then look at the returned code, the out
// location and the model. Interface pointers obtained on the way are released by hand, and values
// built with Make are dropped by hand. The derived fixtures add property access through HostValue
// and the insertion point of an asset callback.
class MovieCastTest : public MovieFixture {
 protected:
  // Writes to the model without going through CreateMember, so a test can set up gaps and any
  // numbering it likes. Indexing creates the entry, and only cast library 1 is filled.
  void AddMembers(std::initializer_list<int32_t> numbers, const char* type = "bitmap") {
    for (int32_t n : numbers) model.castLibs[1].members[n].type = type;
  }
  // The result starts at -1, which no test expects, so a call that leaves the out location alone
  // shows up as a mismatch.
  int32_t NextFree(CastLibrary* lib, int32_t after, ResultCode* code = nullptr) {
    int32_t next = -1;
    ResultCode answer = lib->ops->NextFreeMember(lib, after, &next);
    if (code) *code = answer;
    return next;
  }
};

TEST_F(MovieCastTest, NextFreeMemberSkipsUsedNumbers) {
  AddMembers({1, 2, 3, 5, 6, 9});
  CastLibrary* lib = CastLib(1);
  static const struct {
    int32_t after;
    int32_t want;
  } kCases[] = {{0, 4}, {-3, 4}, {3, 4}, {4, 7}, {5, 7}, {7, 8}, {8, 10}, {9, 10}, {100, 101}};
  // The search starts strictly after the given number. With 1, 2, 3, 5, 6 and 9 used, after 4 it
  // passes 5 and 6 and gives 7, although 4 itself is free. A negative start behaves like 0, and a
  // start beyond the last member gives the next number, 100 to 101.
  for (const auto& c : kCases) {
    EXPECT_EQ(NextFree(lib, c.after), c.want) << "after " << c.after;
  }
  lib->ops->Release(lib);
}

TEST_F(MovieCastTest, NextFreeMemberFailsWhenTheCastIsFull) {
  // With the limit at 3, members 1 to 3 fill the whole range and no number is left to offer.
  model.maxMembers = 3;
  AddMembers({1, 2, 3});
  CastLibrary* lib = CastLib(1);
  ResultCode code = 0;
  // The helper starts from -1, so 0 here shows that the failing call still writes its out
  // location.
  EXPECT_EQ(NextFree(lib, 0, &code), 0);
  EXPECT_EQ(code, kErrMovieNoFreeMember);
  lib->ops->Release(lib);
}

TEST_F(MovieCastTest, CreateMemberTakesOnlyFreeNumbersAndKnownTypes) {
  CastLibrary* lib = CastLib(1);
  EXPECT_EQ(lib->ops->CreateMember(lib, 4, Sym("bitmap")), kOk);
  EXPECT_EQ(lib->ops->CreateMember(lib, 5, Sym("SCRIPT")), kOk);  // symbols ignore case
  // A taken number is refused even when the type asked for differs from the type of the member
  // that holds it.
  EXPECT_EQ(lib->ops->CreateMember(lib, 4, Sym("script")), kErrMovieMemberExists);
  EXPECT_EQ(lib->ops->CreateMember(lib, 6, Sym("sound")), kErrMovieBadType);
  EXPECT_EQ(lib->ops->CreateMember(lib, 0, Sym("bitmap")), kErrMovieBadNumber);
  EXPECT_EQ(lib->ops->CreateMember(lib, model.maxMembers + 1, Sym("bitmap")), kErrMovieBadNumber);
  // Two entries mean the four refused calls left nothing behind. The count has to be checked
  // before the lines below, because indexing `members` would create a missing entry.
  ASSERT_EQ(model.castLibs[1].members.size(), 2u);
  EXPECT_EQ(model.castLibs[1].members[4].type, "bitmap");
  EXPECT_EQ(model.castLibs[1].members[5].type, "script");
  // The member just created is taken; the next free number moves past it.
  EXPECT_EQ(NextFree(lib, 3), 6);

  CastMember* member = nullptr;
  // Member 7 was never created, so the lookup must fail and hand out no pointer that would need
  // releasing.
  EXPECT_EQ(lib->ops->GetMember(lib, 7, &member), kErrMovieNoSuchMember);
  EXPECT_EQ(member, nullptr);
  ASSERT_EQ(lib->ops->GetMember(lib, 4, &member), kOk);
  ASSERT_NE(member, nullptr);
  member->ops->Release(member);
  lib->ops->Release(lib);
}

TEST_F(MovieCastTest, GetCastLibraryKnowsOnlyExistingLibraries) {
  CastLibrary* lib = reinterpret_cast<CastLibrary*>(&model);  // must be overwritten with none
  EXPECT_EQ(movie->ops->GetCastLibrary(movie, 2, &lib), kErrMovieNoSuchCastLib);
  EXPECT_EQ(lib, nullptr);
  model.EnsureCastLib(2);
  lib = CastLib(2);
  CastLibrary* first = CastLib(1);
  // Number 1 is created in library 2 while library 1 stays empty, which shows that each library
  // keeps its own numbering.
  ASSERT_EQ(lib->ops->CreateMember(lib, 1, Sym("bitmap")), kOk);
  EXPECT_EQ(model.castLibs[2].members.count(1), 1u);
  EXPECT_TRUE(model.castLibs[1].members.empty());
  first->ops->Release(first);
  lib->ops->Release(lib);
}

class MemberPropTest : public MovieCastTest {
 protected:
  // Gives the caller a reference that it must release. The library is released before the member
  // is returned, so the member has to stay usable without the caller holding its library.
  CastMember* Member(int32_t number) {
    CastLibrary* lib = CastLib(1);
    CastMember* member = nullptr;
    EXPECT_EQ(lib->ops->GetMember(lib, number, &member), kOk);
    lib->ops->Release(lib);
    return member;
  }
  // The value is dropped right after the call, so whatever a test reads back later must come from
  // what the member stored and not from this handle.
  ResultCode Set(CastMember* member, const char* name, Value value) {
    HostValue v = Make(std::move(value));
    ResultCode code = member->ops->SetMemberProp(member, Sym(name), &v);
    Drop(v);
    return code;
  }
  Value Get(CastMember* member, const char* name, ResultCode* code = nullptr) {
    // Starts out zeroed because Take runs whatever the call answered.
    HostValue v{};
    ResultCode answer = member->ops->GetMemberProp(member, Sym(name), &v);
    if (code) *code = answer;
    return Take(v);
  }
};

TEST_F(MemberPropTest, BitmapPropertiesAreStoredAndReadBack) {
  AddMembers({1});
  CastMember* member = Member(1);
  EXPECT_EQ(Set(member, "name", std::string("nav_home.gif")), kOk);
  EXPECT_EQ(Set(member, "regPoint", HostPoint{25, 50}), kOk);
  EXPECT_EQ(Set(member, "useAlpha", 1), kOk);
  EXPECT_EQ(Set(member, "dither", 1), kOk);
  const MemberData& data = model.castLibs[1].members[1];
  EXPECT_EQ(data.name, "nav_home.gif");
  // Stops the test when the point is unset, since the next lines read through it. HostPoint lists
  // v before h, so {25, 50} is v 25 and h 50.
  ASSERT_TRUE(data.regPoint);
  EXPECT_EQ(data.regPoint->v, 25);
  EXPECT_EQ(data.regPoint->h, 50);
  EXPECT_EQ(data.useAlpha, 1);
  EXPECT_EQ(data.dither, 1);
  EXPECT_EQ(std::get<std::string>(Get(member, "name")), "nav_home.gif");
  const HostPoint reg = std::get<HostPoint>(Get(member, "regPoint"));
  EXPECT_EQ(reg.v, 25);
  EXPECT_EQ(reg.h, 50);
  EXPECT_EQ(std::get<int32_t>(Get(member, "useAlpha")), 1);
  member->ops->Release(member);
}

TEST_F(MemberPropTest, UnsetPropertiesStayAbsentAndReadAsDefaults) {
  AddMembers({1});
  CastMember* member = Member(1);
  EXPECT_EQ(std::get<int32_t>(Get(member, "useAlpha")), 0);
  EXPECT_EQ(std::get<std::string>(Get(member, "name")), "");
  const MemberData& data = model.castLibs[1].members[1];
  // Both reads above answered a default, 0 and the empty text. The fields must still be unset
  // afterwards: the default is made up for the reader and never written into the member.
  EXPECT_FALSE(data.name || data.regPoint || data.useAlpha || data.dither);
  member->ops->Release(member);
}

TEST_F(MemberPropTest, ScriptPropertiesTakeASymbolTypeAndText) {
  AddMembers({2}, "script");
  CastMember* member = Member(2);
  HostValue score = Make(SymbolValue{Sym("score")});
  EXPECT_EQ(member->ops->SetMemberProp(member, Sym("scriptType"), &score), kOk);
  Drop(score);
  EXPECT_EQ(Set(member, "scriptText", std::string("on exitFrame me\rgo the frame\rend")), kOk);
  // The model keeps the script type as the symbol's name, while reading the property gives a
  // symbol again, whose id has to be turned back into a name. The carriage returns in the script
  // text are stored unchanged.
  EXPECT_EQ(model.castLibs[1].members[2].scriptType, "score");
  EXPECT_EQ(model.castLibs[1].members[2].scriptText, "on exitFrame me\rgo the frame\rend");
  EXPECT_EQ(host.symbols().Name(std::get<SymbolValue>(Get(member, "scriptType")).id), "score");
  member->ops->Release(member);
}

TEST_F(MemberPropTest, RefusedWritesChangeNothing) {
  AddMembers({1});
  AddMembers({2}, "script");
  CastMember* bitmap = Member(1);
  CastMember* script = Member(2);
  // Three refusals are told apart. A value of the wrong kind is a bad value, a property that
  // belongs to the other member type is a bad type, and anything else is no such property. "width"
  // falls into the last group for writing, although a bitmap with media answers it when read.
  // Symbol 0 is refused although its kind is right.
  static const struct {
    bool onBitmap;
    const char* property;
    Value value;
    ResultCode want;
  } kCases[] = {
      {true, "name", 7, kErrMovieBadValue},
      {true, "regPoint", std::string("0,0"), kErrMovieBadValue},
      {true, "useAlpha", HostPoint{1, 1}, kErrMovieBadValue},
      {true, "scriptText", std::string("x"), kErrMovieBadType},
      {true, "width", 10, kErrMovieNoSuchProperty},
      {true, "colour", 1, kErrMovieNoSuchProperty},
      {false, "regPoint", HostPoint{1, 1}, kErrMovieBadType},
      {false, "dither", 1, kErrMovieBadType},
      {false, "scriptType", std::string("score"), kErrMovieBadValue},  // a text, not a symbol
      {false, "scriptType", SymbolValue{0}, kErrMovieBadValue},
  };
  for (const auto& c : kCases) {
    CastMember* member = c.onBitmap ? bitmap : script;
    EXPECT_EQ(Set(member, c.property, c.value), c.want) << c.property;
  }
  // A value that was dropped already is no value.
  HostValue gone = Make(std::string("late"));
  Drop(gone);
  EXPECT_EQ(bitmap->ops->SetMemberProp(bitmap, Sym("name"), &gone), kErrMovieBadValue);

  const MemberData& b = model.castLibs[1].members[1];
  const MemberData& s = model.castLibs[1].members[2];
  // Covers the table and the dropped text alike: neither the number 7 nor "late" may have reached
  // the name.
  EXPECT_FALSE(b.name || b.regPoint || b.useAlpha || b.dither || b.scriptText);
  EXPECT_FALSE(s.regPoint || s.dither || s.scriptType);
  bitmap->ops->Release(bitmap);
  script->ops->Release(script);
}

TEST_F(MemberPropTest, AttachMediaNamesARecordOfTheMediaTable) {
  AddMembers({1});
  AddMembers({2}, "script");
  MediaRecord record;
  record.format = "png";
  record.width = 101;
  record.height = 50;
  const int32_t index = model.media->Add(record);
  CastMember* bitmap = Member(1);
  CastMember* script = Member(2);
  HostValue media = Make(MediaValue{index});
  // One past the index just handed out, so it names no record in the table.
  HostValue bogus = Make(MediaValue{index + 1});
  HostValue text = Make(std::string("png"));
  EXPECT_EQ(bitmap->ops->AttachMedia(bitmap, &bogus), kErrMovieBadValue);
  EXPECT_EQ(bitmap->ops->AttachMedia(bitmap, &text), kErrMovieBadValue);
  EXPECT_EQ(script->ops->AttachMedia(script, &media), kErrMovieBadType);
  // The three refused calls come first, so -1 here shows that none of them touched the member
  // before the valid attach below.
  EXPECT_EQ(model.castLibs[1].members[1].media, -1);
  EXPECT_EQ(bitmap->ops->AttachMedia(bitmap, &media), kOk);
  EXPECT_EQ(model.castLibs[1].members[1].media, index);
  // Nobody set a width or height on the member; 101 and 50 come from the attached record.
  EXPECT_EQ(std::get<int32_t>(Get(bitmap, "width")), 101);
  EXPECT_EQ(std::get<int32_t>(Get(bitmap, "height")), 50);
  Drop(media);
  Drop(bogus);
  Drop(text);
  bitmap->ops->Release(bitmap);
  script->ops->Release(script);
}

TEST_F(MovieCastTest, MoviePropertiesReadAndWrite) {
  model.frame = 7;
  model.activeCastLib = 2;
  model.EnsureCastLib(2);
  HostValue v{};
  ASSERT_EQ(movie->ops->GetMovieProp(movie, Sym("frame"), &v), kOk);
  EXPECT_EQ(std::get<int32_t>(Take(v)), 7);
  ASSERT_EQ(movie->ops->GetMovieProp(movie, Sym("ACTIVECASTLIB"), &v), kOk);
  EXPECT_EQ(std::get<int32_t>(Take(v)), 2);

  // The value stays 2 but can no longer be read. The failed read must leave `v` empty, as its zero
  // data shows.
  model.activeCastLibReadable = false;
  EXPECT_EQ(movie->ops->GetMovieProp(movie, Sym("activeCastLib"), &v), kErrMovieUnreadable);
  EXPECT_EQ(v.data, 0u);
  EXPECT_EQ(movie->ops->GetMovieProp(movie, Sym("tempo"), &v), kErrMovieNoSuchProperty);

  HostValue frame = Make(12);
  EXPECT_EQ(movie->ops->SetMovieProp(movie, Sym("frame"), &frame), kOk);
  EXPECT_EQ(model.frame, 12);
  Drop(frame);
  // Frame 0 has the right kind but is out of range, while the text "3" is not converted to a
  // number. Library 9 was never made. The selection is refused as text even though it is spelled
  // like a list.
  static const struct {
    const char* property;
    Value value;
    ResultCode want;
  } kRefused[] = {
      {"frame", 0, kErrMovieBadNumber},
      {"frame", std::string("3"), kErrMovieBadValue},
      {"activeCastLib", 9, kErrMovieNoSuchCastLib},
      {"scoreSelection", std::string("[[1, 1, 2, 2]]"), kErrMovieBadValue},
  };
  for (const auto& c : kRefused) {
    HostValue value = Make(c.value);
    EXPECT_EQ(movie->ops->SetMovieProp(movie, Sym(c.property), &value), c.want) << c.property;
    Drop(value);
  }
  // 12 is the value from the one accepted write, so none of the refused ones took effect.
  EXPECT_EQ(model.frame, 12);
  EXPECT_EQ(model.activeCastLib, 2);
}

TEST_F(MovieCastTest, InjectedFaultAnswersTheCodeAndEmptiesTheOutLocation) {
  const ResultCode injected = Code(0x80049999u);
  Faults::FailOperation("Movie.GetMovieProp", injected);
  // Filled with 7s so that the zeros below can only come from the call itself.
  HostValue v{7, 7};
  EXPECT_EQ(movie->ops->GetMovieProp(movie, Sym("frame"), &v), injected);
  EXPECT_EQ(v.kind, 0u);
  EXPECT_EQ(v.data, 0u);
  Faults::FailOperation("CastLibrary.CreateMember", injected);
  CastLibrary* lib = CastLib(1);
  EXPECT_EQ(lib->ops->CreateMember(lib, 1, Sym("bitmap")), injected);
  // The injected code replaces the work: member 1 was not created first and then reported as
  // failed.
  EXPECT_TRUE(model.castLibs[1].members.empty());
  lib->ops->Release(lib);
}

// A missing out pointer is the caller's fault, answered with the stand-in's own code: the
// module's ErrBadArgument would make a host refusal look like one of the module's.
TEST_F(MovieCastTest, MissingPointersAreRefusedWithTheHostsOwnCode) {
  CastLibrary* lib = CastLib(1);
  ScoreAccess* score = nullptr;
  ASSERT_EQ(movie->ops->GetScoreAccess(movie, &score), kOk);
  // The calls run while this table is being built, so `lib` and `score` must be live here and are
  // released only after the loop. The table holds this run's answers and is therefore not static
  // like the others.
  const struct {
    const char* call;
    ResultCode answer;
  } kCases[] = {
      {"Movie.Lookup without out", movie->ops->Lookup(movie, &kHostApplicationId, nullptr)},
      {"Movie.Lookup without id", [&] {
         // A valid out location, so the missing id is the only thing wrong with this call.
         void* out = movie;
         return movie->ops->Lookup(movie, nullptr, &out);
       }()},
      {"HostApplication.GetActiveMovie", app->ops->GetActiveMovie(app, nullptr)},
      {"Movie.GetMovieProp", movie->ops->GetMovieProp(movie, Sym("frame"), nullptr)},
      {"Movie.GetCastLibrary", movie->ops->GetCastLibrary(movie, 1, nullptr)},
      {"Movie.GetScoreAccess", movie->ops->GetScoreAccess(movie, nullptr)},
      {"CastLibrary.NextFreeMember", lib->ops->NextFreeMember(lib, 0, nullptr)},
      {"CastLibrary.GetMember", lib->ops->GetMember(lib, 1, nullptr)},
      {"ScoreAccess.SetScoreEditOption", score->ops->SetScoreEditOption(score, nullptr)},
      {"ScoreAccess.GetScriptSprite", score->ops->GetScriptSprite(score, nullptr)},
  };
  for (const auto& c : kCases) EXPECT_EQ(c.answer, kHostErrBadArgument) << c.call;
  score->ops->Release(score);
  lib->ops->Release(lib);
}

class ImportTargetTest : public MovieCastTest {
 protected:
  // Makes a new callback for each call, so every answer reflects the model as the test has just
  // set it. Both references are given back here. Without a target the code is ErrNoSuchInterface
  // and the point stays at {-1, -1}.
  InsertionPoint Point(ResultCode* code = nullptr) {
    auto callback = MakeAssetCallback(model);
    AssetCallback* abi = callback->Handout<AssetCallback>();
    void* target = nullptr;
    EXPECT_EQ(abi->ops->Lookup(abi, &kImportTargetId, &target), kOk);
    InsertionPoint point{-1, -1};
    auto* t = static_cast<ImportTarget*>(target);
    ResultCode answer = t ? t->ops->GetInsertionPoint(t, &point) : ErrNoSuchInterface;
    if (code) *code = answer;
    if (t) t->ops->Release(t);
    abi->ops->Release(abi);
    return point;
  }
};

TEST_F(ImportTargetTest, InsertionPointIsTheFirstFreeMemberOrTheChosenOne) {
  InsertionPoint p = Point();
  EXPECT_EQ(p.castLib, 1);
  EXPECT_EQ(p.member, 1);
  AddMembers({1, 2, 4});
  EXPECT_EQ(Point().member, 3);
  // Number 3 is still the first free one, so 5 shows that the chosen number wins over the search.
  model.insertAt = 5;
  EXPECT_EQ(Point().member, 5);
}

TEST_F(ImportTargetTest, InsertionPointFollowsTheTargetCastLibrary) {
  // Library 2 has member 1 and library 1 is empty, so the member number alone tells which library
  // was searched: 2 for the active one, 1 after the fallback.
  model.EnsureCastLib(2).members[1].type = "bitmap";
  model.activeCastLib = 2;
  InsertionPoint p = Point();
  EXPECT_EQ(p.castLib, 2);
  EXPECT_EQ(p.member, 2);
  // Unreadable "activeCastLib": the import's rule, cast library 1.
  model.activeCastLibReadable = false;
  p = Point();
  EXPECT_EQ(p.castLib, 1);
  EXPECT_EQ(p.member, 1);
}

TEST_F(ImportTargetTest, AssetCallbackKnowsOnlyItsInterfaces) {
  auto callback = MakeAssetCallback(model);
  AssetCallback* abi = callback->Borrow<AssetCallback>();
  // Starts as a valid pointer, so the null below proves that a failed lookup clears it.
  void* out = abi;
  EXPECT_EQ(abi->ops->Lookup(abi, &kHostApplicationId, &out), ErrNoSuchInterface);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(abi->ops->Lookup(abi, &kAssetCallbackId, &out), kOk);
  EXPECT_EQ(out, abi);
  // Borrow and the failed lookup added no reference; the one counted here belongs to the
  // successful lookup and is released next.
  EXPECT_EQ(callback->references(), 1);
  abi->ops->Release(abi);
  EXPECT_EQ(callback->references(), 0);
}

}  // namespace
