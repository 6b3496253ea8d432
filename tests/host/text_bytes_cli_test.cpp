// Names in any bytes through the tools: a page whose folder and image names are Latin-1 or no
// charset at all is imported, saved, played and saved again, and every name and path comes back
// as the same bytes. And the saved document names its media files relative to its own folder.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "hostsim/core/text_bytes.h"
#include "support/page_fixture.h"
#include "support/tool_run.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

class TextBytesCliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    site = page.dir() / "d\xE9j\xE0";  // the folder's own name is Latin-1
    fs::create_directories(site / "images");
    fs::copy_file(lmtest::ImageFixture("rgb.png"), site / "images" / kLatin1);
    fs::copy_file(lmtest::ImageFixture("plain.gif"), site / "images" / kStray);
    std::string html = "<html><head><meta charset=\"iso-8859-1\"></head><body>\n";
    for (const lmtest::PageLayer& layer :
         {lmtest::PageLayer{"images/" + std::string(kLatin1), 10, 5, false, ""},
          lmtest::PageLayer{"images/" + std::string(kStray), 20, 10, false, ""}}) {
      html += lmtest::PageFolder::LayerHtml(layer);
    }
    pagePath = page.WriteText((fs::path("d\xE9j\xE0") / "page.html").string(),
                              html + "</body></html>\n");
  }

  lmtest::ToolRun Run(const char* tool, const std::vector<std::string>& args) {
    return lmtest::RunTool(tool, args, page.dir() / "stderr.txt");
  }
  static json Load(const fs::path& path) {
    return json::parse(lmtest::ReadAll(path), nullptr, false);
  }
  static std::string Bytes(const json& text) {
    std::string bytes;
    EXPECT_TRUE(hostsim::TextFromJson(text, &bytes)) << text;
    return bytes;
  }

  static constexpr const char* kLatin1 = "caf\xE9.png";
  static constexpr const char* kStray = "\xFF\xFE\xC3.gif";  // no charset reads these
  lmtest::PageFolder page;
  fs::path site;
  std::string pagePath;
};

TEST_F(TextBytesCliTest, NamesAndPathsInAnyBytesSurviveSaveLoadPlayAndSaveAgain) {
  const fs::path saved = site / "movie.json";
  const lmtest::ToolRun import =
      Run(LM_TOOL_PATH, {pagePath, "--no-prefs", "--save", saved.string(), "--json"});
  ASSERT_EQ(import.exit, 0) << import.err;
  EXPECT_EQ(import.out, lmtest::ReadAll(saved)) << "--json printed another document than --save wrote";
  const json first = Load(saved);
  ASSERT_FALSE(first.is_discarded());
  const json& members = first["castLibs"][0]["members"];
  ASSERT_EQ(members.size(), 2u) << first.dump(2);
  EXPECT_EQ(Bytes(members[0]["name"]), kLatin1);
  EXPECT_EQ(Bytes(members[1]["name"]), kStray);
  EXPECT_EQ(members[0]["name"], json({{"escaped", "caf\\xE9.png"}}));
  // Below the saved file's folder: relative to it.
  EXPECT_EQ(Bytes(members[0]["mediaFile"]), "images/" + std::string(kLatin1));
  EXPECT_EQ(Bytes(members[1]["mediaFile"]), "images/" + std::string(kStray));

  // Played: both media files are found through the relative paths, and the JSON is written.
  const fs::path pictures = page.dir() / "pictures";
  const lmtest::ToolRun play = Run(LM_PLAY_TOOL_PATH, {saved.string(), "--events", "move 12,7",
                                                       "--json", "--render-each", pictures.string()});
  EXPECT_EQ(play.exit, 0) << play.err;
  EXPECT_FALSE(json::parse(play.out, nullptr, false).is_discarded()) << play.out;
  EXPECT_THAT(play.err, ::testing::Not(::testing::HasSubstr("does not exist")));
  EXPECT_THAT(play.err, ::testing::Not(::testing::HasSubstr("does not decode")));

  // Loaded and saved again beside it: the same movie, byte for byte; elsewhere: absolute paths
  // to the same files.
  const fs::path again = site / "again.json";
  fs::create_directories(page.dir() / "other");
  const fs::path elsewhere = page.dir() / "other" / "movie.json";  // not above the images
  for (const fs::path& target : {again, elsewhere}) {
    const lmtest::ToolRun second = Run(LM_TOOL_PATH, {pagePath, "--no-prefs", "--movie",
                                                      saved.string(), "--cancel", "--save",
                                                      target.string()});
    ASSERT_EQ(second.exit, 1) << second.err;  // the cancelled dialog
    ASSERT_TRUE(fs::exists(target)) << second.err;
  }
  const json reloaded = Load(again);
  EXPECT_EQ(reloaded["castLibs"], first["castLibs"]);
  EXPECT_EQ(reloaded["score"], first["score"]);
  const json moved = Load(elsewhere);
  EXPECT_EQ(Bytes(moved["castLibs"][0]["members"][0]["mediaFile"]),
            (site / "images" / kLatin1).string());
  EXPECT_EQ(Bytes(moved["castLibs"][0]["members"][1]["name"]), kStray);
}

TEST_F(TextBytesCliTest, WithoutSaveTheDocumentNamesMediaFilesByAbsolutePath) {
  const lmtest::ToolRun import = Run(LM_TOOL_PATH, {pagePath, "--no-prefs", "--json"});
  ASSERT_EQ(import.exit, 0) << import.err;
  const json doc = json::parse(import.out, nullptr, false);
  ASSERT_FALSE(doc.is_discarded()) << import.out;
  EXPECT_EQ(Bytes(doc["castLibs"][0]["members"][0]["mediaFile"]),
            (site / "images" / kLatin1).string());
}

}  // namespace

namespace {

// Through the tools: images in a folder named "c:" are saved as "./c:/..." and found again by the
// player, and a movie whose digest is in the escaped form is loaded and saved again, that key in
// the same form (writing it as a plain string made the library throw, naming neither file nor key).
TEST(DocumentKeysCliTest, ADriveLikeFolderAndAnEscapedDigestSurviveSaveAndLoad) {
  lmtest::PageFolder page;
  fs::create_directories(page.dir() / "c:");
  fs::copy_file(lmtest::ImageFixture("rgb.png"), page.dir() / "c:" / "rgb.png");
  const std::string pagePath =
      page.WriteText("page.html", lmtest::PositionedLayersHtml({"c:/rgb.png"}));
  const fs::path saved = page.dir() / "movie.json";
  auto run = [&page](const char* tool, const std::vector<std::string>& args) {
    return lmtest::RunTool(tool, args, page.dir() / "stderr.txt");
  };
  ASSERT_EQ(run(LM_TOOL_PATH, {pagePath, "--no-prefs", "--save", saved.string()}).exit, 0);
  json movie = json::parse(lmtest::ReadAll(saved), nullptr, false);
  ASSERT_FALSE(movie.is_discarded());
  json& member = movie["castLibs"][0]["members"][0];
  EXPECT_EQ(member["mediaFile"], "./c:/rgb.png");
  const lmtest::ToolRun play =
      run(LM_PLAY_TOOL_PATH, {saved.string(), "--events", "move 1,1", "--render-each",
                              (page.dir() / "pictures").string()});
  EXPECT_EQ(play.exit, 0) << play.err;
  EXPECT_THAT(play.err, ::testing::Not(::testing::HasSubstr("rgb.png")));

  member["mediaDigest"] = {{"escaped", "fnv\\xFF"}};
  std::ofstream(saved, std::ios::trunc) << movie.dump(2);
  const fs::path again = page.dir() / "again.json";
  const lmtest::ToolRun second = run(
      LM_TOOL_PATH, {pagePath, "--no-prefs", "--movie", saved.string(), "--save", again.string()});
  ASSERT_EQ(second.exit, 0) << second.err << lmtest::ReadAll(page.dir() / "stderr.txt");
  const json reloaded = json::parse(lmtest::ReadAll(again), nullptr, false);
  ASSERT_FALSE(reloaded.is_discarded());
  EXPECT_EQ(reloaded["castLibs"][0]["members"][0]["mediaDigest"], json({{"escaped", "fnv\\xFF"}}));
  EXPECT_EQ(reloaded["castLibs"][0]["members"][0]["mediaFile"], "./c:/rgb.png");
}

}  // namespace
