// The import report from the library: its sections laid out from an account made by hand (with a
// new movie, so that only the account speaks), then from the sample's account and the movie its
// import left, each sprite outlined and each button played.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "account/report.h"
#include "support/check_run.h"

namespace fs = std::filesystem;

namespace {

// Checks the HTML that ImportReportHtml makes by cutting it into sections at their headings and
// looking for exact markup inside each one. The tests on a hand-made account pin order, counts,
// escaping and wording, and an account with nothing but a page name pins the text of empty
// sections. The last test runs the import on the sample, takes its account with AccountOf and
// holds the report against that account, so its expected values are worked out from the run and
// not written down.
const fs::path kSample = fs::path(LM_SOURCE_DIR) / "examples/navbar/index.html";

// The text of the section that begins with <h2 id="id">, up to the next <h2 or the end.
std::string Section(const std::string& html, const std::string& id) {
  // The heading has to match to the letter. For an absent section the result is empty, so a test
  // that looks for text in it fails and Matches on it finds nothing.
  const size_t start = html.find("<h2 id=\"" + id + "\">");
  if (start == std::string::npos) return "";
  // Starting one past the heading keeps the search from finding that same heading again. The last
  // section has no heading after it and runs to the end of the document.
  const size_t end = html.find("<h2", start + 1);
  return html.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// Gives the first capture group of every match, in the order of the text. A pattern therefore
// needs a group of its own around the part to compare; without one each match would give an empty
// string.
std::vector<std::string> Matches(const std::string& text, const std::string& pattern) {
  std::vector<std::string> found;
  // The iterator refers to this regex while it walks the text, so the regex must be a named object
  // that outlives the loop.
  const std::regex expression(pattern);
  for (auto it = std::sregex_iterator(text.begin(), text.end(), expression);
       it != std::sregex_iterator(); ++it) {
    found.push_back((*it)[1].str());
  }
  return found;
}

// One layer that reached the movie and one that was skipped, with two findings and one note, which
// is where the "2 layers, 2 findings, 1 note" of the first test comes from. Change the lists here
// and the expected counts and kinds change too.
PageAccount HandMadeAccount() {
  PageAccount account;
  // The angle brackets are there for the escaping check: the raw "a<b>" must not turn up anywhere
  // in the report.
  account.page = "/pages/a<b>.html";
  account.options = {"registration center (the importer's own)", "cast library 1"};
  account.messages = {"Some images referenced in the HTML could not be found."};
  CheckedLayer logo;
  logo.number = 1;
  logo.place = {4, 1};
  logo.id = "logo";
  logo.source = "images/logo.png";
  logo.width = 180;
  logo.height = 60;
  logo.roles = {"plain image"};
  logo.member = 1;
  logo.channel = 1;
  // This layer is given no member and no channel, as it is not in the movie. Its id holds a tag,
  // so that a missing escape would show in the layers section.
  CheckedLayer gone;
  gone.number = 2;
  gone.place = {8, 1};
  gone.id = "<i>gone";
  gone.source = "images/gone.png";
  gone.left = 10;
  gone.top = 20;
  gone.roles = {"no role: it is not in the movie"};
  gone.skipped = "no such file";
  account.layers = {logo, gone};
  // The leading flag decides the section: the two true items are expected under findings, the
  // false one under notes.
  account.items = {
      CheckItem{true, "image-missing", 2, {8, 1}, "layer 2: its image is skipped"},
      CheckItem{true, "swap-without-target", 1, {4, 1}, "layer 1 is a swap & more"},
      CheckItem{false, "shared-image", 1, {4, 1}, "layers 1 and 2 use one file"},
  };
  return account;
}

TEST(ReportSections, EachSectionOnceAndInOrder) {
  const PageAccount account = HandMadeAccount();
  const hostsim::MovieModel movie;
  const std::string html = ImportReportHtml(ReportInputs{account, movie, "", true});
  size_t last = 0;
  for (const char* id : {"stage", "layers", "findings", "notes", "members", "score", "buttons",
                         "options"}) {
    SCOPED_TRACE(id);
    const std::string heading = std::string("<h2 id=\"") + id + "\">";
    // Each heading must lie further on than the one before it, and the second search, begun just
    // after the hit, must find nothing: together these prove order and uniqueness.
    const size_t at = html.find(heading);
    ASSERT_NE(at, std::string::npos);
    EXPECT_GT(at, last);
    EXPECT_EQ(html.find(heading, at + 1), std::string::npos);
    last = at;
  }
  EXPECT_EQ(html.find("id=\"update\""), std::string::npos) << "no update, no update section";
  EXPECT_NE(html.find("2 layers, 2 findings, 1 note. The import ran in memory for the page check"),
            std::string::npos);
}

TEST(ReportSections, LayersFindingsNotesAndOptionsAreTheAccounts) {
  const PageAccount account = HandMadeAccount();
  const hostsim::MovieModel movie;
  const std::string html = ImportReportHtml(ReportInputs{account, movie, "", false});
  const std::string layers = Section(html, "layers");
  EXPECT_EQ(Matches(layers, "<li value=\"(\\d+)\">"), (std::vector<std::string>{"1", "2"}));
  EXPECT_NE(layers.find("Member 1, sprite channel 1."), std::string::npos) << layers;
  EXPECT_NE(layers.find("id <code>&lt;i&gt;gone</code>"), std::string::npos) << layers;
  EXPECT_NE(layers.find("<span class=\"finding\">Skipped: no such file</span>"), std::string::npos);
  // Findings in their section, notes in theirs, each with its kind.
  EXPECT_EQ(Matches(Section(html, "findings"), "<li class=\"finding\" data-kind=\"([a-z-]+)\">"),
            (std::vector<std::string>{"image-missing", "swap-without-target"}));
  EXPECT_NE(Section(html, "findings").find("layer 1 is a swap &amp; more"), std::string::npos);
  EXPECT_EQ(Matches(Section(html, "notes"), "<li data-kind=\"([a-z-]+)\">"),
            (std::vector<std::string>{"shared-image"}));
  const std::string options = Section(html, "options");
  EXPECT_NE(options.find("<li>registration center (the importer&#39;s own)</li>"), std::string::npos)
      << options;
  EXPECT_NE(options.find("<li>cast library 1</li>"), std::string::npos);
  EXPECT_NE(options.find("<h3>What the import said</h3><ul><li>Some images referenced"),
            std::string::npos);
  // The skipped layer is marked on the stage, at its place, as a marker of its own.
  EXPECT_NE(Section(html, "stage").find("class=\"outline skipped\" data-layer=\"2\""),
            std::string::npos);
  EXPECT_NE(html.find("<title>"), std::string::npos);
  EXPECT_EQ(html.find("a<b>"), std::string::npos) << "the page's name is escaped";
}

TEST(ReportSections, AnAccountWithNothingToFixSaysSo) {
  PageAccount account;
  account.page = "/p.html";
  const hostsim::MovieModel movie;
  const std::string html = ImportReportHtml(ReportInputs{account, movie, "", true});
  EXPECT_NE(Section(html, "findings").find("<p>None: nothing to fix.</p>"), std::string::npos);
  EXPECT_NE(Section(html, "notes").find("<p>None.</p>"), std::string::npos);
  EXPECT_NE(Section(html, "layers").find("The page has no layer the import reads."),
            std::string::npos);
  EXPECT_NE(Section(html, "score").find("The score is empty."), std::string::npos);
  EXPECT_NE(Section(html, "buttons").find("The movie has no button or rollover."),
            std::string::npos);
}

// From the sample's own account and movie: an outline for each sprite of the start frame, at the
// channel and member the account gives its layer, and each button and rollover played.
TEST(ReportSections, TheSamplesStageAndButtonsFollowItsAccount) {
  ImportRun run;
  const Options options = lmtest::CheckOptions(kSample);
  lmtest::RunInMemory(options, &run);
  ASSERT_TRUE(run.outcome.result) << run.outcome.error;
  std::string error;
  // The account is built from the options and the finished run, so the import has to have
  // succeeded first.
  const std::optional<PageAccount> account = AccountOf(options, run, &error);
  ASSERT_TRUE(account) << error;
  const std::string html = ImportReportHtml(
      ReportInputs{*account, run.standard->movie(), lmtest::ReadFile(kSample), true});
  std::vector<std::string> accounted;
  size_t buttons = 0;
  for (const CheckedLayer& layer : account->layers) {
    // A layer without a channel has no sprite, so it adds neither an expected outline nor a
    // button.
    if (!layer.channel) continue;
    accounted.push_back(std::to_string(*layer.channel) + "/" + std::to_string(*layer.member));
    for (const std::string& role : layer.roles) {
      buttons += role == "rollover" || role == "multi-state button" ||
                         role == "three-state button" || role == "swap"
                     ? 1
                     : 0;
    }
  }
  // The group spans both attributes, so a match reads like 3" data-member="7 and the replacement
  // below turns it into 3/7, the form the accounted pairs have.
  const std::vector<std::string> outlined = Matches(
      Section(html, "stage"), "data-channel=\"(\\d+\" data-member=\"\\d+)\"");
  std::vector<std::string> drawn;
  for (std::string pair : outlined) {
    drawn.push_back(std::regex_replace(pair, std::regex("\" data-member=\""), "/"));
  }
  // Both lists are sorted as text, which puts 10/1 before 2/2. That does no harm, because only
  // equality matters and both sides are sorted alike.
  std::sort(accounted.begin(), accounted.end());
  std::sort(drawn.begin(), drawn.end());
  // Two empty lists would be equal as well, so the comparison only means something once there is
  // at least one pair.
  EXPECT_FALSE(accounted.empty());
  EXPECT_EQ(drawn, accounted);
  EXPECT_GT(buttons, 0u);
  EXPECT_EQ(Matches(Section(html, "buttons"), "(class=\"button\")").size(), buttons);
}

}  // namespace
