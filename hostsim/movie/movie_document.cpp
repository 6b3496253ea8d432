#include "hostsim/movie/movie_document.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string_view>

#include "hostsim/core/hex.h"
#include "hostsim/core/text_bytes.h"
#include "hostsim/files/regular_file.h"
#include "hostsim/imaging/formats.h"
#include "hostsim/text/names.h"

namespace hostsim {
namespace {

using ordered_json = nlohmann::ordered_json;
using json = nlohmann::json;

ordered_json PointJson(HostPoint p) { return ordered_json{{"v", p.v}, {"h", p.h}}; }
ordered_json RefJson(MemberRef r) {
  return ordered_json{{"castLib", r.castLib}, {"member", r.member}};
}

// ---- media file paths
//
// A document names its media files relative to its own folder where they lie below it, so that
// a folder holding a saved movie and its images can move, or go to another system, in one piece;
// any other file keeps its absolute path. Paths are handled as the bytes they are (no conversion
// through a locale), split at this system's separators.

#ifdef _WIN32
constexpr char kSeparator = '\\';
bool IsSeparator(char c) { return c == '/' || c == '\\'; }
bool SameComponent(std::string_view a, std::string_view b) { return SameName(a, b); }
#else
constexpr char kSeparator = '/';
bool IsSeparator(char c) { return c == '/'; }
bool SameComponent(std::string_view a, std::string_view b) { return a == b; }
#endif

// A first component of a letter and a colon ("c:", "Z:x").
bool StartsLikeDrive(std::string_view path) {
  return path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':';
}

bool HasDrive(std::string_view path) {
  return path.size() >= 3 && StartsLikeDrive(path) && (path[2] == '/' || path[2] == '\\');
}

// A path of this system: on Linux only "/" begins one, and "c:/x" is a folder named "c:".
bool IsNativeAbsolute(std::string_view path) {
#ifdef _WIN32
  return HasDrive(path) || (!path.empty() && IsSeparator(path[0]));
#else
  return !path.empty() && path[0] == '/';
#endif
}

// A "mediaFile" as a document holds it. A drive path is absolute on either system where a movie
// saved on Windows wrote it, and the player maps it; the Windows build writes its absolute paths
// in normal form, with backslashes, so on Linux a drive counts only in a path holding one. A
// relative path that starts like a drive is written "./c:/...", by the writer below.
bool IsDocumentAbsolute(std::string_view path) {
#ifdef _WIN32
  return IsNativeAbsolute(path);
#else
  return IsNativeAbsolute(path) || (HasDrive(path) && path.find('\\') != std::string_view::npos);
#endif
}

// The components of a path, "." and empty ones dropped; false when one is "..", which only the
// file system could resolve.
bool Components(std::string_view path, std::vector<std::string_view>* parts) {
  parts->clear();
  size_t start = 0;
  for (size_t i = 0; i <= path.size(); ++i) {
    if (i < path.size() && !IsSeparator(path[i])) continue;
    const std::string_view part = path.substr(start, i - start);
    if (part == "..") return false;
    if (!part.empty() && part != ".") parts->push_back(part);
    start = i + 1;
  }
  return true;
}

std::string MediaFileInDocument(const std::string& file, const std::string& folder) {
  if (folder.empty() || !IsNativeAbsolute(file)) return file;
  std::vector<std::string_view> fileParts, folderParts;
  if (!Components(file, &fileParts) || !Components(folder, &folderParts) ||
      fileParts.size() <= folderParts.size() || IsSeparator(file[0]) != IsSeparator(folder[0])) {
    return file;
  }
  for (size_t i = 0; i < folderParts.size(); ++i) {
    if (!SameComponent(fileParts[i], folderParts[i])) return file;
  }
  std::string relative;
  // A first folder named like a drive ("c:") would be read back as one.
  if (StartsLikeDrive(fileParts[folderParts.size()])) relative = ".";
  for (size_t i = folderParts.size(); i < fileParts.size(); ++i) {
    if (!relative.empty()) relative += '/';  // one form on both systems
    relative.append(fileParts[i]);
  }
  return relative;
}

std::string MediaFileFromDocument(const std::string& file, const std::string& folder) {
  if (folder.empty() || file.empty() || IsDocumentAbsolute(file)) return file;
  std::string path = folder;
  if (!IsSeparator(path.back())) path += kSeparator;
  for (char c : file) path += IsSeparator(c) ? kSeparator : c;
  return path;
}

// The largest document loaded, as the player takes it.
constexpr size_t kMaxDocumentBytes = size_t{256} << 20;

ordered_json Text(const std::string& bytes) { return TextJson<ordered_json>(bytes); }

ordered_json MemberJson(const MovieModel& model, int32_t number, const MemberData& member,
                        const std::string& folder) {
  ordered_json out{{"number", number}, {"type", Text(member.type)}};
  if (member.name) out["name"] = Text(*member.name);
  if (member.regPoint) out["regPoint"] = PointJson(*member.regPoint);
  if (member.useAlpha) out["useAlpha"] = *member.useAlpha;
  if (member.dither) out["dither"] = *member.dither;
  if (const MediaRecord* media = model.media->Get(member.media)) {
    out["width"] = media->width;
    out["height"] = media->height;
    out["format"] = Text(media->format);
    out["depth"] = media->depth;
    if (!media->file.empty()) out["mediaFile"] = Text(MediaFileInDocument(media->file, folder));
    if (!media->digest.empty()) out["mediaDigest"] = Text(media->digest);
  }
  if (member.scriptType) out["scriptType"] = Text(*member.scriptType);
  if (member.scriptText) out["scriptText"] = Text(*member.scriptText);
  return out;
}

ordered_json ScoreJson(const MovieModel& model) {
  ordered_json frames = ordered_json::array();
  const int32_t last = model.LastFrame();
  for (int32_t f = 1; f <= last; ++f) {
    ordered_json frame{{"frame", f}};
    ordered_json sprites = ordered_json::array();
    auto found = model.frames.find(f);
    if (found != model.frames.end()) {
      const FrameData& data = found->second;
      if (data.script.member > 0) frame["script"] = RefJson(data.script);
      for (const auto& [channel, cell] : data.sprites) {
        if (!cell.Occupied()) continue;
        ordered_json scripts = ordered_json::array();
        for (const MemberRef& ref : cell.scriptList) scripts.push_back(RefJson(ref));
        sprites.push_back(ordered_json{{"channel", channel},
                                       {"member", RefJson(cell.member)},
                                       {"loc", PointJson(cell.loc)},
                                       {"size", PointJson(cell.size)},
                                       {"tweened", cell.tweened},
                                       {"scorecolor", cell.scorecolor},
                                       {"scriptList", scripts}});
      }
    }
    frame["sprites"] = sprites;
    frames.push_back(frame);
  }
  return ordered_json{{"frames", frames}};
}

// ---- reading
//
// Every number is read as a whole number within 32 bits; anything else is refused with the path of
// its key ("castLibs[0].members[2].number"), never wrapped or converted with a loss.

struct DocumentError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

std::string Join(const std::string& path, const std::string& key) {
  return path.empty() ? key : path + "." + key;
}
std::string Item(const std::string& path, size_t index) {
  return path + "[" + std::to_string(index) + "]";
}

const json& At(const json& object, const std::string& key, const std::string& path) {
  if (!object.is_object()) throw DocumentError(path.empty() ? "the document is not a JSON object"
                                                            : path + " is not an object");
  auto found = object.find(key);
  if (found == object.end()) throw DocumentError(Join(path, key) + " is missing");
  return *found;
}

int32_t Int32(const json& value, const std::string& path) {
  if (value.is_number_unsigned()) {
    if (value.get<uint64_t>() <= static_cast<uint64_t>(INT32_MAX)) return value.get<int32_t>();
  } else if (value.is_number_integer()) {
    const int64_t number = value.get<int64_t>();
    if (number >= INT32_MIN && number <= INT32_MAX) return static_cast<int32_t>(number);
  } else {
    throw DocumentError(path + " is not a whole number");
  }
  throw DocumentError(path + " is out of range (" + value.dump() + ")");
}
int32_t Int32At(const json& object, const std::string& key, const std::string& path) {
  return Int32(At(object, key, path), Join(path, key));
}
int32_t Int32Or(const json& object, const std::string& key, int32_t fallback,
                const std::string& path) {
  return object.contains(key) ? Int32At(object, key, path) : fallback;
}

std::string TextAt(const json& object, const std::string& key, const std::string& path) {
  std::string bytes;
  if (!TextFromJson(At(object, key, path), &bytes)) {
    throw DocumentError(Join(path, key) + " is not a text");
  }
  return bytes;
}

const json& ListOr(const json& object, const std::string& key, const std::string& path) {
  static const json kEmpty = json::array();
  if (!object.is_object()) throw DocumentError(path + " is not an object");
  if (!object.contains(key)) return kEmpty;
  const json& value = object.at(key);
  if (!value.is_array()) throw DocumentError(Join(path, key) + " is not a list");
  return value;
}

HostPoint ReadPoint(const json& j, const std::string& path) {
  return HostPoint{Int32At(j, "v", path), Int32At(j, "h", path)};
}
MemberRef ReadRef(const json& j, const std::string& path) {
  return MemberRef{Int32At(j, "castLib", path), Int32At(j, "member", path)};
}

uint16_t FormatIdOf(const std::string& format) {
  if (format == "png") return kPngFormatId;
  if (format == "gif") return kGifFormatId;
  if (format == "jpeg") return kJpegFormatId;
  return 0;
}

struct Loaded {
  std::map<int32_t, CastLibData> castLibs;
  std::vector<std::pair<MemberRef, MediaRecord>> media;
  std::map<int32_t, FrameData> frames;
  int32_t frame = 1;
  int32_t activeCastLib = 1;
};

void Require(bool condition, const std::string& what) {
  if (!condition) throw DocumentError(what);
}

// The host hands its texts to the module as C strings, so a name holding a NUL byte would reach
// it cut short: "logo.png", NUL, "x" would pass for "logo.png".
void RequireNoNul(const std::string& text, const std::string& path, const std::string& what) {
  Require(text.find('\0') == std::string::npos,
          path + ": " + what + " holds a NUL byte, which a name of the host cannot");
}

MemberData ReadMember(const json& m, const std::string& path, const std::string& where) {
  MemberData member;
  member.type = TextAt(m, "type", path);
  Require(member.type == "bitmap" || member.type == "script",
          path + ": type is neither bitmap nor script");
  if (m.contains("name")) {
    member.name = TextAt(m, "name", path);
    RequireNoNul(*member.name, Join(path, "name"), "the name of " + where);
  }
  if (m.contains("regPoint")) member.regPoint = ReadPoint(m.at("regPoint"), Join(path, "regPoint"));
  if (m.contains("useAlpha")) member.useAlpha = Int32At(m, "useAlpha", path);
  if (m.contains("dither")) member.dither = Int32At(m, "dither", path);
  if (m.contains("scriptType")) member.scriptType = TextAt(m, "scriptType", path);
  if (m.contains("scriptText")) member.scriptText = TextAt(m, "scriptText", path);
  return member;
}

void ReadCastLibs(const json& doc, const MovieModel& limits, const std::string& folder,
                  Loaded& out) {
  Require(doc.contains("castLibs") && doc.at("castLibs").is_array(), "no castLibs list");
  size_t libIndex = 0;
  for (const json& lib : doc.at("castLibs")) {
    const std::string libPath = Item("castLibs", libIndex++);
    const int32_t number = Int32At(lib, "number", libPath);
    Require(number >= 1, libPath + ".number: cast library number below 1");
    Require(out.castLibs.count(number) == 0,
            "cast library " + std::to_string(number) + " listed twice");
    CastLibData& data = out.castLibs[number];
    data.name = lib.contains("name") ? TextAt(lib, "name", libPath)
                                     : number == 1 ? std::string("Internal")
                                                   : "Cast " + std::to_string(number);
    RequireNoNul(data.name, Join(libPath, "name"), "the name of castLib " + std::to_string(number));
    size_t memberIndex = 0;
    for (const json& m : ListOr(lib, "members", libPath)) {
      const std::string path = Item(Join(libPath, "members"), memberIndex++);
      const int32_t n = Int32At(m, "number", path);
      const std::string where = "member " + std::to_string(n) + " of castLib " +
                                std::to_string(number);
      Require(n >= 1 && n <= limits.maxMembers, path + ".number: " + where + " out of range");
      Require(data.members.count(n) == 0, where + " listed twice");
      MemberData member = ReadMember(m, path, where);
      if (m.contains("format")) {
        MediaRecord media;
        media.format = TextAt(m, "format", path);
        media.formatId = FormatIdOf(media.format);
        media.depth = Int32Or(m, "depth", 0, path);
        media.width = Int32Or(m, "width", 0, path);
        media.height = Int32Or(m, "height", 0, path);
        if (m.contains("mediaFile")) {
          media.file = MediaFileFromDocument(TextAt(m, "mediaFile", path), folder);
        }
        if (m.contains("mediaDigest")) media.digest = TextAt(m, "mediaDigest", path);
        out.media.emplace_back(MemberRef{number, n}, std::move(media));
      }
      data.members.emplace(n, std::move(member));
    }
  }
}

void ReadScore(const json& score, const MovieModel& limits, Loaded& out) {
  size_t frameIndex = 0;
  for (const json& f : ListOr(score, "frames", "score")) {
    const std::string path = Item("score.frames", frameIndex++);
    const int32_t number = Int32At(f, "frame", path);
    Require(number >= 1 && number <= limits.maxFrames, path + ".frame: score frame out of range");
    FrameData& frame = out.frames[number];
    if (f.contains("script")) frame.script = ReadRef(f.at("script"), Join(path, "script"));
    size_t spriteIndex = 0;
    for (const json& s : ListOr(f, "sprites", path)) {
      const std::string spritePath = Item(Join(path, "sprites"), spriteIndex++);
      const int32_t channel = Int32At(s, "channel", spritePath);
      Require(channel >= 1 && channel <= limits.maxChannels,
              spritePath + ".channel: frame " + std::to_string(number) + ": channel out of range");
      SpriteCell cell;
      cell.member = ReadRef(At(s, "member", spritePath), Join(spritePath, "member"));
      if (s.contains("loc")) cell.loc = ReadPoint(s.at("loc"), Join(spritePath, "loc"));
      if (s.contains("size")) cell.size = ReadPoint(s.at("size"), Join(spritePath, "size"));
      cell.tweened = Int32Or(s, "tweened", 0, spritePath);
      cell.scorecolor = Int32Or(s, "scorecolor", 0, spritePath);
      size_t refIndex = 0;
      for (const json& r : ListOr(s, "scriptList", spritePath)) {
        cell.scriptList.push_back(ReadRef(r, Item(Join(spritePath, "scriptList"), refIndex++)));
      }
      frame.sprites[channel] = std::move(cell);
    }
    if (frame.Empty()) out.frames.erase(number);
  }
}

void ReadDocument(const json& doc, const MovieModel& limits, const std::string& folder,
                  Loaded& out) {
  Require(doc.is_object(), "the document is not a JSON object");
  if (doc.contains("frame")) {
    out.frame = Int32At(doc, "frame", "");
    Require(out.frame >= 1 && out.frame <= limits.maxFrames, "frame out of range");
  }
  out.activeCastLib = Int32Or(doc, "activeCastLib", 1, "");
  Require(out.activeCastLib >= 1, "activeCastLib below 1");
  ReadCastLibs(doc, limits, folder, out);
  if (doc.contains("score")) ReadScore(doc.at("score"), limits, out);
}

// ---- parsing within bounds
//
// A parsed JSON value costs many times its text: "{}," is three bytes and an object of its own,
// and each key of an object is a tree node. So the loader builds the document itself from the
// parser's events, counting what it builds by a fixed estimate per container, key and value, and
// stops a document that nests deeper than any movie does or would cost more than a few times its
// size, before the memory is spent. (The library's parse callback cannot stand in: it searches
// the whole enclosing list at the end of every object, so a long score would load in quadratic
// time.)

constexpr size_t kMaxDocumentDepth = 64;  // a movie document nests seven levels deep
constexpr size_t kContainerCost = 96;
constexpr size_t kKeyCost = 96;        // a tree node with its key and value
constexpr size_t kValueCost = 32;      // a list slot, room to grow included
constexpr size_t kTextCost = 48;       // a text's own object, besides its bytes

// A document as this stand-in writes it, indented, costs about 5 times its text once parsed; the
// same without spaces about 15 times. Beyond 16 times, or 1 GiB whatever the size, a document is
// refused.
constexpr size_t kMaxLoadCost = size_t{1} << 30;
size_t LoadBudget(size_t textSize) {
  return std::min(kMaxLoadCost, 16 * textSize + (size_t{64} << 20));
}

class BoundedBuilder : public nlohmann::json_sax<json> {
 public:
  BoundedBuilder(json* root, size_t budget) : root_(root), budget_(budget) {}

  const std::string& refusal() const { return refusal_; }

  bool null() override { return Put(nullptr); }
  bool boolean(bool value) override { return Put(value); }
  bool number_integer(number_integer_t value) override { return Put(value); }
  bool number_unsigned(number_unsigned_t value) override { return Put(value); }
  bool number_float(number_float_t value, const string_t&) override { return Put(value); }
  bool string(string_t& value) override {
    return Charge(kTextCost + value.size()) && Put(std::move(value));
  }
  bool binary(binary_t& value) override { return Put(json::binary(std::move(value))); }
  bool start_object(std::size_t) override { return Open(json::object()); }
  bool key(string_t& value) override {
    key_ = std::move(value);
    return Charge(kKeyCost + key_.size());
  }
  bool end_object() override { return Close(); }
  bool start_array(std::size_t) override { return Open(json::array()); }
  bool end_array() override { return Close(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
    return false;
  }

 private:
  bool Charge(size_t cost) {
    spent_ += cost;
    if (spent_ <= budget_) return true;
    refusal_ = "would take more than " + std::to_string(budget_ >> 20) +
               " MiB to load, more than a movie document of its size needs";
    return false;
  }
  // Places a value where the parser is: the root, the next item of a list, or the value of the
  // key just read.
  json* Place(json value) {
    if (open_.empty()) {
      *root_ = std::move(value);
      return root_;
    }
    json& container = *open_.back();
    if (container.is_array()) {
      container.push_back(std::move(value));
      return &container.back();
    }
    json& slot = container[key_];
    slot = std::move(value);
    return &slot;
  }
  bool Put(json value) {
    if (!Charge(kValueCost)) return false;
    Place(std::move(value));
    return true;
  }
  bool Open(json empty) {
    if (open_.size() >= kMaxDocumentDepth) {
      refusal_ = "nests deeper than " + std::to_string(kMaxDocumentDepth) +
                 " levels, which no movie document does";
      return false;
    }
    if (!Charge(kContainerCost)) return false;
    open_.push_back(Place(std::move(empty)));
    return true;
  }
  bool Close() {
    open_.pop_back();
    return true;
  }

  json* root_;
  size_t budget_;
  size_t spent_ = 0;
  std::vector<json*> open_;  // the containers being filled, innermost last
  std::string key_;
  std::string refusal_;
};

}  // namespace

ordered_json MovieToJson(const MovieModel& model, const std::string& documentFolder) {
  ordered_json libs = ordered_json::array();
  for (const auto& [number, lib] : model.castLibs) {
    ordered_json members = ordered_json::array();
    for (const auto& [n, member] : lib.members) {
      members.push_back(MemberJson(model, n, member, documentFolder));
    }
    libs.push_back(ordered_json{{"number", number}, {"name", Text(lib.name)}, {"members", members}});
  }
  ordered_json statements = ordered_json::array();
  ordered_json failed = ordered_json::array();
  for (const StatementRecord& s : model.statements) {
    statements.push_back(Text(s.text));
    if (!s.ok) failed.push_back(ordered_json{{"statement", Text(s.text)}, {"reason", Text(s.reason)}});
  }
  return ordered_json{{"frame", model.frame},
                      {"activeCastLib", model.activeCastLib},
                      {"castLibs", libs},
                      {"score", ScoreJson(model)},
                      {"statements", statements},
                      {"failedStatements", failed}};
}

ordered_json DocumentToJson(const MovieModel& model, const RunRecord& run,
                            const std::string& documentFolder) {
  ordered_json messages = ordered_json::array();
  for (const std::string& message : run.messages) messages.push_back(Text(message));
  ordered_json doc{{"result", ResultText(run.result)}, {"messages", messages}};
  const ordered_json movie = MovieToJson(model, documentFolder);
  for (const auto& item : movie.items()) doc[item.key()] = item.value();
  // Keys are names, not values, so they cannot take the escaped form's object; these are never
  // read back, and a key that is not UTF-8 shows in its escaped spelling.
  ordered_json prefs = ordered_json::object();
  for (const auto& [key, bytes] : run.preferences) prefs[PrintableText(key)] = Hex(bytes);
  doc["preferences"] = prefs;
  doc["ledger"] = ordered_json{{"references", run.ledger.references},
                               {"handles", run.ledger.handles},
                               {"globalBlocks", run.ledger.globalBlocks},
                               {"globalLocks", run.ledger.globalLocks},
                               {"lockedHandles", run.ledger.lockedHandles},
                               {"values", run.ledger.values},
                               {"overReleases", run.ledger.overReleases}};
  return doc;
}

std::string DocumentFolderOf(const std::string& documentPath) {
  std::string path = documentPath;
  if (!IsNativeAbsolute(path)) {
    std::error_code code;
    std::string current;
    try {
      current = std::filesystem::current_path(code).string();
    } catch (const std::exception&) {
      current.clear();  // a folder this system cannot name in bytes: the path stays relative
    }
    if (!current.empty() && !IsSeparator(current.back())) current += kSeparator;
    path = current + path;
  }
  size_t end = path.size();
  while (end > 0 && !IsSeparator(path[end - 1])) --end;    // the file's own name
  while (end > 1 && IsSeparator(path[end - 1])) --end;     // the separators before it
  if (IsNativeAbsolute(path) && HasDrive(path) && end < 3) end = 3;  // "C:\" stays a folder
  return path.substr(0, end);
}

bool MovieFromJson(const json& document, MovieModel& model, std::string* error,
                   const std::string& documentFolder) {
  Loaded loaded;
  try {
    ReadDocument(document, model, documentFolder, loaded);
  } catch (const DocumentError& e) {
    if (error) *error = e.what();
    return false;
  } catch (const json::exception& e) {
    // Every shape is checked before it is read, so this is a fault of the reader; the caller
    // puts the file in front.
    if (error) *error = std::string("malformed movie document: ") + e.what();
    return false;
  }
  if (std::optional<std::string> problem = ScriptTextProblem(loaded.castLibs)) {
    if (error) *error = *problem;
    return false;
  }
  model.castLibs = std::move(loaded.castLibs);
  // The media go into the model's own table, which the media service may share.
  for (auto& [ref, media] : loaded.media) {
    model.castLibs[ref.castLib].members[ref.member].media = model.media->Add(std::move(media));
  }
  model.frames = std::move(loaded.frames);
  model.frame = loaded.frame;
  model.activeCastLib = loaded.activeCastLib;
  return true;
}

bool ParseMovieText(const std::string& text, const std::string& name, json* document,
                    std::string* error) {
  BoundedBuilder builder(document, LoadBudget(text.size()));
  if (json::sax_parse(text, &builder)) return true;
  *document = json();
  if (error) *error = name + (builder.refusal().empty() ? " is not JSON" : " " + builder.refusal());
  return false;
}

bool LoadMovieFile(const std::string& path, MovieModel& model, std::string* error) {
  std::string text;
  std::string problem;
  if (!ReadRegularFileStart(path, kMaxDocumentBytes + 1, &text, &problem)) {
    if (error) *error = "cannot open " + path + ": it " + problem;
    return false;
  }
  if (text.size() > kMaxDocumentBytes) {
    if (error) {
      *error = path + " is larger than the " + std::to_string(kMaxDocumentBytes >> 20) +
               " MiB a movie document may be";
    }
    return false;
  }
  json document;
  if (!ParseMovieText(text, path, &document, error)) return false;
  // What the document holds wrong is said with its key's path; the file goes in front.
  if (MovieFromJson(document, model, error, DocumentFolderOf(path))) return true;
  if (error) *error = path + ": " + *error;
  return false;
}

}  // namespace hostsim
