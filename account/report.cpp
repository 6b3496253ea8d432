/*
 * Turns a page's account, its movie and an update's findings into one HTML document that carries
 * its pictures as data URIs. WriteImportReport makes a ReportWriter, whose Write walks the
 * template once and lets Slot fill each named place in template order. The sections share the
 * count of bytes written, the picture budget and the lists of what was left out, so an earlier
 * section decides what a later one may draw. The options slot has to stay last, because it reports
 * those lists. Stage and button pictures come from playing copies of the movie.
 */
#include "report.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <vector>

#include "tools/common/png_file.h"
#include "tools/common/stage_render.h"
#include "hostsim/core/text_bytes.h"
#include "hostsim/player/player.h"
#include "page_places.h"

using namespace hostsim;

namespace {

// What one page shows at most of a kind; the rest is counted in a line.
constexpr int32_t kMostFrames = 100;
// Bounds two tables: the channel rows of the score and the update's list of shifted sprites.
constexpr size_t kMostChannels = 150;
// Bounds both the member cards and the rows of the update's member table; either one is followed
// by a line with the number left out.
constexpr size_t kMostMembers = 1000;
constexpr size_t kMostPlayed = 98;  // every button an import can make
constexpr int32_t kThumbnailSide = 120;
// Stage pixels added on each side of the part shown in a button's pictures, so that its edge can
// be seen against what surrounds it.
constexpr int32_t kCropMargin = 8;
// A skipped layer whose img tag gives no size is marked by a square of this side.
constexpr int32_t kMarkerSide = 24;
// A label goes above its outline, or inside it when the outline is this near the stage's top.
constexpr int64_t kLabelHeight = 16;
// How much of the page's start the declared charset is looked for in.
constexpr size_t kCharsetHeadBytes = 1024;
// The report's budget, so that its size follows what there is to show and not what a page holds
// (98 swap layers over one 3 MB image once made an 835 MB report). Pictures are scaled to what a
// screen shows of them: the stage to the page's column, each state picture smaller; at most so
// many state pictures are drawn, the others listed; and a picture is drawn only while the report
// written so far and the picture stay within kMostPictureBytes, which leaves room for the lists
// after it (each bounded, and each text cut at kMostTextBytes) within 64 MiB.
constexpr int32_t kStageSide = 1200;
constexpr int32_t kStateSide = 640;
constexpr size_t kMostStatePictures = 100;
// Compared with the length of the base64 text, not of the PNG or the pixels. Base64 spends four
// characters on three bytes, so a PNG of 3 MiB takes 4 MiB of this.
constexpr size_t kMostPictureBytes = size_t{48} << 20;
constexpr size_t kMostTextBytes = 1024;

// How to fix each finding, in one line, and the entry of docs/page-format.md that says more: its
// anchor is the finding's kind. A kind without a line here is still linked.
struct Fix {
  // Has to be spelled exactly as CheckItem::kind, because Items finds the line by comparing the
  // two texts.
  const char* kind;
  const char* line;
};
// Looked up for findings and not for notes, so a line here for a kind that occurs solely as a note
// would not be shown.
constexpr Fix kFixes[] = {
    {"missing-states", "put its hidden state layers right after it: one for a rollover, two for a "
                       "three-state button, three for a multi-state button."},
    {"annotation-not-read", "write <!-- norvo: rollover=R navbutton=N swap=S --> with all three "
                            "keys in this order, one digit each, between the div and its img."},
    {"state-misplaced", "give the state layer its button's left: and top: and an image of the "
                        "same size."},
    {"image-outside-layer", "put the img in a div of its own with left: and top:."},
    {"second-image", "give each image a layer of its own."},
    {"layer-without-image", "remove the layer, or put its image in it."},
    {"past-the-limit", "split the page, or merge slices into fewer images."},
    {"image-missing", "correct src, relative to the page's folder, so that it names a file."},
    {"image-not-a-file", "make src name a regular file, not a folder, FIFO or device."},
    {"image-path-too-long", "shorten the folder or file name: the page's folder and the source "
                            "within 259 characters."},
    {"image-not-decoded", "save the image again as PNG, GIF or JPEG."},
    {"no-image-layers", "export the page with its slices in positioned layers."},
    {"check-stopped", "split the page into pages of at most 1000 layers."},
    {"import-stopped", "see what the import said (under the options) and import again."},
    {"page-past-the-limit", "link fewer pages from the site, or import the rest of it apart."},
};

// The project's version, set by the build from the project() line.
#ifndef LM_IMPORTER_VERSION
#define LM_IMPORTER_VERSION "unknown"
#endif

// When the report was made, in UTC. SOURCE_DATE_EPOCH, when set to a number, stands for the
// clock, so that a build that keeps reports can make them byte for byte again.
std::string MadeAt() {
  std::time_t now = std::time(nullptr);
  if (const char* epoch = std::getenv("SOURCE_DATE_EPOCH"); epoch != nullptr && *epoch != '\0') {
    char* end = nullptr;
    const long long seconds = std::strtoll(epoch, &end, 10);
    // The whole value has to be digits that strtoll accepts: "1700000000" replaces the clock,
    // while "1700000000x" stops at the "x" and leaves the present time in place.
    if (*end == '\0' && seconds >= 0) now = static_cast<std::time_t>(seconds);
  }
  const std::tm* utc = std::gmtime(&now);
  // The text that stays when gmtime cannot convert the time and answers null.
  char text[32] = "an unknown time";
  if (utc != nullptr) std::strftime(text, sizeof text, "%Y-%m-%d %H:%M UTC", utc);
  return text;
}

// The page's one template: every {{slot}} is filled with markup made from escaped texts.
constexpr const char* kTemplate = R"(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>Import report: {{title}}</title>
<style>
*{box-sizing:border-box}
body{margin:0 auto;padding:12px;max-width:1200px;font:14px/1.4 sans-serif;color:#222;background:#fff;overflow-wrap:anywhere}
h1{font-size:20px;margin:0 0 4px}
h2{font-size:17px;margin:24px 0 8px;border-bottom:1px solid #ccc}
h3{font-size:15px;margin:12px 0 4px}
code{font-size:13px}
.muted{color:#666}
.stage{position:relative;overflow:hidden;border:1px solid #999}
.stage img{display:block;width:100%;height:auto}
.outline{position:absolute;border:2px solid #d40;margin:0}
.outline.hidden{border-style:dotted;border-color:#07a}
.outline.skipped{border:2px dashed #a0a;overflow:visible}
.outline .tag{position:absolute;left:-2px;bottom:100%;max-width:calc(100% + 4px);overflow:hidden;white-space:nowrap;font:11px/1.2 sans-serif;background:rgba(255,255,255,.85);color:#000;padding:0 2px}
.outline .tag{text-overflow:ellipsis}
.outline .tag:hover{max-width:none;z-index:1}
.outline .tag.in{bottom:auto;top:0;left:0}
.outline.skipped .tag{left:100%;top:0;bottom:auto;max-width:none;color:#606}
ol.layers li,ul.items li{margin:2px 0}
.cards{display:flex;flex-wrap:wrap;gap:8px;padding:0;margin:0;list-style:none}
.card{border:1px solid #ccc;padding:6px;width:200px;max-width:100%;break-inside:avoid}
.card img{display:block;max-width:100%;height:auto;margin:0 auto 4px;background:repeating-conic-gradient(#eee 0 25%,#fff 0 50%) 0 0/12px 12px}
.card dl{margin:0;display:grid;grid-template-columns:auto 1fr;gap:0 6px;font-size:13px}
.card dt{color:#666}.card dd{margin:0}
.scroll{overflow-x:auto;max-width:100%}
table.score{border-collapse:collapse;font-size:12px}
table.score th,table.score td{border:1px solid #ccc;padding:1px 4px;text-align:center;vertical-align:top;white-space:nowrap}
table.score .b{display:block;color:#07a;font-size:11px}
.button{border:1px solid #ccc;padding:6px;margin:8px 0;break-inside:avoid}
.shots{display:flex;flex-wrap:wrap;gap:8px}
.shot{margin:0;max-width:100%}
.shot img{display:block;max-width:100%;height:auto;border:1px solid #999}
.shot figcaption{font-size:12px}
.finding{color:#900}
.fix{color:#222}
table.update{border-collapse:collapse;font-size:13px}
table.update th,table.update td{border:1px solid #ccc;padding:1px 6px;text-align:left;vertical-align:top}
blockquote.refusal{margin:4px 0 4px 16px}
@media print{body{max-width:none}.scroll{overflow:visible}.stage,.button,.card{break-inside:avoid}}
</style>
</head>
<body>
<h1>Import report</h1>
<p>{{summary}}</p>
<p class="muted" id="made">Made by the Lumora HTML importer {{version}} on {{made}}.</p>
{{update}}<h2 id="stage">The stage at frame {{frame}}</h2>
{{stage}}
{{pages}}<h2 id="layers">The layers of the page</h2>
{{layers}}
<h2 id="findings">Findings</h2>
{{findings}}
<h2 id="notes">Notes</h2>
{{notes}}
<h2 id="members">The members</h2>
{{members}}
<h2 id="score">The score</h2>
{{score}}
<h2 id="buttons">The buttons as the player shows them</h2>
{{buttons}}
<h2 id="options">The options the import ran with</h2>
{{options}}
</body>
</html>
)";

// Escapes text for an element or an attribute. The report is UTF-8 throughout: bytes that are not
// (a charset name from the page, a member's kind from a movie document) are shown in their
// escaped spelling rather than passed through.
std::string Escape(const std::string& bytes) {
  // PrintableText goes first, so that whatever it writes for an unprintable byte is escaped for
  // markup as well.
  const std::string text = PrintableText(bytes);
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      // One pass over the source characters keeps the "&" of an entity just written from being
      // escaped a second time.
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

// Three bytes become four digits of six bits each, and a rest of one or two bytes is filled up
// with "=". The single byte "M" (0x4D) gives 19 and 16, so "TQ==".
std::string Base64(const std::string& bytes) {
  static const char kDigits[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  // Rounds up to whole groups of three: 4 bytes need (4 + 2) / 3 * 4 = 8 characters, so the string
  // does not grow while it is filled.
  out.reserve((bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    // The cast to an unsigned byte comes before the widening: where char is signed, a byte from
    // 0x80 up would otherwise spread its sign over the other two bytes of the group.
    const uint32_t n = (uint32_t{static_cast<uint8_t>(bytes[i])} << 16) |
                       (uint32_t{static_cast<uint8_t>(bytes[i + 1])} << 8) |
                       static_cast<uint8_t>(bytes[i + 2]);
    out += kDigits[(n >> 18) & 63];
    out += kDigits[(n >> 12) & 63];
    out += kDigits[(n >> 6) & 63];
    out += kDigits[n & 63];
  }
  if (i < bytes.size()) {
    const bool two = i + 1 < bytes.size();
    const uint32_t n = (uint32_t{static_cast<uint8_t>(bytes[i])} << 16) |
                       (two ? uint32_t{static_cast<uint8_t>(bytes[i + 1])} << 8 : 0);
    out += kDigits[(n >> 18) & 63];
    out += kDigits[(n >> 12) & 63];
    out += two ? kDigits[(n >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

// The PNG of the pixels as a data: URI; empty with the reason in *error when it cannot be made.
std::string PngUri(const std::vector<uint8_t>& pixels, int32_t width, int32_t height, bool alpha,
                   std::string* error) {
  // Callers test the answer for emptiness, so a failed encoding must not leave the bare "data:"
  // prefix behind.
  std::string png;
  if (!EncodePng(pixels, width, height, alpha, PngCompression::kDefault, &png, error)) return "";
  return "data:image/png;base64," + Base64(png);
}

std::string Number(int64_t n) { return std::to_string(n); }

// The size of a picture of width by height scaled, in whole numbers so that every build gives the
// same, to at most `side` pixels on its longer side.
void FitTo(int64_t width, int64_t height, int32_t side, int32_t* w, int32_t* h) {
  // At least 1, so that an empty picture does not divide by zero.
  const int64_t longer = std::max<int64_t>(1, std::max(width, height));
  // Taking the smaller of the two means a picture is never enlarged. With a side of 1200, 2400 by
  // 900 becomes 1200 by 450, and 300 by 200 stays as it is.
  const int64_t fit = std::min<int64_t>(longer, side);
  *w = static_cast<int32_t>(std::max<int64_t>(1, width * fit / longer));
  *h = static_cast<int32_t>(std::max<int64_t>(1, height * fit / longer));
}

// The part of `pixels` (rows of `stride` pixels of `channels` bytes) at left, top, width by
// height, sampled to w by h.
std::vector<uint8_t> Sampled(const std::vector<uint8_t>& pixels, int64_t stride, int channels,
                             int64_t left, int64_t top, int64_t width, int64_t height, int32_t w,
                             int32_t h) {
  // Takes the nearest source pixel without blending. The part asked for must lie inside `pixels`,
  // and w and h must be above zero; the callers see to both, as nothing is checked here.
  std::vector<uint8_t> out(static_cast<size_t>(w) * h * channels);
  for (int32_t y = 0; y < h; ++y) {
    const int64_t sy = top + int64_t{y} * height / h;
    for (int32_t x = 0; x < w; ++x) {
      // Rounding down keeps the column below left + width: 10 columns sampled to 4 take columns 0,
      // 2, 5 and 7. The product is made in 64 bits so that large pictures do not overflow it.
      const int64_t sx = left + int64_t{x} * width / w;
      std::copy_n(&pixels[static_cast<size_t>(sy * stride + sx) * channels], channels,
                  &out[(static_cast<size_t>(y) * w + x) * channels]);
    }
  }
  return out;
}

// A text from the page or a movie document as far as the report shows it: at most
// kMostTextBytes, cut where a character begins, with its length when cut.
std::string Shown(const std::string& bytes) {
  // The limit counts the source's bytes, before they are converted or escaped; the remark added to
  // a cut text comes on top of it.
  if (bytes.size() <= kMostTextBytes) return bytes;
  const size_t cut = CharacterCut(bytes, kMostTextBytes);
  return bytes.substr(0, cut) + "... (the first " + std::to_string(cut) + " of its " +
         std::to_string(bytes.size()) + " bytes)";
}

// Values below 0% or above 100% are let through, for outlines that hang over the stage's edge: -8
// of 800 gives "-1.0000%". A stage without width or height gives 0 instead of a division by zero.
std::string Percent(int64_t part, int32_t whole) {
  char text[32];
  std::snprintf(text, sizeof text, "%.4f%%", whole > 0 ? 100.0 * double(part) / whole : 0.0);
  return text;
}

// A rectangle in stage pixels. It is 64 bits wide because it is made by subtracting and adding
// 32-bit places and sizes; right() and bottom() are the first pixel outside it.
struct Rect {
  int64_t left = 0;
  int64_t top = 0;
  int64_t width = 0;
  int64_t height = 0;
  int64_t right() const { return left + width; }
  int64_t bottom() const { return top + height; }
};

// An empty rectangle counts as nothing rather than as a point at its place, so a sprite without a
// known size cannot stretch the result. Spans 10 to 60 and 200 to 250 give 10 to 250, with the gap
// included.
Rect Union(const Rect& a, const Rect& b) {
  if (a.width <= 0 || a.height <= 0) return b;
  if (b.width <= 0 || b.height <= 0) return a;
  Rect u;
  u.left = std::min(a.left, b.left);
  u.top = std::min(a.top, b.top);
  u.width = std::max(a.right(), b.right()) - u.left;
  u.height = std::max(a.bottom(), b.bottom()) - u.top;
  return u;
}

// Compares the whole text, so the role names used in Buttons and Button have to match those the
// account writes, letter for letter.
bool IsRole(const CheckedLayer& layer, const std::string& role) {
  return std::find(layer.roles.begin(), layer.roles.end(), role) != layer.roles.end();
}

std::string Joined(const std::vector<std::string>& parts, const std::string& between) {
  std::string out;
  for (const std::string& part : parts) out += (out.empty() ? "" : between) + part;
  return out;
}

// One picture of playing a button: what was done, and the sprites the step ended with.
struct Shot {
  // A step is kept by value because Button compares the later steps with the first one after all
  // of the playing is done.
  std::string label;
  PlayStep step;
};

class ReportWriter {
 public:
  // notes_ is declared before renderer_ and so exists when the renderer gets the callback that
  // fills it. The callback holds `this`, so a writer must stay where it was built and not be
  // copied or moved.
  explicit ReportWriter(const ReportInputs& in)
      : in_(in),
        charset_(DeclaredCharset(in.pageText)),
        renderer_(in.movie, [this](const std::string& note) { notes_.push_back(note); }) {}

  // Writes the report through `put` as it is made; false when a piece could not be written.
  bool Write(const TextPut& put);

 private:
  std::string Text(const std::string& bytes) const {
    // The order matters. Cutting first keeps the limit in the page's own bytes, converting next
    // gives UTF-8, and escaping last means no entity can be cut in half.
    return Escape(ReadableText(Shown(bytes), charset_));
  }
  void Emit(std::string_view text) {
    // The first failed write sticks: later pieces are dropped without calling the output again, so
    // nothing follows a gap.
    if (!failed_ && !(*put_)(text)) failed_ = true;
    written_ += text.size();
  }
  void Slot(const std::string& name);
  // Whether a picture whose data: URI is `size` bytes is drawn; once one is not, none after it
  // is, so that nothing more is drawn or encoded for nothing.
  bool Affords(size_t size) {
    if (!spent_ && written_ + size > kMostPictureBytes) spent_ = true;
    return !spent_;
  }
  // Says, where a picture would be, that it was not drawn and why; counts it for the last section.
  std::string NotDrawn(const char* what);
  std::string BudgetNotes() const;
  std::optional<Rect> SpriteRect(MemberRef ref, HostPoint loc) const;
  std::vector<StageSprite> Visible(const PlayStep& step) const;
  const CheckedLayer* LayerOfChannel(int32_t channel) const;
  std::string Summary() const;
  std::string Update() const;
  std::string Stage();
  // The stage as the player draws it on entering `frame`, each sprite outlined; with
  // `skippedLayers`, also the chosen page's skipped layers at their places.
  std::string StageAt(int32_t frame, bool skippedLayers);
  // With linked pages: a section per page, its stage at its first frame and its links, each
  // leading to its target's section.
  std::string Pages();
  std::string Layers() const;
  std::string Items(bool findings) const;
  void Members();
  std::string Score() const;
  void Buttons();
  std::string Button(const CheckedLayer& layer);
  std::string Options() const;
  std::string RendererNotes() const;
  std::optional<int32_t> TagNumber(int32_t tag, const char* name) const;

  // A reference, so the inputs have to outlive the writer; WriteImportReport uses both within one
  // call.
  const ReportInputs& in_;
  // In lower case, as DeclaredCharset answers it, which is what ReadableText compares with; empty
  // when the page declares none.
  std::string charset_;
  std::vector<std::string> notes_;  // what the renderer could not draw, said once each
  StageRenderer renderer_;
  // Set by Write before its first Emit. It points at the caller's function and is good no longer
  // than that call.
  const TextPut* put_ = nullptr;
  bool failed_ = false;
  size_t written_ = 0;       // the report's bytes so far
  bool spent_ = false;       // a picture did not fit: none after it is drawn
  size_t statePictures_ = 0;  // the state pictures drawn
  std::map<std::string, size_t> notDrawn_;  // the pictures not drawn, by what they are
};

// Tells the two limits apart by spent_: once the picture budget has run out it is the reason
// given, even if the number of state pictures was reached as well.
std::string ReportWriter::NotDrawn(const char* what) {
  ++notDrawn_[what];
  return std::string("<p class=\"muted not-drawn\">not drawn: ") +
         (spent_ ? "the report's pictures reached " + Number(kMostPictureBytes >> 20) + " MiB"
                 : "the report draws at most " + Number(kMostStatePictures) + " state pictures") +
         "</p>";
}

// Reads the counts as they stand, so it has to run after the sections that draw: the stage, the
// pages, the members and the buttons.
std::string ReportWriter::BudgetNotes() const {
  if (notDrawn_.empty()) return "";
  std::ostringstream out;
  out << "<h3 id=\"not-drawn\">What the report did not draw</h3><p>The report draws at most "
      << kMostStatePictures << " state pictures, and pictures only while the file stays within "
      << (kMostPictureBytes >> 20) << " MiB; each is scaled to at most " << kStageSide
      << " pixels (the stage) or " << kStateSide << " pixels (a state) on its longer side. Not "
      << "drawn, and listed at their places:</p><ul>";
  for (const auto& [what, count] : notDrawn_) out << "<li>" << count << " " << what << "</li>";
  out << "</ul>";
  return out.str();
}

// Answers none for a member that is missing or no bitmap, but an empty rectangle for a bitmap
// whose media is not found. Button tells the reader about the empty one, and Union passes over it.
std::optional<Rect> ReportWriter::SpriteRect(MemberRef ref, HostPoint loc) const {
  const MemberData* member = in_.movie.Member(ref);
  if (member == nullptr || member->type != "bitmap") return std::nullopt;
  const MediaRecord* media = in_.movie.media->Get(member->media);
  const HostPoint reg = member->regPoint.value_or(HostPoint{0, 0});
  Rect rect;
  // A sprite's place is where its registration point lies, not its corner: at 100, 80 with a
  // registration point of 10, 5 the picture begins at 90, 75. A member without one is placed by
  // its top left corner. Widening before the subtraction avoids a 32-bit overflow.
  rect.left = int64_t{loc.h} - reg.h;
  rect.top = int64_t{loc.v} - reg.v;
  rect.width = media ? media->width : 0;
  rect.height = media ? media->height : 0;
  return rect;
}

// Keeps the order of the step's sprites, and hands the renderer just those the player left
// visible; hidden ones are outlined from the step itself.
std::vector<StageSprite> ReportWriter::Visible(const PlayStep& step) const {
  std::vector<StageSprite> sprites;
  for (const PlayedSprite& sprite : step.sprites) {
    if (sprite.visible) sprites.push_back(StageSprite{sprite.member, sprite.loc});
  }
  return sprites;
}

// Null for a channel no layer of the page was given, as with a sprite that was already in the
// movie. The pointer leads into the account, so it lives as long as the inputs do.
const CheckedLayer* ReportWriter::LayerOfChannel(int32_t channel) const {
  for (const CheckedLayer& layer : in_.account.layers) {
    if (layer.channel && *layer.channel == channel) return &layer;
  }
  return nullptr;
}

std::optional<int32_t> ReportWriter::TagNumber(int32_t tag, const char* name) const {
  if (tag < 0) return std::nullopt;
  char value[16];
  const int32_t length =
      page_places::ReadTagAttribute(in_.pageText.c_str(), static_cast<int32_t>(in_.pageText.size()),
                                    tag, name, value, sizeof value);
  // Covers a missing attribute (-1), an empty one (0) and a value that filled the buffer and may
  // have been cut, whose digits could not be trusted to be complete.
  if (length <= 0 || length >= static_cast<int32_t>(sizeof value) - 1) return std::nullopt;
  int32_t n = 0;
  for (int32_t i = 0; i < length; ++i) {
    // Digits at the front are enough: "120px" gives 120, while "auto" has none at its first
    // character and gives no number.
    if (!std::isdigit(static_cast<unsigned char>(value[i]))) return i > 0 ? std::optional(n) : std::nullopt;
    n = n * 10 + (value[i] - '0');
  }
  return n > 0 ? std::optional(n) : std::nullopt;
}

std::string ReportWriter::Summary() const {
  size_t findings = 0;
  for (const CheckItem& item : in_.account.items) findings += item.finding ? 1 : 0;
  const size_t notes = in_.account.items.size() - findings;
  // Gives the noun its plural "s" for every count but one: "1 layer", "0 findings".
  auto counted = [](size_t count, const char* noun) {
    return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
  };
  std::ostringstream out;
  out << "The page <code>" << Text(in_.account.page)
      << "</code>: " << counted(in_.account.layers.size(), "layer") << ", "
      << counted(findings, "finding") << ", " << counted(notes, "note") << ". "
      << (in_.check    ? "The import ran in memory for the page check; nothing of it was kept."
          : in_.update ? "What the update put in the members of the earlier import."
                       : "What the import put in the movie.");
  if (!charset_.empty()) {
    out << " The page declares the charset " << Escape(charset_) << ".";
  }
  return out.str();
}

// The lists the summary gives after an update, from the same findings.
std::string ReportWriter::Update() const {
  // The heading is part of this text and not of the template, so that an import leaves no empty
  // section behind.
  if (in_.update == nullptr) return "";
  const UpdateFindings& found = *in_.update;
  std::ostringstream out;
  out << "<h2 id=\"update\">Members updated</h2>\n";
  // A refused update changed nothing, so the refusal and its hints are the whole section and the
  // tables below are left out.
  if (found.refused) {
    out << "<p class=\"finding\">The update was refused; the movie is unchanged.";
    if (found.refusal.empty()) return out.str() + " The module gave no message.</p>";
    out << " The module's message names the first difference:</p>\n<blockquote class=\"refusal\">"
        << Text(found.refusal) << "</blockquote>";
    for (const std::string& hint : found.hints) {
      out << "\n<p class=\"hint\">" << Text(hint) << ".</p>";
    }
    return out.str();
  }
  const size_t changed = found.Changed();
  out << "<p>" << found.members.size() << " members updated: " << changed << " with a change, "
      << found.members.size() - changed << " with no change.</p>\n";
  if (const std::string ended = found.Ended(); !ended.empty()) {
    out << "<p class=\"finding\">" << Escape(ended) << ".</p>\n";
  }
  if (!found.following.empty()) {
    out << "<p class=\"finding following\">" << Text(found.following) << ".</p>\n";
  }
  if (!found.members.empty()) {
    out << "<div class=\"scroll\"><table class=\"update\"><tr><th>member</th><th>name</th>"
           "<th>updated</th><th>what changed</th></tr>";
    size_t shown = 0;
    for (const UpdatedMember& member : found.members) {
      // Counts before it compares, so exactly 1000 rows are written; the line under the table then
      // gets the remainder from the list's size.
      if (++shown > kMostMembers) break;
      const bool change = !member.changes.empty();
      out << "\n<tr class=\"updated\" data-castlib=\"" << member.key.castLib
          << "\" data-member=\"" << member.key.member << "\" data-change=\""
          << (change ? "yes" : "no") << "\"><td>" << member.key.member
          << (member.key.castLib != 1 ? " of cast " + Number(member.key.castLib) : "")
          << "</td><td>" << Text(member.name) << "</td><td>"
          << (change ? "with a change" : "with no change") << "</td><td>"
          << Escape(Joined(member.changes, ", ")) << "</td></tr>";
    }
    out << "</table></div>";
    if (found.members.size() > kMostMembers) {
      out << "<p>and " << found.members.size() - kMostMembers << " more members, not shown.</p>";
    }
  }
  out << "\n<h3>Sprites drawn elsewhere</h3>\n";
  if (found.sprites.empty()) return out.str() + "<p>None.</p>";
  out << "<div class=\"scroll\"><table class=\"update\"><tr><th>channel</th><th>from frame</th>"
         "<th>member</th><th>shift</th></tr>";
  size_t shown = 0;
  for (const SpriteShift& shift : found.sprites) {
    if (++shown > kMostChannels) break;
    out << "\n<tr class=\"shifted\" data-channel=\"" << shift.channel << "\" data-frame=\""
        << shift.firstFrame << "\" data-member=\"" << shift.member.member << "\"><td>"
        << shift.channel << "</td><td>" << shift.firstFrame << "</td><td>" << shift.member.member
        << (shift.member.castLib != 1 ? " of cast " + Number(shift.member.castLib) : "")
        << "</td><td>" << Escape(ShiftText(shift.by)) << "</td></tr>";
  }
  out << "</table></div>";
  if (found.sprites.size() > kMostChannels) {
    out << "<p>and " << found.sprites.size() - kMostChannels << " more sprites, not shown.</p>";
  }
  return out.str();
}

std::string ReportWriter::Stage() { return StageAt(in_.movie.frame, true); }

std::string ReportWriter::Pages() {
  const std::vector<PageAccount::SitePage>& site = in_.account.site;
  // Without linked pages the slot stays empty, heading included, as the template puts the next
  // heading directly after it.
  if (site.empty()) return "";
  std::ostringstream out;
  out << "<h2 id=\"pages\">The pages of the site</h2>\n";
  for (size_t k = 0; k < site.size(); ++k) {
    const PageAccount::SitePage& page = site[k];
    out << "<section class=\"page\" id=\"page-" << k + 1 << "\" data-page=\"" << k + 1
        << "\">\n<h3>Page " << k + 1 << ": " << Text(page.name) << "</h3>\n";
    if (page.firstFrame == 0) {
      out << "<p>Not in the movie: the page could not be read.</p>\n";
    } else {
      out << "<p>Frames " << page.firstFrame << " to " << page.lastFrame << ".</p>\n";
      // The account's layers belong to the page the import was started on, which is taken to be
      // the first of the site. On another page's stage its skipped layers would be drawn at places
      // that mean nothing there.
      out << StageAt(page.firstFrame, k == 0) << "\n";
    }
    if (page.links.empty()) {
      out << "<p>No links.</p>\n";
    } else {
      out << "<ul class=\"links\">\n";
      for (size_t i = 0; i < page.links.size(); ++i) {
        // `targets` runs parallel to `links` and must hold an entry for each of them. Targets
        // count from 0 and the sections from 1, so target 2 leads to "#page-3", and a negative one
        // gets no anchor.
        const int32_t target = page.targets[i];
        out << "<li class=\"link\" data-target=\"" << (target >= 0 ? Number(target + 1) : "")
            << "\">" << Text(page.links[i]);
        if (target >= 0 && static_cast<size_t>(target) < site.size()) {
          out << " (<a href=\"#page-" << target + 1 << "\">its stage</a>)";
        }
        out << "</li>\n";
      }
      out << "</ul>\n";
    }
    out << "</section>\n";
  }
  return out.str();
}

std::string ReportWriter::StageAt(int32_t frame, bool skippedLayers) {
  // The player is given a copy to run on, because the sections that follow describe the movie as
  // the import left it and not as its scripts change it.
  MovieModel copy = in_.movie;
  Player player(copy, frame);
  const PlayStep start = player.Start();
  StagePicture picture;
  std::string error;
  std::ostringstream out;
  if (!renderer_.Draw(Visible(start), &picture, &error)) {
    out << "<p>The stage cannot be drawn: " << Escape(PrintableText(error)) << "</p>";
    return out.str();
  }
  int32_t shownWidth = 0;
  int32_t shownHeight = 0;
  FitTo(picture.width, picture.height, kStageSide, &shownWidth, &shownHeight);
  // A stage that already fits is encoded straight from the drawn pixels; sampling it at its own
  // size would just copy them.
  const bool scaled = shownWidth != picture.width || shownHeight != picture.height;
  const std::string uri =
      scaled ? PngUri(Sampled(picture.rgb, picture.width, 3, 0, 0, picture.width, picture.height,
                              shownWidth, shownHeight),
                      shownWidth, shownHeight, false, &error)
             : PngUri(picture.rgb, picture.width, picture.height, false, &error);
  // The pixels are kept only as long as it takes to encode them.
  std::vector<uint8_t>().swap(picture.rgb);
  out << "<p class=\"muted\">" << picture.width << " by " << picture.height
      << " pixels as the player draws it";
  if (scaled) out << ", shown at " << shownWidth << " by " << shownHeight;
  out << ". A solid outline is a sprite, a dotted one a sprite hidden at the start, a dashed one a "
         "layer that was skipped.</p>\n";
  // Its border is outside the picture: at full width the picture is drawn pixel for pixel.
  out << "<div class=\"stage\" style=\"max-width:" << shownWidth + 2 << "px\" data-width=\""
      << picture.width << "\" data-height=\"" << picture.height << "\">";
  if (uri.empty()) {
    out << "<p>The stage picture cannot be encoded: " << Escape(PrintableText(error)) << "</p>";
  } else if (!Affords(uri.size())) {
    out << NotDrawn("stage pictures");
  } else {
    out << "<img src=\"" << uri << "\" width=\"" << shownWidth << "\" height=\"" << shownHeight
        << "\" alt=\"the stage at frame " << frame << "\">";
  }
  // Percentages of the full stage rather than pixels, so that the outlines follow the picture
  // however narrow the browser shows it. A sprite at left 300 on a stage 2400 wide sits at
  // 12.5000%, whether the picture is 1200 or 600 pixels across.
  const auto box = [&](const Rect& r) {
    return "left:" + Percent(r.left, picture.width) + ";top:" + Percent(r.top, picture.height) +
           ";width:" + Percent(r.width, picture.width) +
           ";height:" + Percent(r.height, picture.height);
  };
  // Goes through the sprites of the step and not the visible ones, so that hidden ones get their
  // dotted outline. Those that show no bitmap have no rectangle and are passed over.
  for (const PlayedSprite& sprite : start.sprites) {
    const std::optional<Rect> rect = SpriteRect(sprite.member, sprite.loc);
    if (!rect) continue;
    const CheckedLayer* layer = LayerOfChannel(sprite.channel);
    const std::string role = layer ? Joined(layer->roles, ", ") : "";
    out << "\n<div class=\"outline" << (sprite.visible ? "" : " hidden") << "\" data-channel=\""
        << sprite.channel << "\" data-member=\"" << sprite.member.member << "\" data-rect=\""
        << rect->left << "," << rect->top << "," << rect->width << "," << rect->height
        << "\" style=\"" << box(*rect) << "\">";
    // A label longer than its sprite is wide ends in an ellipsis; its title and a pointer over
    // it give it whole.
    const std::string label =
        "member " + Number(sprite.member.member) + (role.empty() ? "" : ": " + Escape(role));
    out << "<span class=\"tag" << (rect->top < kLabelHeight ? " in" : "") << "\" title=\"" << label
        << "\">" << label << "</span></div>";
  }
  for (const CheckedLayer& layer : in_.account.layers) {
    // A skipped layer has no sprite, so its place comes from the page's own left and top and its
    // size from the img tag.
    if (!skippedLayers || layer.skipped.empty()) continue;
    const std::optional<int32_t> width = TagNumber(layer.imageTag, "width");
    const std::optional<int32_t> height = TagNumber(layer.imageTag, "height");
    Rect rect{layer.left, layer.top, width.value_or(kMarkerSide), height.value_or(kMarkerSide)};
    // With one of the two sizes missing, both are replaced: a tag that says width 200 and no
    // height is marked by a square of 24 by 24, not by a strip 200 wide that looks like a real
    // size.
    if (!width || !height) rect.width = rect.height = kMarkerSide;
    out << "\n<div class=\"outline skipped\" data-layer=\"" << layer.number << "\" style=\""
        << box(rect) << "\"><span class=\"tag\">layer " << layer.number
        << ": skipped, " << Text(layer.skipped) << "</span></div>";
  }
  out << "</div>";
  return out.str();
}

std::string ReportWriter::Layers() const {
  if (in_.account.layers.empty()) return "<p>The page has no layer the import reads.</p>";
  std::ostringstream out;
  out << "<ol class=\"layers\">";
  for (const CheckedLayer& layer : in_.account.layers) {
    // The list number is set to the layer's own, so that "layer 6" in a finding or an outline is
    // item 6 of this list.
    out << "\n<li value=\"" << layer.number << "\">line " << layer.place.line << ", column "
        << layer.place.column;
    if (layer.id) out << ", id <code>" << Text(*layer.id) << "</code>";
    out << ": <code>" << Text(layer.source) << "</code> at left " << layer.left << ", top "
        << layer.top;
    if (layer.width && layer.height) out << ", " << *layer.width << "x" << *layer.height;
    out << ", " << (layer.visible ? "visible" : "hidden") << ". <b>"
        << Text(Joined(layer.roles, ", ")) << "</b>. ";
    // The reason for skipping goes before the member. A layer with neither gets no line of its own
    // here.
    if (!layer.skipped.empty()) {
      out << "<span class=\"finding\">Skipped: " << Text(layer.skipped) << "</span>";
    } else if (layer.member) {
      out << (in_.account.update ? "Updates member " : "Member ") << *layer.member << ", "
          << (layer.channel ? "sprite channel " + Number(*layer.channel) : std::string("no sprite"))
          << ".";
    }
    for (const std::string& read : layer.reads) out << "<br>" << Text(read);
    out << "</li>";
  }
  out << "</ol>";
  return out.str();
}

std::string ReportWriter::Items(bool findings) const {
  std::ostringstream out;
  size_t count = 0;
  out << "<ul class=\"items\">";
  for (const CheckItem& item : in_.account.items) {
    // Write calls this twice, once for the findings and once for the notes, and each call passes
    // over the other kind.
    if (item.finding != findings) continue;
    ++count;
    out << "\n<li" << (findings ? " class=\"finding\"" : "") << " data-kind=\""
        << Escape(item.kind) << "\">line " << item.place.line << ", column " << item.place.column
        << " <code>[" << Escape(item.kind) << "]</code>: " << Text(item.text);
    const auto fix = std::find_if(std::begin(kFixes), std::end(kFixes),
                                  [&](const Fix& f) { return item.kind == f.kind; });
    out << "<br><span class=\"fix\">";
    // A note gets the link without a line on how to fix it, and so does a finding whose kind has
    // no entry in kFixes.
    if (findings && fix != std::end(kFixes)) out << "How to fix: " << Escape(fix->line) << " ";
    // A relative link: the report is one file that goes anywhere, so its text names the entry
    // in full, to be found in the repository's docs/ or beside the DLL as PAGE-FORMAT.md.
    const std::string entry = "docs/page-format.md#" + Escape(item.kind);
    out << "See <a href=\"" << entry << "\">" << entry << "</a>.</span></li>";
  }
  out << "</ul>";
  // The list was opened before the first item was known, so for none it is thrown away and a
  // sentence takes its place.
  if (count == 0) return findings ? "<p>None: nothing to fix.</p>" : "<p>None.</p>";
  return out.str();
}

// Written card by card: a thousand thumbnails are never held at once.
void ReportWriter::Members() {
  // Counted over the casts beforehand, so that the closing line can say how many members lie
  // beyond the limit.
  size_t all = 0;
  for (const auto& [lib, data] : in_.movie.castLibs) all += data.members.size();
  if (all == 0) {
    Emit("<p>The movie has no members.</p>");
    return;
  }
  size_t shown = 0;
  Emit("<p class=\"muted\">A registration point is counted in pixels from its member's image's "
       "top left corner. A common point (Common Center Point, Common Top-Left Point) lies "
       "outside most images, and is negative when it lies left of or above the image.</p>\n");
  Emit("<ul class=\"cards\">");
  for (const auto& [lib, data] : in_.movie.castLibs) {
    for (const auto& [number, member] : data.members) {
      // This leaves one cast's loop. The outer loop still visits the casts that follow, but stops
      // at their first member, since the count stays at the limit.
      if (shown >= kMostMembers) break;
      ++shown;
      std::ostringstream out;
      out << "\n<li class=\"card\" data-member=\"" << number << "\">";
      const MediaRecord* media = in_.movie.media->Get(member.media);
      if (member.type == "bitmap") {
        // Used as the place of the sprite too, which puts the picture's top left corner at 0, 0:
        // place minus registration point is zero both ways.
        const HostPoint reg = member.regPoint.value_or(HostPoint{0, 0});
        std::vector<PlacedImage> placed;
        std::string error;
        // Tested before the image is placed, so that nothing is decoded for a thumbnail that would
        // be refused anyway.
        if (spent_) {
          out << NotDrawn("thumbnails");
        } else if (renderer_.Place({StageSprite{MemberRef{lib, number}, reg}}, &placed, &error) &&
            !placed.empty() && placed[0].image && placed[0].image->width > 0) {
          const DecodedImage& image = *placed[0].image;
          // In whole numbers, so that every build draws the same thumbnail.
          const int64_t side = std::max(image.width, image.height);
          // The longer side becomes at most 120 and the other follows: 300 by 150 gives 120 by 60,
          // and 40 by 30 is left alone. The longer side cannot be zero, as the width was tested
          // above.
          const int64_t fit = std::min<int64_t>(side, kThumbnailSide);
          const int32_t w = static_cast<int32_t>(std::max<int64_t>(1, image.width * fit / side));
          const int32_t h = static_cast<int32_t>(std::max<int64_t>(1, image.height * fit / side));
          std::vector<uint8_t> pixels(static_cast<size_t>(w) * h * 4);
          for (int32_t y = 0; y < h; ++y) {
            const int64_t sy = int64_t{y} * image.height / h;
            for (int32_t x = 0; x < w; ++x) {
              const int64_t sx = int64_t{x} * image.width / w;
              std::copy_n(&image.rgba[(static_cast<size_t>(sy) * image.width + sx) * 4], 4,
                          &pixels[(static_cast<size_t>(y) * w + x) * 4]);
            }
          }
          // Encoded with its alpha channel, unlike the stage pictures, so that transparent parts
          // let the card's checkered background through.
          const std::string uri = PngUri(pixels, w, h, true, &error);
          if (!uri.empty() && !Affords(uri.size())) {
            out << NotDrawn("thumbnails");
          } else if (!uri.empty()) {
            out << "<img src=\"" << uri << "\" width=\"" << w << "\" height=\"" << h
                << "\" alt=\"member " << number << "\">";
          }
        }
        // The renderer answered a place but no picture for it. The card still lists the member,
        // with this remark in the thumbnail's stead.
        if (!placed.empty() && !placed[0].image) out << "<p class=\"muted\">not drawn</p>";
      }
      out << "<dl><dt>member</dt><dd>" << number << (lib != 1 ? " of cast " + Number(lib) : "")
          << "</dd><dt>name</dt><dd>" << (member.name ? Text(*member.name) : "(none)")
          << "</dd><dt>kind</dt><dd>" << Escape(member.type)
          << (member.scriptType ? " (" + Text(*member.scriptType) + ")" : "") << "</dd>";
      if (member.type == "bitmap") {
        out << "<dt>size</dt><dd>" << (media ? Number(media->width) + "x" + Number(media->height)
                                             : std::string("unknown"))
            << "</dd><dt>depth</dt><dd>" << (media ? Number(media->depth) : std::string("?"))
            << "</dd><dt>reg. point</dt><dd>";
        if (member.regPoint) {
          const HostPoint reg = *member.regPoint;
          out << "left " << reg.h << ", top " << reg.v;
          // A point exactly on the right or bottom edge still counts as inside: in an image 100
          // wide, 100 gets no remark and 101 does. Without media the size is unknown, and just the
          // negative test applies.
          const bool outside =
              reg.h < 0 || reg.v < 0 || (media && (reg.h > media->width || reg.v > media->height));
          if (outside) {
            out << " <span class=\"muted\">(outside the image)</span>";
          }
        } else {
          out << "none";
        }
        out << "</dd>";
      }
      out << "</dl></li>";
      // Sent card by card so that written_ already holds the earlier thumbnails when the budget is
      // asked about the next one.
      Emit(out.str());
    }
  }
  Emit("</ul>");
  if (shown < all) Emit("<p>and " + Number(all - shown) + " more members, not shown.</p>");
}

std::string ReportWriter::Score() const {
  const int32_t last = in_.movie.LastFrame();
  if (last < 1) return "<p>The score is empty.</p>";
  const int32_t frames = std::min(last, kMostFrames);
  std::set<int32_t> channels;
  for (const auto& [number, frame] : in_.movie.frames) {
    // Relies on the frames being kept in ascending order: the first one beyond the limit ends the
    // search.
    if (number > frames) break;
    for (const auto& [channel, cell] : frame.sprites) {
      // Only a channel that shows something in the frames listed gets a row; the set removes
      // repeats and sorts the rows by channel.
      if (cell.Occupied()) channels.insert(channel);
    }
  }
  std::ostringstream out;
  out << "<p class=\"muted\">A row per sprite channel, a column per frame. Each cell gives the "
         "number of the member the sprite shows; below it in blue, \"+N\" is a behaviour "
         "member N attached to that sprite (their names are among the members). The last row "
         "gives each frame's script member.</p>";
  out << "<div class=\"scroll\"><table class=\"score\"><tr><th rowspan=\"2\">channel</th>"
      << "<th colspan=\"" << frames << "\">frame</th></tr><tr>";
  for (int32_t f = 1; f <= frames; ++f) out << "<th>" << f << "</th>";
  out << "</tr>";
  // A frame without an entry in the movie answers null, and its cell in the script row is left
  // blank.
  const auto frameOf = [&](int32_t f) -> const FrameData* {
    const auto found = in_.movie.frames.find(f);
    return found == in_.movie.frames.end() ? nullptr : &found->second;
  };
  size_t rows = 0;
  for (int32_t channel : channels) {
    // The count reaches 151 before the loop stops, and the test below the table uses that to tell
    // that channels were left out. With exactly 150 no such line appears.
    if (++rows > kMostChannels) break;
    out << "\n<tr><th>" << channel << "</th>";
    for (int32_t f = 1; f <= frames; ++f) {
      const SpriteCell* cell = in_.movie.Cell(f, channel);
      if (cell == nullptr || !cell->Occupied()) {
        out << "<td></td>";
        continue;
      }
      out << "<td>" << cell->member.member;
      if (!cell->scriptList.empty()) {
        out << "<span class=\"b\">";
        for (const MemberRef& script : cell->scriptList) {
          out << "<span title=\"behaviour member " << script.member << "\">+" << script.member
              << "</span> ";
        }
        out << "</span>";
      }
      out << "</td>";
    }
    out << "</tr>";
  }
  out << "\n<tr><th>frame script</th>";
  for (int32_t f = 1; f <= frames; ++f) {
    const FrameData* frame = frameOf(f);
    // A script member number of 0 or less is taken as no script and leaves the cell blank.
    out << "<td>" << (frame && frame->script.member > 0 ? Number(frame->script.member) : "")
        << "</td>";
  }
  out << "</tr></table></div>";
  if (rows > kMostChannels) out << "<p>and more channels, not shown.</p>";
  if (last > frames) out << "<p>and frames " << frames + 1 << " to " << last << ", not shown.</p>";
  return out.str();
}

// Written button by button: each one's pictures are held only while it is written.
void ReportWriter::Buttons() {
  size_t played = 0;
  for (const CheckedLayer& layer : in_.account.layers) {
    // Button reads the channel without testing it, so a layer that got no sprite has to be turned
    // away here.
    if (!layer.channel) continue;
    if (!IsRole(layer, "rollover") && !IsRole(layer, "multi-state button") &&
        !IsRole(layer, "three-state button") && !IsRole(layer, "swap")) {
      continue;
    }
    // Counts before it compares, so the number also serves below the loop to tell that no button
    // was met.
    if (++played > kMostPlayed) break;
    Emit(Button(layer));
  }
  if (played == 0) Emit("<p>The movie has no button or rollover.</p>");
}

// Plays the movie from its start with the pointer on the button: over it, pressed, clicked
// and, for a button that stays ON, away and back. Every picture shows the same part of the stage:
// the button's places and whatever changed while it was played, so that a jump shows.
std::string ReportWriter::Button(const CheckedLayer& layer) {
  const int32_t channel = *layer.channel;
  MovieModel copy = in_.movie;
  Player player(copy, in_.movie.frame);
  std::vector<Shot> shots;
  // The start has to be the first shot: the button's place is taken from it, and the later steps
  // are compared with it to find what changed.
  shots.push_back({"normal", player.Start()});
  std::optional<Rect> place;
  for (const PlayedSprite& sprite : shots[0].step.sprites) {
    if (sprite.channel == channel) place = SpriteRect(sprite.member, sprite.loc);
  }
  std::ostringstream out;
  out << "\n<div class=\"button\" data-channel=\"" << channel << "\"><h3>Layer " << layer.number;
  if (layer.id) out << " <code>" << Text(*layer.id) << "</code>";
  out << ": " << Text(Joined(layer.roles, ", ")) << ", sprite channel " << channel << "</h3>";
  // Without a size there is no middle to point at. This ends the section before the pointer is
  // moved, with the div opened above closed.
  if (!place || place->width <= 0 || place->height <= 0) {
    return out.str() + "<p>Its sprite has no picture to point at.</p></div>";
  }
  // The pointer aims at the middle of the picture as it stands at the start, and keeps to that
  // point even if a state moves the sprite. A picture at left 90 and 41 wide is pointed at in
  // column 110.
  const int32_t x = static_cast<int32_t>(place->left + place->width / 2);
  const int32_t y = static_cast<int32_t>(place->top + place->height / 2);
  const bool swap = IsRole(layer, "swap");
  shots.push_back({swap ? "over (the swap's target shown)" : "over", player.Move(x, y)});
  if (IsRole(layer, "three-state button") || IsRole(layer, "multi-state button")) {
    shots.push_back({"down", player.Down()});
    // The release is played for both kinds of button, though one of them shows no picture of it:
    // without it the click would not be complete, and the ON states below would not follow.
    const PlayStep released = player.Up();
    if (IsRole(layer, "multi-state button")) {
      // The point -1, -1 lies outside the stage, which begins at 0, 0, so the pointer is over no
      // part of the button drawn there.
      shots.push_back({"ON (after a click, the pointer away)", player.Move(-1, -1)});
      shots.push_back({"ON over", player.Move(x, y)});
    } else {
      shots.push_back({"after a click", released});
    }
  }
  Rect crop = *place;
  // Compares what a sprite shows, where it stands and whether it is visible. Its channel is left
  // out, because the callers have already matched the two by channel.
  const auto sameAs = [](const PlayedSprite& a, const PlayedSprite& b) {
    return a.member.castLib == b.member.castLib && a.member.member == b.member.member &&
           a.loc.h == b.loc.h && a.loc.v == b.loc.v && a.visible == b.visible;
  };
  for (const Shot& shot : shots) {
    for (const PlayedSprite& sprite : shot.step.sprites) {
      const auto before = std::find_if(
          shots[0].step.sprites.begin(), shots[0].step.sprites.end(),
          [&](const PlayedSprite& s) { return s.channel == sprite.channel; });
      // A channel that had no sprite at the start counts as changed, so what a swap brings up
      // comes into the picture.
      const bool changed =
          before == shots[0].step.sprites.end() || !sameAs(*before, sprite);
      if (sprite.channel != channel && !changed) continue;
      if (const std::optional<Rect> rect = SpriteRect(sprite.member, sprite.loc)) {
        crop = Union(crop, *rect);
      }
      // The place a sprite left is taken in along with the one it went to. For a sprite 50 wide
      // that jumps from left 10 to left 200, the pictures span 10 to 250 and show both ends of the
      // jump.
      if (changed && before != shots[0].step.sprites.end()) {
        if (const std::optional<Rect> rect = SpriteRect(before->member, before->loc)) {
          crop = Union(crop, *rect);
        }
      }
    }
  }
  // The stage begins at 0, 0: what lies left of it or above it is not drawn.
  const int64_t right = crop.right() + kCropMargin;
  const int64_t bottom = crop.bottom() + kCropMargin;
  // The right and bottom edges had to be worked out first, because they are derived from left and
  // width, which change from here on. With left 3 and width 50 the right edge is 53 + 8 = 61, left
  // becomes 0 instead of -5, and the width 61.
  crop.left = std::max<int64_t>(0, crop.left - kCropMargin);
  crop.top = std::max<int64_t>(0, crop.top - kCropMargin);
  crop.width = std::max<int64_t>(0, right - crop.left);
  crop.height = std::max<int64_t>(0, bottom - crop.top);
  out << "<div class=\"shots\">";
  for (const Shot& shot : shots) {
    StagePicture picture;
    std::string error;
    out << "<figure class=\"shot\">";
    // Asked before drawing, so a refused picture costs no rendering. The count runs across the
    // buttons and not for each one, so later buttons may be listed by their captions alone.
    if (spent_ || statePictures_ >= kMostStatePictures) {
      out << NotDrawn("state pictures");
    } else if (!renderer_.Draw(Visible(shot.step), &picture, &error)) {
      out << "<p>not drawn: " << Escape(PrintableText(error)) << "</p>";
    } else {
      // The crop stops at 0 on the left and top but may pass the stage's right or bottom edge, and
      // Sampled must not read there. On a stage 640 wide a crop from 600 to 700 gives left 600 and
      // a width of 40.
      const int64_t left = std::clamp<int64_t>(crop.left, 0, picture.width);
      const int64_t top = std::clamp<int64_t>(crop.top, 0, picture.height);
      const int32_t w = static_cast<int32_t>(std::clamp<int64_t>(crop.right(), 0, picture.width) - left);
      const int32_t h =
          static_cast<int32_t>(std::clamp<int64_t>(crop.bottom(), 0, picture.height) - top);
      std::string uri;
      int32_t shownWidth = 0;
      int32_t shownHeight = 0;
      // A crop wholly beyond the stage leaves no width or height. Then no picture is made and the
      // error stays empty, which is how the branch below comes to say "off the stage".
      if (w > 0 && h > 0) {
        FitTo(w, h, kStateSide, &shownWidth, &shownHeight);
        uri = PngUri(Sampled(picture.rgb, picture.width, 3, left, top, w, h, shownWidth,
                             shownHeight),
                     shownWidth, shownHeight, false, &error);
      }
      if (!uri.empty() && !Affords(uri.size())) {
        out << NotDrawn("state pictures");
      } else if (!uri.empty()) {
        // Counted when a picture is really put in, so those refused or not encoded do not use up
        // the limit.
        ++statePictures_;
        out << "<img src=\"" << uri << "\" width=\"" << shownWidth << "\" height=\""
            << shownHeight << "\" alt=\"" << Escape(shot.label) << "\">";
      } else {
        out << "<p>not drawn: " << Escape(error.empty() ? "off the stage" : PrintableText(error))
            << "</p>";
      }
    }
    out << "<figcaption><b>" << Escape(shot.label) << "</b>";
    for (const PlayedSprite& sprite : shot.step.sprites) {
      // The caption follows the button's own sprite through the steps. Other sprites that changed
      // are seen in the picture but not named.
      if (sprite.channel != channel) continue;
      const std::optional<Rect> rect = SpriteRect(sprite.member, sprite.loc);
      out << ": member " << sprite.member.member;
      if (rect) out << " at left " << rect->left << ", top " << rect->top;
      if (!sprite.visible) out << ", hidden";
    }
    out << "</figcaption></figure>";
  }
  out << "</div>";
  if (!player.errors().empty()) {
    out << "<p class=\"finding\">The behaviours' scripts failed " << player.errors().size()
        << " times while it was played.</p>";
  }
  out << "<p class=\"muted\">Each picture shows the stage from left " << crop.left << ", top "
      << crop.top << ", " << crop.width << "x" << crop.height;
  int32_t fitWidth = 0;
  int32_t fitHeight = 0;
  // Works out the scale for the whole crop, as the caption speaks for the pictures together: 1280
  // by 320 is given as scaled to 640 by 160. A crop that fits adds no words.
  FitTo(crop.width, crop.height, kStateSide, &fitWidth, &fitHeight);
  if (fitWidth < crop.width || fitHeight < crop.height) {
    out << ", scaled to " << fitWidth << "x" << fitHeight;
  }
  out << ".</p></div>";
  return out.str();
}

std::string ReportWriter::Options() const {
  std::ostringstream out;
  out << "<ul>";
  for (const std::string& line : in_.account.options) out << "<li>" << Text(line) << "</li>";
  out << "</ul>";
  // The import's message boxes are shown here because no other section carries them; an import
  // that said nothing gets no heading.
  if (!in_.account.messages.empty()) {
    out << "<h3>What the import said</h3><ul>";
    for (const std::string& message : in_.account.messages) out << "<li>" << Text(message) << "</li>";
    out << "</ul>";
  }
  return out.str();
}

std::string ReportWriter::RendererNotes() const {
  // notes_ is filled while the earlier sections draw, so this text is complete just because its
  // slot comes after theirs.
  if (notes_.empty()) return "";
  std::ostringstream out;
  out << "<h3>What the renderer could not draw</h3><ul>";
  for (const std::string& note : notes_) out << "<li>" << Escape(PrintableText(note)) << "</li>";
  out << "</ul>";
  return out.str();
}

// The template's literal text and its slots, in one pass, so that markup put in a slot is never
// read as a slot: a page named "{{update}}.html" stays its name.
bool ReportWriter::Write(const TextPut& put) {
  put_ = &put;
  const std::string_view page = kTemplate;
  size_t at = 0;
  for (size_t open = page.find("{{"); open != std::string_view::npos && !failed_;
       open = page.find("{{", at)) {
    const size_t close = page.find("}}", open);
    // An opening pair without its closing one is no slot, and the rest of the template goes out as
    // it stands. A lone "}}", such as the one that ends the style's print rule, is literal text
    // too.
    if (close == std::string_view::npos) break;
    Emit(page.substr(at, open - at));
    Slot(std::string(page.substr(open + 2, close - open - 2)));
    at = close + 2;
  }
  // What follows the last slot, or the whole template if it had none. After a failed write it is
  // held back.
  if (!failed_) Emit(page.substr(at));
  return !failed_;
}

void ReportWriter::Slot(const std::string& name) {
  if (name == "title") return Emit(Text(in_.account.page));
  if (name == "version") return Emit(Escape(LM_IMPORTER_VERSION));
  if (name == "made") return Emit(MadeAt());
  if (name == "summary") return Emit(Summary());
  if (name == "update") return Emit(Update());
  if (name == "frame") return Emit(Number(in_.movie.frame));
  if (name == "stage") return Emit(Stage());
  if (name == "pages") return Emit(Pages());
  if (name == "layers") return Emit(Layers());
  if (name == "findings") return Emit(Items(true));
  if (name == "notes") return Emit(Items(false));
  // Members and Buttons send their own pieces as they go, where the other sections answer a text
  // to be sent whole.
  if (name == "members") return Members();
  if (name == "score") return Emit(Score());
  if (name == "buttons") return Buttons();
  // The two lists of what was not drawn are made here, in the last slot. Moving this slot up in
  // the template would lose what the sections after it leave out.
  if (name == "options") return Emit(Options() + RendererNotes() + BudgetNotes());
  // An unknown name is written back with its braces, so that a slot misspelt in the template shows
  // in the report instead of vanishing.
  Emit("{{" + name + "}}");
}

}  // namespace

std::string ReadableText(const std::string& bytes, const std::string& charset) {
  // Bytes that are valid UTF-8 are kept whatever the page declares, so plain ASCII and file names
  // already in UTF-8 are not converted twice.
  if (IsValidUtf8(bytes)) return bytes;
  if (charset == "iso-8859-1" || charset == "latin1" || charset == "iso_8859-1" ||
      charset == "l1") {
    std::string out;
    for (char c : bytes) {
      const auto b = static_cast<uint8_t>(c);
      if (b < 0x80) {
        out += c;
      } else {
        // In Latin-1 a byte is its own code point, so those from 0x80 up become two UTF-8 bytes:
        // 0xE9 gives 0xC0 | 3 = 0xC3 and 0x80 | 0x29 = 0xA9.
        out += static_cast<char>(0xC0 | (b >> 6));
        out += static_cast<char>(0x80 | (b & 0x3F));
      }
    }
    return out;
  }
  // Other charsets are not converted; their bytes are shown in PrintableText's spelling.
  return PrintableText(bytes);
}

std::string DeclaredCharset(const std::string& whole) {
  // Only the page's head is read, as browsers read it for the decision: a <meta> left open, or
  // thousands of them, then cost no more than these bytes.
  const std::string page = whole.substr(0, kCharsetHeadBytes);
  // A lower-case copy of the same length, so that an offset found in it holds for the page's own
  // bytes as well.
  std::string lower(page.size(), ' ');
  std::transform(page.begin(), page.end(), lower.begin(),
                 [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
  const int32_t length = static_cast<int32_t>(page.size());
  for (size_t at = lower.find("<meta"); at != std::string::npos; at = lower.find("<meta", at + 5)) {
    const int32_t tag = static_cast<int32_t>(at);
    char value[128];
    std::string found;
    int32_t n = page_places::ReadTagAttribute(page.c_str(), length, tag, "charset", value, sizeof value);
    // A value that did not fit the buffer is not used, as its end is missing; the tag's content
    // attribute is tried instead.
    if (n > 0 && n < static_cast<int32_t>(sizeof value)) {
      found = value;
    } else {
      n = page_places::ReadTagAttribute(page.c_str(), length, tag, "content", value, sizeof value);
      if (n <= 0 || n >= static_cast<int32_t>(sizeof value)) continue;
      std::string content(value);
      std::transform(content.begin(), content.end(), content.begin(),
                     [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
      // The older form keeps the name inside content: "text/html; charset=ISO-8859-1" yields
      // "iso-8859-1". A tag without "charset=" there, such as a description, is passed over.
      const size_t key = content.find("charset=");
      if (key == std::string::npos) continue;
      found = content.substr(key + 8);
      // The name ends at a semicolon, a blank or a quote, so further parameters are not taken into
      // it.
      const size_t end = found.find_first_of("; \t\"'");
      if (end != std::string::npos) found.resize(end);
    }
    std::transform(found.begin(), found.end(), found.begin(),
                   [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
    // An empty name does not settle the matter: the search goes on to the next meta tag, and the
    // first one with a name wins.
    if (!found.empty()) return found;
  }
  return "";
}

// On false the output already holds the pieces sent before the failure, so the caller is left with
// the beginning of a report.
bool WriteImportReport(const ReportInputs& inputs, const TextPut& put) {
  ReportWriter writer(inputs);
  return writer.Write(put);
}

// Holds the whole report in memory. Its output takes every piece, so the answer of
// WriteImportReport carries no news and is not looked at.
std::string ImportReportHtml(const ReportInputs& inputs) {
  std::string html;
  WriteImportReport(inputs, [&html](std::string_view piece) {
    html.append(piece);
    return true;
  });
  return html;
}
