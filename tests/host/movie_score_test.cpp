// The score as the module writes it: frame edits through ScoreAccess and its sprites, the
// selection as "String" gives it, and the script-list statements "do" runs.
#include <gtest/gtest.h>

#include "support/movie_fixture.h"

using namespace hostsim;

namespace {

// The tests make changes through the function tables of `movie` and `score` and check most results
// straight in `model`, so a check seldom relies on the interface that made the change. An edit
// session runs in a fixed order: SetEditFrame, BeginFrameEdits, cell edits, StoreFrame for each
// frame to keep, then EndFrameEdits.
class MovieScoreTest : public MovieFixture {
 protected:
  void SetUp() override {
    // The base set-up has to come first, as the next line already calls through `movie`.
    MovieFixture::SetUp();
    ASSERT_EQ(movie->ops->GetScoreAccess(movie, &score), kOk);
    // Members 1 and 2 are bitmaps and 12 and 14 are scripts. Number 13 is left out on purpose for
    // the tests that name a missing member; defining it here would break them.
    auto& members = model.castLibs[1].members;
    members[1].type = "bitmap";
    members[2].type = "bitmap";
    members[12].type = "script";
    members[14].type = "script";
  }
  void TearDown() override {
    // `score` is still null if GetScoreAccess failed, because TearDown runs even after a fatal
    // failure in SetUp. It is released before the base fixture takes the movie down.
    if (score) score->ops->Release(score);
    MovieFixture::TearDown();
  }
  // The host value is dropped whether or not the call succeeds, so the argument stays the caller's
  // to free. The code is returned unchecked because many tests expect a refusal.
  ResultCode SetProp(ScoreSprite* sprite, const char* name, Value value) {
    HostValue v = Make(std::move(value));
    ResultCode code = sprite->ops->SetSpriteProp(sprite, Sym(name), &v);
    Drop(v);
    return code;
  }
  // A failed read is recorded under the property's name but does not end the test; `v` starts out
  // empty, so Take has something defined to convert.
  Value GetProp(ScoreSprite* sprite, const char* name) {
    HostValue v{};
    EXPECT_EQ(sprite->ops->GetSpriteProp(sprite, Sym(name), &v), kOk) << name;
    return Take(v);
  }
  // The caller must release the sprite. It can only be had between BeginFrameEdits and
  // EndFrameEdits; a failed call records a failure and gives null.
  ScoreSprite* Channel(int32_t channel) {
    ScoreSprite* sprite = nullptr;
    EXPECT_EQ(score->ops->GetChannelSprite(score, channel, &sprite), kOk);
    return sprite;
  }
  // Writes member `member` into `channel` of the edit frame.
  void Place(int32_t channel, int32_t member) {
    ScoreSprite* sprite = Channel(channel);
    // A fatal assertion leaves only this helper, not the test that called it, so the caller goes
    // on after the failure.
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(SetProp(sprite, "member", MemberRef{1, member}), kOk);
    sprite->ops->Release(sprite);
  }
  // Fills channel `channel` of frames first..last with `member`, as stored frames.
  // One sprite span, as the score writer writes it: "tweened" 0 in its first frame, 1 after.
  void Fill(int32_t channel, int32_t member, int32_t first, int32_t last) {
    for (int32_t f = first; f <= last; ++f) {
      model.frames[f].sprites[channel].member = {1, member};
      // The 0 marks where a span starts. Two calls for frames 1 to 3 and 4 to 6 with the same
      // member therefore make two sprites, since frame 4 gets 0 again.
      model.frames[f].sprites[channel].tweened = f == first ? 0 : 1;
    }
  }
  // Any result that is not text becomes "<no text>", so a failed call shows up as a readable
  // mismatch instead of an exception.
  std::string StringOf(Value value, ResultCode* code = nullptr) {
    HostValue argument = Make(std::move(value));
    HostValue result{};
    ResultCode answer = movie->ops->CallHandler(movie, Sym("String"), 1, &argument, &result);
    if (code) *code = answer;
    Drop(argument);
    Value text = Take(result);
    auto* s = std::get_if<std::string>(&text);
    return s ? *s : "<no text>";
  }
  // No place for a result is passed, as the tests look only at the code and at what the statement
  // did to `model`.
  ResultCode Do(const std::string& statement) {
    HostValue argument = Make(statement);
    ResultCode code = movie->ops->CallHandler(movie, Sym("do"), 1, &argument, nullptr);
    Drop(argument);
    return code;
  }

  // A reference held from SetUp to TearDown; tests use it without releasing it.
  ScoreAccess* score = nullptr;
};

TEST_F(MovieScoreTest, CellEditsBecomeVisibleAtStoreFrameAndTheEditFrameMovesOn) {
  int32_t option = 1;
  EXPECT_EQ(score->ops->SetScoreEditOption(score, &option), kOk);
  EXPECT_EQ(model.scoreEditOption, 1);
  ASSERT_EQ(score->ops->SetEditFrame(score, 3), kOk);
  ASSERT_EQ(score->ops->BeginFrameEdits(score), kOk);

  ScoreSprite* sprite = Channel(2);
  ASSERT_NE(sprite, nullptr);
  EXPECT_EQ(SetProp(sprite, "member", MemberRef{1, 1}), kOk);
  // Points are vertical first: {48, 120} is read back below as v 48 and h 120.
  EXPECT_EQ(SetProp(sprite, "loc", HostPoint{48, 120}), kOk);
  EXPECT_EQ(SetProp(sprite, "size", HostPoint{24, 90}), kOk);
  EXPECT_EQ(SetProp(sprite, "tweened", 0), kOk);
  EXPECT_EQ(SetProp(sprite, "scorecolor", 3), kOk);
  // The edit frame's buffer shows the change; the score does not have it yet.
  EXPECT_EQ(std::get<MemberRef>(GetProp(sprite, "member")).member, 1);
  EXPECT_EQ(model.Cell(3, 2), nullptr);

  ASSERT_EQ(score->ops->StoreFrame(score), kOk);
  const SpriteCell* cell = model.Cell(3, 2);
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(cell->member.member, 1);
  EXPECT_EQ(cell->loc.v, 48);
  EXPECT_EQ(cell->loc.h, 120);
  EXPECT_EQ(cell->size.v, 24);
  EXPECT_EQ(cell->size.h, 90);
  EXPECT_EQ(cell->scorecolor, 3);
  // The sprite belonged to frame 3, which is stored; it no longer edits anything.
  EXPECT_EQ(SetProp(sprite, "tweened", 1), kErrMovieStaleSprite);
  // A stale sprite refuses edits but is still a held reference, so it has to be released all the
  // same.
  sprite->ops->Release(sprite);

  // The next cell written lands in frame 4.
  Place(2, 2);
  ASSERT_EQ(score->ops->StoreFrame(score), kOk);
  ASSERT_NE(model.Cell(4, 2), nullptr);
  EXPECT_EQ(model.Cell(4, 2)->member.member, 2);
  // Frame 3 is read again after the second store, to show that writing frame 4 left it alone.
  EXPECT_EQ(model.Cell(3, 2)->member.member, 1);
  EXPECT_EQ(model.Cell(3, 2)->tweened, 0);

  EXPECT_EQ(score->ops->EndFrameEdits(score), kOk);
  EXPECT_EQ(score->ops->CommitScoreEdits(score), kOk);
  // Two frames were stored but the count is 1: it follows CommitScoreEdits, not StoreFrame.
  EXPECT_EQ(model.scoreCommits, 1);
  // By now the edit frame is 5, with nothing written in it, so ending the session drops nothing.
  // For the same reason the last frame below is 4 and not 5.
  EXPECT_EQ(model.droppedCellEdits, 0);
  EXPECT_EQ(model.LastFrame(), 4);
}

TEST_F(MovieScoreTest, ChangesNotStoredAreDroppedAtEndFrameEdits) {
  ASSERT_EQ(score->ops->SetEditFrame(score, 5), kOk);
  ASSERT_EQ(score->ops->BeginFrameEdits(score), kOk);
  Place(1, 1);
  EXPECT_EQ(score->ops->EndFrameEdits(score), kOk);
  EXPECT_EQ(model.droppedCellEdits, 1);
  EXPECT_EQ(model.Cell(5, 1), nullptr);
  // 0 means an empty score: editing frame 5 without storing it does not lengthen the score.
  EXPECT_EQ(model.LastFrame(), 0);
}

TEST_F(MovieScoreTest, EditsReadWhatTheScoreAlreadyHoldsAndKeepIt) {
  Fill(2, 1, 1, 1);
  model.frames[1].sprites[2].scorecolor = 4;
  ASSERT_EQ(score->ops->SetEditFrame(score, 1), kOk);
  ASSERT_EQ(score->ops->BeginFrameEdits(score), kOk);
  ScoreSprite* occupied = Channel(2);
  ScoreSprite* empty = Channel(3);
  EXPECT_EQ(std::get<MemberRef>(GetProp(occupied, "member")).member, 1);
  // An empty channel still gives a sprite; its member reads as number 0 instead of the read
  // failing.
  EXPECT_EQ(std::get<MemberRef>(GetProp(empty, "member")).member, 0);
  occupied->ops->Release(occupied);
  empty->ops->Release(empty);
  Place(3, 2);
  ASSERT_EQ(score->ops->StoreFrame(score), kOk);
  // Only channel 3 was written, so storing the frame must carry over channel 2 whole, including a
  // scorecolor that no sprite call touched.
  EXPECT_EQ(model.Cell(1, 2)->member.member, 1);
  EXPECT_EQ(model.Cell(1, 2)->scorecolor, 4);
  EXPECT_EQ(model.Cell(1, 3)->member.member, 2);
  EXPECT_EQ(score->ops->EndFrameEdits(score), kOk);
}

TEST_F(MovieScoreTest, FrameScriptCellTakesOnlyScriptMembers) {
  ASSERT_EQ(score->ops->SetEditFrame(score, 5), kOk);
  ASSERT_EQ(score->ops->BeginFrameEdits(score), kOk);
  ScoreSprite* cell = nullptr;
  ASSERT_EQ(score->ops->GetScriptSprite(score, &cell), kOk);
  // Member 1 exists but is a bitmap, so its type is at fault; member 13 on the next line does not
  // exist at all, which gives a different code.
  EXPECT_EQ(SetProp(cell, "script", MemberRef{1, 1}), kErrMovieBadType);
  EXPECT_EQ(SetProp(cell, "script", MemberRef{1, 13}), kErrMovieNoSuchMember);
  EXPECT_EQ(SetProp(cell, "loc", HostPoint{0, 0}), kErrMovieNoSuchProperty);
  EXPECT_EQ(SetProp(cell, "script", MemberRef{1, 12}), kOk);
  cell->ops->Release(cell);
  ASSERT_EQ(score->ops->StoreFrame(score), kOk);
  EXPECT_EQ(model.frames[5].script.member, 12);
  // The frame script is kept apart from the sprite channels, so setting it creates no channel
  // cell, yet it is enough to make frame 5 the last frame.
  EXPECT_EQ(model.frames[5].sprites.size(), 0u);
  EXPECT_EQ(model.LastFrame(), 5);
  EXPECT_EQ(score->ops->EndFrameEdits(score), kOk);
}

TEST_F(MovieScoreTest, CellAccessIsRefusedOutsideEditsAndOutOfRange) {
  // A bogus pointer that is not null, and is not used as a sprite, shows that the refused call
  // itself sets the output to null.
  ScoreSprite* sprite = reinterpret_cast<ScoreSprite*>(score);
  EXPECT_EQ(score->ops->GetChannelSprite(score, 1, &sprite), kErrMovieNotEditing);
  EXPECT_EQ(sprite, nullptr);
  EXPECT_EQ(score->ops->GetScriptSprite(score, &sprite), kErrMovieNotEditing);
  EXPECT_EQ(score->ops->StoreFrame(score), kErrMovieNotEditing);
  EXPECT_EQ(score->ops->EndFrameEdits(score), kErrMovieNotEditing);
  EXPECT_EQ(score->ops->SetEditFrame(score, 0), kErrMovieBadNumber);
  ASSERT_EQ(score->ops->BeginFrameEdits(score), kOk);
  EXPECT_EQ(score->ops->GetChannelSprite(score, 0, &sprite), kErrMovieBadNumber);
  EXPECT_EQ(score->ops->GetChannelSprite(score, model.maxChannels + 1, &sprite),
            kErrMovieBadNumber);
  EXPECT_EQ(sprite, nullptr);

  // Channels run from 1 to maxChannels, so the highest one must work where one more was refused
  // above.
  sprite = Channel(model.maxChannels);
  // Each row fails for its own reason: a missing member or cast library, a value of the wrong
  // kind, a number out of range, a member of the wrong type, or an unknown property.
  static const struct {
    const char* property;
    Value value;
    ResultCode want;
  } kRefused[] = {
      {"member", MemberRef{1, 99}, kErrMovieNoSuchMember},
      {"member", MemberRef{3, 1}, kErrMovieNoSuchMember},
      {"member", 1, kErrMovieBadValue},
      {"loc", 5, kErrMovieBadValue},
      {"scorecolor", 6, kErrMovieBadValue},
      {"scorecolor", -1, kErrMovieBadValue},
      {"script", MemberRef{1, 2}, kErrMovieBadType},
      {"blend", 100, kErrMovieNoSuchProperty},
  };
  for (const auto& c : kRefused) {
    EXPECT_EQ(SetProp(sprite, c.property, c.value), c.want) << c.property;
  }
  sprite->ops->Release(sprite);
  ASSERT_EQ(score->ops->StoreFrame(score), kOk);
  // Refused values leave nothing behind in the frame's buffer, so storing the frame adds no cell
  // and the score stays empty.
  EXPECT_EQ(model.LastFrame(), 0);
  EXPECT_EQ(score->ops->EndFrameEdits(score), kOk);
}

// The score holds frames 1 to maxFrames: the last one can be stored, the frame after it cannot.
TEST_F(MovieScoreTest, TheLastFrameIsStoredAndTheOneAfterItRefused) {
  EXPECT_EQ(score->ops->SetEditFrame(score, model.maxFrames + 1), kErrMovieBadNumber);
  ASSERT_EQ(score->ops->SetEditFrame(score, model.maxFrames), kOk);
  ASSERT_EQ(score->ops->BeginFrameEdits(score), kOk);
  ScoreSprite* sprite = Channel(1);
  ASSERT_EQ(SetProp(sprite, "member", MemberRef{1, 1}), kOk);
  sprite->ops->Release(sprite);
  EXPECT_EQ(score->ops->StoreFrame(score), kOk);
  EXPECT_EQ(model.LastFrame(), model.maxFrames);
  // The store above moved the edit frame to maxFrames + 1, so this one is refused for its number.
  // The session is still open, which is why EndFrameEdits succeeds afterwards.
  EXPECT_EQ(score->ops->StoreFrame(score), kErrMovieBadNumber);
  EXPECT_EQ(model.LastFrame(), model.maxFrames);
  EXPECT_EQ(score->ops->EndFrameEdits(score), kOk);
}

TEST_F(MovieScoreTest, StringWritesValuesAsTheHostDoes) {
  static const struct {
    const char* selection;
    const char* want;
  } kSelections[] = {
      {"[[3, 4, 10, 20]]", "[[3, 4, 10, 20]]"},
      {"[[1,1,7,7]]", "[[1, 1, 7, 7]]"},
      {" [ [2, 5, 1, 9] , [7, 7, 3, 3] ] ", "[[2, 5, 1, 9], [7, 7, 3, 3]]"},
      {"[]", "[]"},
  };
  // Each text is parsed first and then written by "String", so differences in blanks disappear:
  // "[[1,1,7,7]]" comes back as "[[1, 1, 7, 7]]".
  for (const auto& c : kSelections) {
    SelectionValue selection;
    ASSERT_TRUE(ParseSelection(c.selection, &selection)) << c.selection;
    EXPECT_EQ(StringOf(selection), c.want) << c.selection;
  }
  EXPECT_EQ(StringOf(42), "42");
  EXPECT_EQ(StringOf(std::string("frame 3")), "frame 3");
  EXPECT_EQ(StringOf(MemberRef{1, 12}), "(member 12 of castLib 1)");

  // The movie's selection, read as the import reads it.
  model.scoreSelection = SelectionValue{{{3, 4, 10, 20}}};
  HostValue selection{};
  ASSERT_EQ(movie->ops->GetMovieProp(movie, Sym("scoreSelection"), &selection), kOk);
  HostValue text{};
  // The value from GetMovieProp goes in as it came. The name is in lower case here and capitalised
  // elsewhere, and both must find the same handler.
  ASSERT_EQ(movie->ops->CallHandler(movie, Sym("string"), 1, &selection, &text), kOk);
  EXPECT_EQ(std::get<std::string>(Take(text)), "[[3, 4, 10, 20]]");
  Drop(selection);

  HostValue none{};
  EXPECT_EQ(movie->ops->CallHandler(movie, Sym("String"), 0, &none, nullptr),
            kErrMovieBadArguments);
  EXPECT_EQ(movie->ops->CallHandler(movie, Sym("String"), 1, &none, nullptr),
            kErrMovieBadArguments);
  EXPECT_EQ(movie->ops->CallHandler(movie, Sym("alert"), 0, nullptr, nullptr),
            kErrMovieNoSuchHandler);
}

TEST(MovieSelectionText, ShapesOtherThanAListOfFourNumberRangesAreNotSelections) {
  static const char* kNotSelections[] = {
      "", "[", "[[3, 4, 10]]", "[[3, 4, 10, 20, 1]]", "[[3, 4, 10, 20]", "[[3 4 10 20]]",
      "[3, 4, 10, 20]", "[[3, 4, 10, 20]] x", "[[a, 4, 10, 20]]", "[[3, 4, 10, 20],]",
  };
  for (const char* text : kNotSelections) {
    // One range is preset so that a parse which clears or appends to the output before it fails
    // would change the count.
    SelectionValue out{{{9, 9, 9, 9}}};
    EXPECT_FALSE(ParseSelection(text, &out)) << text;
    ASSERT_EQ(out.ranges.size(), 1u) << text;  // untouched
  }
}

TEST_F(MovieScoreTest, SetScriptListGoesToTheSpriteSpanAroundThePlayhead) {
  Fill(7, 1, 2, 6);   // the sprite: member 1 in frames 2 to 6
  Fill(7, 2, 7, 8);   // another sprite right after it in the same channel
  Fill(6, 1, 1, 9);   // the same member in the next channel down
  // Frame 4 lies inside the span, so the span has to be found in both directions: back to frame 2
  // and on to frame 6.
  model.frame = 4;
  const std::string statement =
      "sprite(7).setScriptList([[(member 12 of castLib 1),0],[(member 14 of castLib 1),0]])";
  EXPECT_EQ(Do(statement), kOk);
  ASSERT_EQ(model.statements.size(), 1u);
  EXPECT_EQ(model.statements[0].text, statement);
  EXPECT_TRUE(model.statements[0].ok);
  for (int32_t f = 2; f <= 6; ++f) {
    const auto& list = model.Cell(f, 7)->scriptList;
    ASSERT_EQ(list.size(), 2u) << "frame " << f;
    EXPECT_EQ(list[0].member, 12);
    EXPECT_EQ(list[1].member, 14);
    EXPECT_EQ(list[1].castLib, 1);
  }
  for (int32_t f : {7, 8}) EXPECT_TRUE(model.Cell(f, 7)->scriptList.empty()) << "frame " << f;
  EXPECT_EQ(model.Cell(1, 7), nullptr);
  for (int32_t f = 1; f <= 9; ++f) EXPECT_TRUE(model.Cell(f, 6)->scriptList.empty());

  // member(n) without a cast library looks in the movie's active one.
  model.EnsureCastLib(2).members[12].type = "script";
  // Both cast libraries now have a script as member 12, so only the castLib number in the stored
  // list tells which one was found.
  model.activeCastLib = 2;
  model.frame = 2;
  EXPECT_EQ(Do("sprite(7).setScriptList([[member(12), 0]])"), kOk);
  EXPECT_EQ(model.Cell(2, 7)->scriptList.at(0).castLib, 2);
  model.activeCastLib = 1;

  // A span ends where a cell starts a new one ("tweened" 0), even with the same member.
  Fill(5, 1, 1, 3);
  Fill(5, 1, 4, 6);
  model.frame = 2;
  EXPECT_EQ(Do("sprite(5).setScriptList([[(member 12 of castLib 1),0]])"), kOk);
  for (int32_t f = 1; f <= 3; ++f) EXPECT_EQ(model.Cell(f, 5)->scriptList.size(), 1u) << f;
  for (int32_t f = 4; f <= 6; ++f) EXPECT_TRUE(model.Cell(f, 5)->scriptList.empty()) << f;

  // Blanks, letter case and an empty list are Norvo as the host reads it; the empty list clears.
  model.frame = 2;
  EXPECT_EQ(Do("  Sprite( 7 ) . SETSCRIPTLIST( [ ] ) "), kOk);
  for (int32_t f = 2; f <= 6; ++f) EXPECT_TRUE(model.Cell(f, 7)->scriptList.empty());
  EXPECT_EQ(Do("sprite(7).setScriptList([[member 12 of castLib 1, 0]])"), kOk);
  // With the playhead on frame 2, the last frame of the span shows that the whole span was
  // written, here from a member reference without brackets.
  EXPECT_EQ(model.Cell(6, 7)->scriptList.size(), 1u);
}

TEST_F(MovieScoreTest, StatementsThatCannotRunAreRecordedAndChangeNothing) {
  Fill(3, 1, 1, 5);
  model.frame = 1;
  static const char* kFailing[] = {
      // not Norvo, or not a script list
      "sprite(3).setScriptList([[(member 12 of castLib 1)]])",
      "sprite(3).setScriptList([[(member 12 of castLib 1),0]]",
      "sprite(3).setScriptList([[(member 12 castLib 1),0]])",
      "sprite(3).setScriptList([[(member12 of castLib 1),0]])",
      "sprite(3).setScriptList([[(member 12 of castLib 1),#a]])",
      "sprite(x).setScriptList([])",
      "sprite(3).setScriptList([[(member 12 of castLib 1),0],])",
      // parsable, but the movie cannot do it
      "sprite(3).setScriptList([[(member 1 of castLib 1),0]])",    // a bitmap, not a script
      "sprite(3).setScriptList([[(member 13 of castLib 1),0]])",   // no such member
      "sprite(3).setScriptList([[(member 12 of castLib 4),0]])",   // no such cast library
      "sprite(4).setScriptList([[(member 12 of castLib 1),0]])",   // no sprite there
      "sprite(0).setScriptList([])",
  };
  for (const char* statement : kFailing) {
    // Text that cannot be parsed and statements the movie cannot carry out give the same code;
    // only the recorded reason can tell them apart.
    EXPECT_EQ(Do(statement), kErrMovieScriptError) << statement;
  }
  // Failed statements are recorded too, one entry each in the order they ran, with their text
  // unchanged.
  ASSERT_EQ(model.statements.size(), std::size(kFailing));
  for (size_t i = 0; i < model.statements.size(); ++i) {
    EXPECT_EQ(model.statements[i].text, kFailing[i]);
    EXPECT_FALSE(model.statements[i].ok) << kFailing[i];
    EXPECT_FALSE(model.statements[i].reason.empty()) << kFailing[i];
  }
  for (int32_t f = 1; f <= 5; ++f) EXPECT_TRUE(model.Cell(f, 3)->scriptList.empty());
  // The statement for the empty channel 4 must not create a cell there.
  EXPECT_EQ(model.Cell(1, 4), nullptr);

  // Norvo allows a comment after a statement, and go moves the playhead of the edited movie.
  EXPECT_EQ(Do("sprite(3).setScriptList([[(member 12 of castLib 1),0]]) -- more"), kOk);
  // The same channel accepts a valid list, so the failures above came from the statements and not
  // from the set-up.
  EXPECT_EQ(model.Cell(5, 3)->scriptList.size(), 1u);
  EXPECT_EQ(Do("go to frame 5"), kOk);
  EXPECT_EQ(model.frame, 5);
  // The records of the two statements that just succeeded are cut off, so the count at the end
  // shows only whether the next call adds one.
  model.statements.resize(std::size(kFailing));

  HostValue number = Make(3);
  // An argument that is not text is refused before it counts as a statement, so nothing is
  // recorded, unlike the script errors above.
  EXPECT_EQ(movie->ops->CallHandler(movie, Sym("do"), 1, &number, nullptr), kErrMovieBadArguments);
  Drop(number);
  EXPECT_EQ(model.statements.size(), std::size(kFailing));
}

}  // namespace
