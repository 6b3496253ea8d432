// The import's rules that the page's account and the summaries read instead of restating them: the
// join of an image path and the list of the import's messages.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "import/image_path.h"
#include "import/import_messages.h"

namespace {

TEST(ImagePath, JoinsWithOneBackslashAndTurnsEverySlash) {
  char out[import_limits::kJoinedPathSize];
  ASSERT_TRUE(image_path::Join("C:\\site", "images/nav/home.gif", out));
  EXPECT_STREQ(out, "C:\\site\\images\\nav\\home.gif");
  ASSERT_TRUE(image_path::Join("/srv/page", "a\\b.png", out));
  EXPECT_STREQ(out, "/srv/page\\a\\b.png");  // a backslash in the source stays one
  EXPECT_EQ(image_path::JoinedLength(8, 19), 28u);
}

// The longest path that fits leaves room for its NUL; one byte more is refused untouched.
TEST(ImagePath, ThePathThatDoesNotFitIsRefusedAndNothingWritten) {
  const std::string folder = "F";
  const size_t room = import_limits::kJoinedPathSize - 1 - folder.size() - 1;
  char out[import_limits::kJoinedPathSize];
  ASSERT_TRUE(image_path::Join(folder.c_str(), std::string(room, 's').c_str(), out));
  EXPECT_EQ(std::string(out).size(), static_cast<size_t>(import_limits::kJoinedPathSize - 1));
  EXPECT_TRUE(image_path::Fits(folder.size(), room));
  EXPECT_FALSE(image_path::Fits(folder.size(), room + 1));
  out[0] = '#';
  EXPECT_FALSE(image_path::Join(folder.c_str(), std::string(room + 1, 's').c_str(), out));
  EXPECT_EQ(out[0], '#');
}

TEST(ImportMessages, EachShownTextIsKnownByItsId) {
  for (const import_messages::Message& message : import_messages::kAll) {
    if (message.id == import_messages::kUpdateRefused) continue;
    SCOPED_TRACE(message.text);
    EXPECT_EQ(import_messages::IdOf(message.text), message.id);
    EXPECT_STREQ(import_messages::Text(message.id), message.text);
  }
  // A refusal is known by its text before the first thing it names.
  char refusal[import_limits::kMessageSize];
  std::snprintf(refusal, sizeof(refusal), import_messages::Text(import_messages::kUpdateRefused),
                "home.gif", 4, "none");
  EXPECT_EQ(import_messages::IdOf(refusal), import_messages::kUpdateRefused);
  // A text that only begins like one, or is cut short, or is another's, is none of them.
  const struct {
    const char* shown;
  } kNotTheirs[] = {{"Some images referenced in the HTML could not be found. Or more."},
                    {"Some images referenced in the HTML"},
                    {"No images were found"},
                    {"The HTML does not match"},
                    {""}};
  for (const auto& text : kNotTheirs) {
    EXPECT_EQ(import_messages::IdOf(text.shown), import_messages::kNone) << text.shown;
  }
  EXPECT_STREQ(import_messages::Text(import_messages::kNone), "");
}

}  // namespace
