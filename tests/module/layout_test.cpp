// Layout and button detection driven as the import run drives it: RecordLayer and RecordRoles per
// imported image, FinishLayout once, against a fake cast that keeps each member's "regPoint".
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "import/layout.h"
#include "support/fake_host.h"

// Failures show points as (v, h) rather than as raw bytes.
inline void PrintTo(const HostPoint& point, std::ostream* os) {
  *os << "(" << point.v << ", " << point.h << ")";
}

namespace {

struct Image {
  int32_t top;
  int32_t left;
  int32_t width;
  int32_t height;
};

ImportOptions Options(char mode, bool rollovers) {
  ImportOptions options{};
  options.toScore = 1;
  options.color32Alpha = 1;
  options.regDefault = mode == 'd';
  options.regCenter = mode == 'c';
  options.regTopLeft = mode == 't';
  options.rolloverBehaviours = rollovers ? 1 : 0;
  return options;
}

class Layout : public ::testing::Test {
 protected:
  Layout() { StartPage(); }

  // A fresh cast and a new page, as a new import run begins one; members are numbered from
  // `firstMember` on.
  void StartPage(int32_t firstMember = 1) {
    host_ = std::make_unique<fake::Host>();
    firstMember_ = firstMember;
    reads_ = 0;
    std::memset(&table_, 0xA5, sizeof table_);  // the run's table is not cleared for us
    table_.count = 0;
    std::memset(&state_, 0xA5, sizeof state_);
    ResetLayout(state_);
  }

  // Imports one image as the run does: a bitmap member at the next number, a reference held
  // while the layer is recorded, the record counted afterwards.
  void Import(const Image& image, bool visible, const RolloverInfo& info,
              const ImportOptions& options) {
    const int32_t k = table_.count;
    const int32_t number = MemberNumber(k);
    host_->AddMember(number, "bitmap");
    CastMember* member = host_->TakeMember(number);
    ASSERT_NE(member, nullptr);
    RecordLayer(state_, table_, k, HostPoint{image.top, image.left}, image.width, image.height,
                number, member, host_->values(), options);
    RecordRoles(state_, table_, k, visible, options, [&] {
      ++reads_;
      return info;
    });
    table_.count = k + 1;
    member->ops->Release(member);
  }

  void Finish(const ImportOptions& options) {
    FinishLayout(state_, table_, options, host_->castLib(), host_->values());
  }

  int32_t MemberNumber(int32_t k) const { return firstMember_ + k; }
  const fake::Member* Member(int32_t number) const { return host_->FindMember(number); }

  HostPoint RegPoint(int32_t number) {
    const fake::Member* m = host_->FindMember(number);
    if (m == nullptr) return HostPoint{-99999, -99999};
    auto found = m->props.find("regPoint");
    if (found == m->props.end()) return HostPoint{-99999, -99999};
    return found->second.point;
  }

  void ExpectNothingOutstanding() {
    EXPECT_EQ(host_->OutstandingReferences(), 0);
    EXPECT_EQ(host_->LiveValues(), 0u);
    EXPECT_EQ(host_->BadDrops(), 0);
  }

  std::unique_ptr<fake::Host> host_;
  int32_t firstMember_ = 1;
  LayerTable table_;
  LayoutState state_;
  int reads_ = 0;
};

MATCHER_P2(IsPoint, v, h, "") { return arg.v == v && arg.h == h; }

// The registration modes, each with the registration points and sprite locations every image
// ends with after FinishLayout.
TEST_F(Layout, RegistrationModes) {
  constexpr int32_t kMax = INT32_MAX;
  // (kMax + 10000) / 2: the right bound is held at kMax, the left bound keeps its start value.
  constexpr int32_t kCentreH = 1073746823;
  struct Expected {
    HostPoint reg;
    HostPoint loc;
  };
  static const struct {
    const char* name;
    char mode;  // 'd' default, 'c' centre, 't' top-left, '0' no mode byte set
    std::vector<Image> images;
    std::vector<Expected> want;
  } kCases[] = {
      {"default", 'd', {{20, 10, 101, 50}}, {{{25, 50}, {45, 60}}}},
      {"default, odd sizes truncate", 'd', {{0, 0, 5, 3}}, {{{1, 2}, {1, 2}}}},
      {"top-left", 't', {{20, 10, 101, 50}}, {{{-20, -10}, {0, 0}}}},
      {"no mode byte falls back to top-left", '0', {{20, 10, 101, 50}}, {{{-20, -10}, {0, 0}}}},
      {"centre", 'c', {{0, 0, 100, 50}, {0, 100, 100, 50}},
       {{{25, 100}, {25, 100}}, {{25, 0}, {25, 100}}}},
      // Bounds 0..3 high and 0..5 wide: the common point truncates to (1, 2).
      {"centre, odd bounds truncate", 'c', {{0, 0, 5, 3}}, {{{1, 2}, {1, 2}}}},
      // Nothing lies left of or above 10000, so the minima keep their start value.
      {"centre, page beyond the start minima", 'c', {{11000, 12000, 40, 20}},
       {{{10510 - 11000, 11020 - 12000}, {10510, 11020}}}},
      // A style number beyond the 32-bit range arrives as its largest value; sums stop there.
      {"default, position at the 32-bit limit", 'd', {{kMax, kMax, 10, 10}},
       {{{5, 5}, {kMax, kMax}}}},
      {"centre, position at the 32-bit limit", 'c', {{0, kMax, 10, 10}},
       {{{5, kCentreH - kMax}, {5, kCentreH}}}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    StartPage(5);
    const ImportOptions options = Options(c.mode, false);
    for (const Image& image : c.images) Import(image, true, {}, options);
    Finish(options);

    for (size_t i = 0; i < c.want.size(); ++i) {
      SCOPED_TRACE(i);
      const LayerRecord& record = table_.records[i];
      const int32_t number = MemberNumber(static_cast<int32_t>(i));
      EXPECT_EQ(record.memberNumber, number);
      EXPECT_THAT(record.imageSize, IsPoint(c.images[i].height, c.images[i].width));
      EXPECT_THAT(record.spriteLoc, IsPoint(c.want[i].loc.v, c.want[i].loc.h));
      const fake::Member* m = Member(number);
      ASSERT_NE(m, nullptr);
      ASSERT_FALSE(m->writes.empty());
      EXPECT_EQ(m->writes.back().name, "regPoint");
      EXPECT_THAT(m->writes.back().value.point, IsPoint(c.want[i].reg.v, c.want[i].reg.h));
      // Default mode writes once; the common-point modes adjust once more in FinishLayout.
      EXPECT_EQ(m->writes.size(), c.mode == 'd' ? 1u : 2u);
    }
    ExpectNothingOutstanding();
  }
}

// The update writes each member's registration point once, from FinalRegPoint, where a plain
// import writes it in RecordLayer and moves it in FinishLayout: for every page and mode the two
// must end on the same point, or an update would move the sprites of the import it updates.
TEST_F(Layout, FinalRegPointIsThePointAPlainImportLeaves) {
  constexpr int32_t kMax = INT32_MAX;
  static const struct {
    const char* name;
    std::vector<Image> images;
  } kPages[] = {
      {"one image", {{20, 10, 101, 50}}},
      {"side by side, odd sizes", {{0, 0, 100, 51}, {3, 100, 7, 50}}},
      {"spread out, one inside another", {{-40, 300, 20, 20}, {0, 0, 640, 480}, {10, 10, 5, 5}}},
      {"beyond the start minima", {{11000, 12000, 40, 20}, {10500, 13000, 8, 8}}},
      {"above and left of the origin", {{-500, -700, 30, 40}}},
      {"at the 32-bit limit", {{0, kMax, 10, 10}, {kMax, 0, 10, 10}}},
  };
  for (const char mode : {'d', 'c', 't', '0'}) {
    for (const auto& page : kPages) {
      SCOPED_TRACE(std::string(page.name) + ", mode " + mode);
      StartPage(3);
      const ImportOptions options = Options(mode, false);
      for (const Image& image : page.images) Import(image, true, {}, options);
      Finish(options);
      for (size_t i = 0; i < page.images.size(); ++i) {
        SCOPED_TRACE(i);
        const Image& image = page.images[i];
        const fake::Member* m = Member(MemberNumber(static_cast<int32_t>(i)));
        ASSERT_NE(m, nullptr);
        ASSERT_FALSE(m->writes.empty());
        ASSERT_EQ(m->writes.back().name, "regPoint");
        const HostPoint last = m->writes.back().value.point;
        const HostPoint final =
            FinalRegPoint(state_, options, HostPoint{image.top, image.left}, image.width,
                          image.height);
        EXPECT_THAT(final, IsPoint(last.v, last.h));
      }
    }
  }
}

TEST_F(Layout, PageBoundsFollowTheImages) {
  const ImportOptions options = Options('c', false);
  Import({0, 0, 100, 50}, true, {}, options);
  Import({0, 100, 100, 50}, true, {}, options);
  EXPECT_EQ(state_.bounds.minLeft, 0);
  EXPECT_EQ(state_.bounds.minTop, 0);
  EXPECT_EQ(state_.bounds.maxRight, 200);
  EXPECT_EQ(state_.bounds.maxBottom, 50);
  // A later image inside the page moves none of the bounds.
  Import({10, 10, 5, 5}, false, {}, options);
  EXPECT_EQ(state_.bounds.minLeft, 0);
  EXPECT_EQ(state_.bounds.minTop, 0);
  EXPECT_EQ(state_.bounds.maxRight, 200);
  EXPECT_EQ(state_.bounds.maxBottom, 50);
}

// One letter per imported layer. Visible: V plain, N navbutton, R rollover, B rollover and
// navbutton, S swap, X navbutton and swap. Invisible: i plain, I with a rollover and navbutton
// comment (which must never count).
RolloverInfo InfoFor(char token) {
  switch (token) {
    case 'N': case 'I': return {true, token == 'I', true, 0};
    case 'R': return {true, true, false, 0};
    case 'B': return {true, true, true, 0};
    case 'S': return {true, false, false, 1};
    case 'X': return {true, false, true, 1};
    default: return {};
  }
}
bool VisibleToken(char token) { return token != 'i' && token != 'I'; }

// Roles of a record as letters in the order r(ollover) n(avButton) t(hreeState) s(wap); "-" none.
std::string Roles(const LayerRecord& record) {
  std::string roles;
  if (record.rollover) roles += 'r';
  if (record.navButton) roles += 'n';
  if (record.threeState) roles += 't';
  if (record.swap != 0) roles += 's';
  return roles.empty() ? "-" : roles;
}

struct Sequence {
  const char* layers;
  const char* roles;  // one entry per layer, space separated
  const char* flags;  // letters of the flags set: a(nnotation) r(ollover) s(wap) t(hree) m(ulti)
};

const Sequence kSequences[] = {
    {"NiiV", "t - - -", "at"},
    {"Nii", "t - -", "at"},          // the two state layers end the table
    {"Ni", "n -", "am"},             // one state layer: multi-state
    {"Niii", "n - - -", "am"},       // three state layers: multi-state
    {"NiiiV", "n - - - -", "am"},
    {"N", "n", "am"},
    {"NV", "n -", "am"},
    {"BiiV", "t - - -", "art"},      // the rollover gives way to the button; anyRollover stays
    {"Bii", "t - -", "art"},
    {"Bi", "rn -", "arm"},
    {"Ri", "r -", "ar"},
    {"SiV", "s - -", "as"},
    {"XiiV", "ts - - -", "ast"},     // swap survives the three-state button
    {"NiiNi", "t - - n -", "atm"},
    {"NiiRi", "t - - r -", "art"},
    {"NiVii", "n - - - -", "am"},    // the plain visible layer ends the navbutton's run
    {"NiiVii", "t - - - - -", "at"},  // the second pair follows no navbutton
    {"ViiV", "- - - -", ""},
    {"RI", "r -", "ar"},             // an invisible layer's comment is never read
    {"II", "- -", ""},
    {"iiN", "- - n", "am"},
};

std::string Flags(const LayoutState& state) {
  std::string flags;
  if (state.anyAnnotation) flags += 'a';
  if (state.anyRollover) flags += 'r';
  if (state.anySwap) flags += 's';
  if (state.anyThreeState) flags += 't';
  if (state.anyMultiState) flags += 'm';
  return flags;
}

TEST_F(Layout, ButtonSequences) {
  for (const Sequence& s : kSequences) {
    SCOPED_TRACE(s.layers);
    StartPage();
    const ImportOptions options = Options('d', true);
    int visibleCount = 0;
    const std::string layers = s.layers;
    for (size_t k = 0; k < layers.size(); ++k) {
      const char token = layers[k];
      visibleCount += VisibleToken(token) ? 1 : 0;
      Import({0, 10 * MemberNumber(static_cast<int32_t>(k)), 10, 10}, VisibleToken(token),
             InfoFor(token), options);
    }
    Finish(options);

    std::string roles;
    for (int32_t k = 0; k < table_.count; ++k) {
      if (k > 0) roles += ' ';
      roles += Roles(table_.records[k]);
      EXPECT_EQ(table_.records[k].visible, VisibleToken(layers[k])) << k;
      EXPECT_FALSE(table_.records[k].threeState && table_.records[k].navButton) << k;
    }
    EXPECT_EQ(roles, s.roles);
    EXPECT_EQ(Flags(state_), s.flags);
    EXPECT_EQ(reads_, visibleCount);
  }
}

// With the option off, the comments are never read and no record takes a role, whatever the
// page says; the images are still registered.
TEST_F(Layout, RolloversOffGiveNoRoles) {
  for (const Sequence& s : kSequences) {
    SCOPED_TRACE(s.layers);
    StartPage();
    const ImportOptions options = Options('t', false);
    const std::string layers = s.layers;
    for (size_t k = 0; k < layers.size(); ++k) {
      Import({3, 10 * MemberNumber(static_cast<int32_t>(k)), 10, 10}, VisibleToken(layers[k]),
             InfoFor(layers[k]), options);
    }
    Finish(options);
    EXPECT_EQ(reads_, 0);
    EXPECT_EQ(Flags(state_), "");
    for (int32_t k = 0; k < table_.count; ++k) {
      EXPECT_EQ(Roles(table_.records[k]), "-") << k;
      const fake::Member* m = Member(k + 1);
      ASSERT_NE(m, nullptr);
      ASSERT_FALSE(m->writes.empty());
      EXPECT_THAT(m->writes.back().value.point, IsPoint(-3, -10 * (k + 1)));
    }
  }
}

// A new page starts afresh: what an earlier page left in the layout state (its bounds, its
// annotations, a button waiting for its state layers) changes nothing of the next page's layout.
TEST_F(Layout, AResetLayoutForgetsTheEarlierPage) {
  const ImportOptions options = Options('c', true);
  Import({0, 10, 10, 10}, true, InfoFor('N'), options);
  Import({500, 600, 10, 10}, false, {}, options);
  Import({0, 0, 10, 10}, true, InfoFor('S'), options);  // leaves a swap and the bounds behind
  ResetLayout(state_);
  table_.count = 0;
  Import({40, 20, 100, 50}, true, {}, options);
  Import({40, 120, 100, 50}, false, {}, options);
  Import({40, 220, 100, 50}, false, {}, options);
  Finish(options);
  EXPECT_EQ(Flags(state_), "") << "no annotation of the earlier page counts";
  EXPECT_EQ(Roles(table_.records[0]), "-");
  // The common centre is that of this page alone: rows 40..90, columns 20..320.
  EXPECT_THAT(table_.records[0].spriteLoc, IsPoint(65, 170));
}

// A caller that has read the comment already still gets no role with the option off.
TEST_F(Layout, ApplyRolesIgnoresAReadCommentWithRolloversOff) {
  const ImportOptions options = Options('d', false);
  table_.count = 1;
  ApplyRoles(state_, table_, 0, true, options, InfoFor('B'));
  EXPECT_EQ(Roles(table_.records[0]), "-");
  EXPECT_EQ(Flags(state_), "");
  EXPECT_FALSE(state_.pendingNav);
}

// A member the cast no longer gives keeps the point RecordLayer wrote; the others still move to
// the common centre.
TEST_F(Layout, FinishSkipsAMemberTheCastDoesNotGive) {
  const ImportOptions options = Options('c', false);
  Import({0, 0, 100, 50}, true, {}, options);
  Import({0, 100, 100, 50}, true, {}, options);
  host_->refuseMember.insert(1);
  Finish(options);
  EXPECT_THAT(RegPoint(1), IsPoint(0, 0));
  EXPECT_THAT(RegPoint(2), IsPoint(25, 0));
  EXPECT_THAT(table_.records[1].spriteLoc, IsPoint(25, 100));
  ExpectNothingOutstanding();
}

// A "regPoint" that cannot be read is not overwritten with a made-up one.
TEST_F(Layout, FinishLeavesAnUnreadablePointAlone) {
  const ImportOptions options = Options('c', false);
  Import({0, 0, 100, 50}, true, {}, options);
  Import({0, 100, 100, 50}, true, {}, options);
  host_->failGetMemberProp = true;
  Finish(options);
  EXPECT_EQ(host_->FindMember(1)->writes.size(), 1u);
  EXPECT_EQ(host_->FindMember(2)->writes.size(), 1u);
  EXPECT_THAT(RegPoint(2), IsPoint(0, -100));
  ExpectNothingOutstanding();
}

// The k-3 rule reaches back over exactly the button's two state layers, wherever the button sits.
TEST_F(Layout, ThreeStateMarksTheButtonNotItsNeighbours) {
  const ImportOptions options = Options('d', true);
  const char layers[] = "VRiNiiV";
  for (size_t k = 0; k + 1 < sizeof layers; ++k) {
    Import({0, 0, 10, 10}, VisibleToken(layers[k]), InfoFor(layers[k]), options);
  }
  Finish(options);
  EXPECT_EQ(Roles(table_.records[1]), "r");
  EXPECT_EQ(Roles(table_.records[3]), "t");
  EXPECT_EQ(Roles(table_.records[2]), "-");
  EXPECT_EQ(Roles(table_.records[6]), "-");
  ExpectNothingOutstanding();
}

}  // namespace
