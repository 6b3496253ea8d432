// The movie document: its shape as the command-line contract gives it, and a saved movie loaded
// back for a second import.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "hostsim/core/text_bytes.h"
#include "hostsim/movie/movie_document.h"
#include "hostsim/movie/movie_model.h"

using namespace hostsim;
using nlohmann::json;
namespace fs = std::filesystem;

namespace {

// A movie as one import with "Import to Score" and a rollover leaves it: two bitmaps, the hold
// behaviour, a rollover behaviour, five frames with the hold in the last frame's script cell.
MovieModel ImportedMovie() {
  MovieModel model;
  MediaRecord png;
  png.format = "png";
  png.formatId = 0x0A01;
  png.depth = 32;
  png.width = 101;
  png.height = 50;
  png.bytes = {1, 2, 3};
  auto& members = model.castLibs[1].members;
  MemberData& a = members[1];
  a.type = "bitmap";
  a.name = "a.png";
  a.regPoint = HostPoint{25, 50};
  a.useAlpha = 1;
  a.dither = 1;
  a.media = model.media->Add(png);
  MemberData& b = members[2];
  b.type = "bitmap";
  b.name = "b.gif";
  b.dither = 1;
  MemberData& hold = members[3];
  hold.type = "script";
  hold.name = "LM Hold on Current Frame";
  hold.scriptType = "score";
  hold.scriptText = "on exitFrame me\r  go the frame\rend";
  members[4].type = "script";
  for (int32_t f = 1; f <= 5; ++f) {
    SpriteCell& cell = model.frames[f].sprites[3];
    cell.member = {1, 1};
    cell.loc = {0, 0};
    cell.size = {50, 101};
    cell.tweened = f == 1 ? 0 : 1;
    cell.scorecolor = 3;
    cell.scriptList = {{1, 4}};
  }
  model.frames[5].script = {1, 3};
  model.frames[5].sprites[4];  // written, but holding no member
  model.frame = 1;
  model.statements.push_back({"sprite(3).setScriptList([[(member 4 of castLib 1),0]])", true, ""});
  model.statements.push_back({"sprite(9).x", false, "not a statement"});
  return model;
}

TEST(MovieDocument, CarriesTheMovieAndTheRunAsTheContractSays) {
  MovieModel model = ImportedMovie();
  RunRecord run;
  run.result = Code(0x80045208u);
  run.messages = {"No images were found in the HTML."};
  run.preferences["myData"] = {1, 0, 1, 0, 1, 0, 0, 1};
  run.ledger.references = 2;
  run.ledger.globalLocks = 1;
  const json doc = json::parse(DocumentToJson(model, run).dump());

  EXPECT_EQ(doc["result"], "0x80045208");
  EXPECT_EQ(doc["messages"], json::array({"No images were found in the HTML."}));
  EXPECT_EQ(doc["frame"], 1);
  EXPECT_EQ(doc["preferences"]["myData"], "0100010001000001");
  EXPECT_EQ(doc["ledger"]["references"], 2);
  EXPECT_EQ(doc["ledger"]["handles"], 0);
  EXPECT_EQ(doc["ledger"]["globalBlocks"], 0);
  EXPECT_EQ(doc["ledger"]["globalLocks"], 1);

  const json& members = doc["castLibs"][0]["members"];
  EXPECT_EQ(doc["castLibs"][0]["number"], 1);
  EXPECT_EQ(members[0], json::parse(R"({"number": 1, "type": "bitmap", "name": "a.png",
      "regPoint": {"v": 25, "h": 50}, "useAlpha": 1, "dither": 1, "width": 101, "height": 50,
      "format": "png", "depth": 32})"));
  // What the import never set is absent: no useAlpha, no regPoint, no media.
  EXPECT_EQ(members[1], json::parse(R"({"number": 2, "type": "bitmap", "name": "b.gif",
      "dither": 1})"));
  EXPECT_EQ(members[2], json::parse(R"({"number": 3, "type": "script",
      "name": "LM Hold on Current Frame", "scriptType": "score",
      "scriptText": "on exitFrame me\r  go the frame\rend"})"));
  EXPECT_EQ(members[3], json::parse(R"({"number": 4, "type": "script"})"));

  const json& frames = doc["score"]["frames"];
  ASSERT_EQ(frames.size(), 5u);
  EXPECT_EQ(frames[0], json::parse(R"({"frame": 1, "sprites": [{"channel": 3,
      "member": {"castLib": 1, "member": 1}, "loc": {"v": 0, "h": 0},
      "size": {"v": 50, "h": 101}, "tweened": 0, "scorecolor": 3,
      "scriptList": [{"castLib": 1, "member": 4}]}]})"));
  EXPECT_EQ(frames[1]["sprites"][0]["tweened"], 1);
  EXPECT_FALSE(frames[3].contains("script"));
  EXPECT_EQ(frames[4]["script"], json::parse(R"({"castLib": 1, "member": 3})"));
  EXPECT_EQ(frames[4]["sprites"].size(), 1u);  // the empty cell of channel 4 is not listed

  EXPECT_EQ(doc["statements"],
            json::array({"sprite(3).setScriptList([[(member 4 of castLib 1),0]])", "sprite(9).x"}));
  EXPECT_EQ(doc["failedStatements"],
            json::parse(R"([{"statement": "sprite(9).x", "reason": "not a statement"}])"));
}

TEST(MovieDocument, FramesRunFromOneToTheLastOccupiedIncludingEmptyOnes) {
  MovieModel model;
  model.castLibs[1].members[1].type = "bitmap";
  model.frames[3].sprites[1].member = {1, 1};
  model.frames[6].sprites[2].loc = {4, 4};  // nothing occupied there: not a frame that holds any
  const json frames = json::parse(MovieToJson(model).dump())["score"]["frames"];
  ASSERT_EQ(frames.size(), 3u);
  EXPECT_EQ(frames[0], json::parse(R"({"frame": 1, "sprites": []})"));
  EXPECT_EQ(frames[1], json::parse(R"({"frame": 2, "sprites": []})"));
  EXPECT_EQ(frames[2]["frame"], 3);

  EXPECT_EQ(json::parse(MovieToJson(MovieModel{}).dump())["score"]["frames"], json::array());
  EXPECT_EQ(ResultText(0), "0x00000000");
}

TEST(MovieDocument, ASavedMovieLoadsBackWithItsMembersScoreAndPlayhead) {
  MovieModel first = ImportedMovie();
  first.EnsureCastLib(2).members[7].type = "bitmap";
  first.frame = 3;
  hostsim::MediaRecord kept;
  kept.format = "png";
  kept.file = "/images/a.png";
  first.EnsureCastLib(2).members[7].media = first.media->Add(kept);
  const json saved = json::parse(MovieToJson(first).dump());

  MovieModel second;
  std::string error;
  ASSERT_TRUE(MovieFromJson(saved, second, &error)) << error;
  json again = json::parse(MovieToJson(second).dump());
  // Statements belong to the run that made them, not to the movie.
  EXPECT_EQ(again["statements"], json::array());
  again["statements"] = saved["statements"];
  again["failedStatements"] = saved["failedStatements"];
  EXPECT_EQ(again, saved);

  // A second page imported into it finds its members after the first page's and its channels
  // taken where the first page's sprites stand.
  EXPECT_EQ(second.InsertionMember(), 5);
  EXPECT_EQ(second.castLibs[1].NextFreeMember(4, second.maxMembers), 5);
  ASSERT_NE(second.Cell(1, 3), nullptr);
  EXPECT_TRUE(second.Cell(1, 3)->Occupied());
  EXPECT_EQ(second.Cell(1, 4), nullptr);
  const MediaRecord* media = second.media->Get(second.castLibs[1].members[1].media);
  ASSERT_NE(media, nullptr);
  EXPECT_EQ(media->formatId, 0x0A01);
  EXPECT_EQ(media->width, 101);
  EXPECT_EQ(second.castLibs[1].members[2].media, -1);
}

TEST(MovieDocument, DocumentsThatAreNoMovieAreRefusedAndLeaveTheModelAlone) {
  static const char* kBad[] = {
      R"([1, 2])",
      R"({"frame": 1})",
      R"({"castLibs": [{"members": []}]})",
      R"({"castLibs": [{"number": 1, "members": [{"number": 1, "type": "sound"}]}]})",
      R"({"castLibs": [{"number": 1, "members": [{"number": 0, "type": "bitmap"}]}]})",
      R"({"castLibs": [{"number": 1, "members": [{"number": 2, "type": "bitmap"},
                                                 {"number": 2, "type": "script"}]}]})",
      R"({"castLibs": [{"number": 1, "members": [{"number": "1", "type": "bitmap"}]}]})",
      R"({"castLibs": [{"number": 1}, {"number": 1}]})",
      R"({"frame": 0, "castLibs": []})",
      R"({"castLibs": [], "score": {"frames": [{"frame": 1, "sprites": [{"channel": 0,
          "member": {"castLib": 1, "member": 1}}]}]}})",
      R"({"castLibs": [], "score": {"frames": [{"frame": 1, "sprites": [{"channel": 1}]}]}})",
  };
  for (const char* text : kBad) {
    MovieModel model = ImportedMovie();
    const std::string before = MovieToJson(model).dump();
    std::string error;
    EXPECT_FALSE(MovieFromJson(json::parse(text), model, &error)) << text;
    EXPECT_FALSE(error.empty()) << text;
    EXPECT_EQ(MovieToJson(model).dump(), before) << text;
  }
}

TEST(MovieDocument, NumbersBeyond32BitsAreRefusedWithTheKeysPath) {
  static const struct {
    const char* text;
    const char* path;
  } kCases[] = {
      {R"({"frame": 1e10, "castLibs": []})", "frame"},
      {R"({"frame": 2.5, "castLibs": []})", "frame"},
      {R"({"castLibs": [{"number": 4294967297}]})", "castLibs[0].number"},
      {R"({"castLibs": [{"number": -4294967295}]})", "castLibs[0].number"},
      {R"({"castLibs": [{"number": 1, "members": [{"number": 1, "type": "bitmap"},
          {"number": 4294967298, "type": "bitmap"}]}]})", "castLibs[0].members[1].number"},
      {R"({"castLibs": [{"number": 1, "members": [{"number": 1, "type": "bitmap",
          "format": "png", "width": 1e300}]}]})", "castLibs[0].members[0].width"},
      {R"({"castLibs": [{"number": 1, "members": [{"number": 1, "type": "bitmap",
          "regPoint": {"v": 0, "h": 2147483648}}]}]})", "castLibs[0].members[0].regPoint.h"},
      {R"({"castLibs": [], "score": {"frames": [{"frame": 4294967297}]}})", "score.frames[0].frame"},
      {R"({"castLibs": [], "score": {"frames": [{"frame": 1, "sprites": [{"channel": 3,
          "member": {"castLib": 1e10, "member": 1}}]}]}})",
       "score.frames[0].sprites[0].member.castLib"},
      {R"({"castLibs": [], "score": {"frames": [{"frame": 1, "sprites": [{"channel": 3,
          "member": {"castLib": 1, "member": 1}, "loc": {"v": -2147483649, "h": 0}}]}]}})",
       "score.frames[0].sprites[0].loc.v"},
      {R"({"castLibs": [], "score": {"frames": [{"frame": 1, "sprites": [{"channel": 3,
          "member": {"castLib": 1, "member": 1},
          "scriptList": [{"castLib": 1, "member": 18446744073709551615}]}]}]}})",
       "score.frames[0].sprites[0].scriptList[0].member"},
  };
  for (const auto& c : kCases) {
    MovieModel model = ImportedMovie();
    const std::string before = MovieToJson(model).dump();
    std::string error;
    EXPECT_FALSE(MovieFromJson(json::parse(c.text), model, &error)) << c.text;
    EXPECT_NE(error.find(c.path), std::string::npos) << c.text << "\n" << error;
    EXPECT_EQ(MovieToJson(model).dump(), before) << c.text;
  }
  // The limits themselves are numbers like any other.
  MovieModel model;
  std::string error;
  EXPECT_TRUE(MovieFromJson(json::parse(R"({"castLibs": [{"number": 2147483647, "members": [
      {"number": 1, "type": "bitmap", "regPoint": {"v": -2147483648, "h": 2147483647}}]}]})"),
                            model, &error))
      << error;
  EXPECT_EQ(model.castLibs.at(2147483647).members.at(1).regPoint->v, INT32_MIN);
}

TEST(MovieDocument, LoadMovieFileReportsFilesItCannotUse) {
  MovieModel model;
  std::string error;
  EXPECT_FALSE(LoadMovieFile("/nonexistent/movie.json", model, &error));
  EXPECT_NE(error.find("cannot open"), std::string::npos);

  // The process id as well: builds in other checkouts run the same tests at the same time.
  const std::string path =
      testing::TempDir() + "movie_document_test_" + std::to_string(::getpid()) + ".json";
  std::ofstream(path) << "{ not json";
  EXPECT_FALSE(LoadMovieFile(path, model, &error));
  EXPECT_NE(error.find("not JSON"), std::string::npos);

  // What is wrong inside the document is said with the file and the key.
  std::ofstream(path, std::ios::trunc) << R"({"castLibs": [{"number": 1, "members": [
      {"number": 1, "type": "bitmap", "mediaDigest": 7, "format": "png"}]}]})";
  EXPECT_FALSE(LoadMovieFile(path, model, &error));
  EXPECT_EQ(error, path + ": castLibs[0].members[0].mediaDigest is not a text");

  std::ofstream(path, std::ios::trunc) << MovieToJson(ImportedMovie()).dump(2);
  ASSERT_TRUE(LoadMovieFile(path, model, &error)) << error;
  EXPECT_EQ(model.castLibs[1].members.size(), 4u);
  std::remove(path.c_str());
}

TEST(MovieDocument, TheActiveCastLibraryIsKeptAndOneWhenTheDocumentHasNone) {
  MovieModel model;
  model.EnsureCastLib(3);
  model.activeCastLib = 3;
  json saved = json::parse(MovieToJson(model).dump());
  MovieModel loaded;
  std::string error;
  ASSERT_TRUE(MovieFromJson(saved, loaded, &error)) << error;
  EXPECT_EQ(loaded.activeCastLib, 3);

  saved.erase("activeCastLib");
  ASSERT_TRUE(MovieFromJson(saved, loaded, &error)) << error;
  EXPECT_EQ(loaded.activeCastLib, 1);
  saved["activeCastLib"] = 0;
  EXPECT_FALSE(MovieFromJson(saved, loaded, &error));
  EXPECT_EQ(loaded.activeCastLib, 1);
}

MediaRecord MediaWithFile(const std::string& file) {
  MediaRecord media;
  media.format = "png";
  media.formatId = 0x0A01;
  media.depth = 32;
  media.width = 1;
  media.height = 1;
  media.file = file;
  return media;
}

// Texts in any bytes: a page in Latin-1, a file system that takes any byte, a script with a
// stray byte. The document is written without an exception and loads the same bytes back.
TEST(MovieDocument, TextsInAnyBytesAreWrittenAndLoadedBackByteForByte) {
  MovieModel model = ImportedMovie();
  const std::string latin1 = "caf\xE9.png";
  const std::string spelled = "\\xE9 \xFF\xFE";  // the escape's own spelling beside stray bytes
  model.castLibs[1].name = "Int\xE9rieur";
  model.castLibs[1].members[1].name = latin1;
  model.castLibs[1].members[2].name = "\\xE9.gif";  // valid UTF-8 that reads like an escape
  model.castLibs[1].members[3].scriptText = "on exitFrame me\r  put \"" + spelled + "\"\rend";
  model.castLibs[1].members[1].media = model.media->Add(MediaWithFile("/site/d\xE9j\xE0/" + latin1));
  model.statements.push_back({"put \"\xE9\"", false, "no \xE9 here"});
  RunRecord run;
  run.messages = {"cannot open " + latin1};
  run.preferences["key\xE9"] = {1};

  std::string text;
  ASSERT_NO_THROW(text = DocumentToJson(model, run).dump(2));
  const json doc = json::parse(text);
  EXPECT_EQ(doc["castLibs"][0]["members"][0]["name"], json({{"escaped", "caf\\xE9.png"}}));
  EXPECT_EQ(doc["castLibs"][0]["members"][1]["name"], "\\xE9.gif");
  EXPECT_EQ(doc["messages"][0], json({{"escaped", "cannot open caf\\xE9.png"}}));
  EXPECT_EQ(doc["failedStatements"][1]["reason"], json({{"escaped", "no \\xE9 here"}}));

  MovieModel loaded;
  std::string error;
  ASSERT_TRUE(MovieFromJson(doc, loaded, &error)) << error;
  const auto& members = loaded.castLibs.at(1).members;
  EXPECT_EQ(loaded.castLibs.at(1).name, "Int\xE9rieur");
  EXPECT_EQ(*members.at(1).name, latin1);
  EXPECT_EQ(*members.at(2).name, "\\xE9.gif");
  EXPECT_EQ(*members.at(3).scriptText, *model.castLibs[1].members[3].scriptText);
  EXPECT_EQ(loaded.media->Get(members.at(1).media)->file, "/site/d\xE9j\xE0/" + latin1);
  // And once more: the same document.
  EXPECT_EQ(json::parse(MovieToJson(loaded).dump())["castLibs"], doc["castLibs"]);

  // A text that is neither form is refused with the key's path, the movie left alone.
  json bad = doc;
  bad["castLibs"][0]["members"][0]["name"] = json({{"escaped", "caf\\q"}});
  EXPECT_FALSE(MovieFromJson(bad, loaded, &error));
  EXPECT_EQ(error, "castLibs[0].members[0].name is not a text");
  EXPECT_EQ(*loaded.castLibs.at(1).members.at(1).name, latin1);
}

TEST(MovieDocument, MediaFilesBelowTheDocumentsFolderAreWrittenRelativeToIt) {
  const struct {
    const char* file;
    const char* folder;   // where the document is saved; empty for none
    const char* written;  // "mediaFile" in the document
  } kCases[] = {
      {"/site/images/a.png", "", "/site/images/a.png"},
      {"/site/images/a.png", "/site", "images/a.png"},
      {"/site/images/a.png", "/site/", "images/a.png"},
      {"/site/images/a.png", "/site/./images", "a.png"},
      {"/site//images/a.png", "/site", "images/a.png"},
      {"/site/images/a.png", "/", "site/images/a.png"},
      {"/site/images/a.png", "/other", "/site/images/a.png"},
      {"/site/images/a.png", "/sit", "/site/images/a.png"},          // a prefix, not a folder
      {"/site/images/a.png", "/site/images/a.png", "/site/images/a.png"},  // the file itself
      {"/site/images/a.png", "/site/images/a", "/site/images/a.png"},
      {"/site/../images/a.png", "/site", "/site/../images/a.png"},   // ".." is left as it is
      {"/d\xE9j\xE0/caf\xE9.png", "/d\xE9j\xE0", "caf\xE9.png"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.file) + " in " + c.folder);
    MovieModel model = ImportedMovie();
    model.castLibs[1].members[1].media = model.media->Add(MediaWithFile(c.file));
    const json doc = json::parse(MovieToJson(model, c.folder).dump());
    std::string written;
    ASSERT_TRUE(hostsim::TextFromJson(doc["castLibs"][0]["members"][0]["mediaFile"], &written));
    EXPECT_EQ(written, c.written);
    // Loaded against the same folder, the file is the one it was.
    MovieModel loaded;
    std::string error;
    ASSERT_TRUE(MovieFromJson(doc, loaded, &error, c.folder)) << error;
    const std::string back = loaded.media->Get(loaded.castLibs.at(1).members.at(1).media)->file;
    if (std::string(c.written) == c.file) {
      EXPECT_EQ(back, c.file);
    } else {
      EXPECT_EQ(fs::path(back).lexically_normal(), fs::path(c.file).lexically_normal());
    }
  }
  // An absolute path of either system is kept as it is, a relative one taken in the folder.
  MovieModel loaded;
  std::string error;
  ASSERT_TRUE(MovieFromJson(json::parse(R"({"castLibs": [{"number": 1, "members": [
      {"number": 1, "type": "bitmap", "format": "png", "mediaFile": "Z:\\site\\a.png"},
      {"number": 2, "type": "bitmap", "format": "png", "mediaFile": "/site/b.png"},
      {"number": 3, "type": "bitmap", "format": "png", "mediaFile": "images/c.png"}]}]})"),
                            loaded, &error, "/saved"))
      << error;
  const auto fileOf = [&](int32_t n) {
    return loaded.media->Get(loaded.castLibs.at(1).members.at(n).media)->file;
  };
  EXPECT_EQ(fileOf(1), "Z:\\site\\a.png");
  EXPECT_EQ(fileOf(2), "/site/b.png");
  EXPECT_EQ(fileOf(3), "/saved/images/c.png");
}

// A folder of this system may be named like a drive. Written, a relative path whose first folder
// looks like one starts with "./"; read on Linux, a drive counts only in a path holding a
// backslash, as the Windows build writes its absolute paths, so a "c:/..." of an older document
// is still a folder below the document's.
TEST(MovieDocument, AFolderNamedLikeADriveIsAFolder) {
  const struct {
    const char* file;
    const char* written;
  } kWritten[] = {
      {"/saved/c:/a.png", "./c:/a.png"},
      {"/saved/Z:/images/b.png", "./Z:/images/b.png"},
      {"/saved/c:x.png", "./c:x.png"},
      {"/saved/images/c:/d.png", "images/c:/d.png"},  // a later folder is never a drive
      {"/saved/cd:/e.png", "cd:/e.png"},
  };
  for (const auto& c : kWritten) {
    SCOPED_TRACE(c.file);
    MovieModel model = ImportedMovie();
    model.castLibs[1].members[1].media = model.media->Add(MediaWithFile(c.file));
    const json doc = json::parse(MovieToJson(model, "/saved").dump());
    EXPECT_EQ(doc["castLibs"][0]["members"][0]["mediaFile"], c.written);
    MovieModel loaded;
    std::string error;
    ASSERT_TRUE(MovieFromJson(doc, loaded, &error, "/saved")) << error;
    EXPECT_EQ(fs::path(loaded.media->Get(loaded.castLibs.at(1).members.at(1).media)->file)
                  .lexically_normal(),
              fs::path(c.file));
  }
  const struct {
    const char* held;
    const char* loaded;
  } kRead[] = {
      {"Z:/b.png", "/saved/Z:/b.png"},          // written by the Linux build before "./"
      {"c:/images/a.png", "/saved/c:/images/a.png"},
      {"Z:\\site\\a.png", "Z:\\site\\a.png"},   // the Windows build's absolute path
      {"C:/site\\a.png", "C:/site\\a.png"},
  };
  for (const auto& c : kRead) {
    SCOPED_TRACE(c.held);
    MovieModel loaded;
    std::string error;
    ASSERT_TRUE(MovieFromJson(json{{"castLibs",
                                    {{{"number", 1},
                                      {"members",
                                       {{{"number", 1},
                                         {"type", "bitmap"},
                                         {"format", "png"},
                                         {"mediaFile", c.held}}}}}}}},
                              loaded, &error, "/saved"))
        << error;
    EXPECT_EQ(loaded.media->Get(loaded.castLibs.at(1).members.at(1).media)->file, c.loaded);
  }
  // The folder of a document named from the current folder is below it, drive-like or not.
  EXPECT_EQ(DocumentFolderOf("c:/movie.json"), (fs::current_path() / "c:").string());
}

// Every text of the document goes back in the form it takes: a digest loaded from the escaped
// form is saved in it, where a plain string made writing throw the library's type error.
TEST(MovieDocument, ADigestInTheEscapedFormIsSavedInIt) {
  const json doc = json::parse(R"({"castLibs": [{"number": 1, "members": [
      {"number": 1, "type": "bitmap", "format": "png", "mediaDigest": {"escaped": "fnv\\xFF"}},
      {"number": 2, "type": "bitmap", "format": "png", "mediaDigest": "32fdf7851bce3696"}]}]})");
  MovieModel loaded;
  std::string error;
  ASSERT_TRUE(MovieFromJson(doc, loaded, &error)) << error;
  std::string text;
  ASSERT_NO_THROW(text = DocumentToJson(loaded, RunRecord{}).dump(2));
  const json saved = json::parse(text);
  EXPECT_EQ(saved["castLibs"][0]["members"][0]["mediaDigest"], json({{"escaped", "fnv\\xFF"}}));
  EXPECT_EQ(saved["castLibs"][0]["members"][1]["mediaDigest"], "32fdf7851bce3696");
}

// The host's names are C strings: a NUL inside one is refused in either text form, naming the
// member (or cast library) and the key, and the movie is left alone.
TEST(MovieDocument, ANameHoldingANulByteIsRefused) {
  const struct {
    const char* what;
    json name;
    bool ofCastLib;
  } kCases[] = {
      {"string", std::string("logo.png\0x", 10), false},
      {"escaped", json{{"escaped", "logo.png\\x00x"}}, false},
      {"escaped at the end", json{{"escaped", "logo.png\\x00"}}, false},
      {"cast library, string", std::string("Internal\0", 9), true},
      {"cast library, escaped", json{{"escaped", "\\x00"}}, true},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    json member = {{"number", 2}, {"type", "bitmap"}, {"name", "logo.png"}};
    json lib = {{"number", 3}, {"members", json::array()}};
    if (c.ofCastLib) {
      lib["name"] = c.name;
    } else {
      member["name"] = c.name;
    }
    lib["members"].push_back(member);
    MovieModel model = ImportedMovie();
    std::string error;
    EXPECT_FALSE(MovieFromJson(json{{"castLibs", {lib}}}, model, &error));
    if (c.ofCastLib) {
      EXPECT_EQ(error, "castLibs[0].name: the name of castLib 3 holds a NUL byte, which a name of "
                       "the host cannot");
    } else {
      EXPECT_EQ(error, "castLibs[0].members[0].name: the name of member 2 of castLib 3 holds a "
                       "NUL byte, which a name of the host cannot");
    }
    EXPECT_EQ(model.castLibs.count(3), 0u) << "the movie is as it was";
  }
  // The same name without the NUL loads.
  MovieModel model;
  std::string error;
  EXPECT_TRUE(MovieFromJson(json::parse(R"({"castLibs": [{"number": 3, "members": [
      {"number": 2, "type": "bitmap", "name": {"escaped": "logo.png\\x01x"}}]}]})"),
                            model, &error))
      << error;
}

TEST(MovieDocument, TheFolderOfADocumentIsAbsolute) {
  EXPECT_EQ(DocumentFolderOf("/a/b/movie.json"), "/a/b");
  EXPECT_EQ(DocumentFolderOf("/movie.json"), "/");
  EXPECT_EQ(DocumentFolderOf("/a//movie.json"), "/a");
  EXPECT_EQ(DocumentFolderOf("movie.json"), fs::current_path().string());
  EXPECT_EQ(DocumentFolderOf("sub/movie.json"), (fs::current_path() / "sub").string());
}

// A document is loaded within bounds of depth and memory: brackets nested past any movie's
// shape, or a text that costs many times its size once parsed, are refused naming the file.
TEST(MovieDocument, TheLoaderRefusesDocumentsThatNestTooDeepOrCostTooMuch) {
  const std::string path =
      testing::TempDir() + "movie_document_bounds_" + std::to_string(::getpid()) + ".json";
  const auto nested = [](int depth) {
    return R"({"castLibs": [], "extra": )" + std::string(depth - 1, '[') +
           std::string(depth - 1, ']') + "}";
  };
  const std::string costly = "{\"castLibs\": [], \"extra\": [" +
                             [] {
                               std::string items;
                               for (int i = 0; i < 2000000; ++i) items += "{},";
                               return items;
                             }() +
                             "{}]}";
  const struct {
    const char* what;
    std::string text;
    const char* refusal;  // empty: loads
  } kCases[] = {
      {"64 levels", nested(64), ""},
      {"65 levels", nested(65), "nests deeper than 64 levels"},
      {"a megabyte of brackets", std::string(1 << 20, '['), "nests deeper than 64 levels"},
      {"two million empty objects", costly, "MiB to load"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << c.text;
    MovieModel model;
    std::string error;
    if (*c.refusal == '\0') {
      EXPECT_TRUE(LoadMovieFile(path, model, &error)) << error;
    } else {
      EXPECT_FALSE(LoadMovieFile(path, model, &error));
      EXPECT_EQ(error.rfind(path + " ", 0), 0u) << error;
      EXPECT_NE(error.find(c.refusal), std::string::npos) << error;
    }
  }
  std::remove(path.c_str());
}

}  // namespace
