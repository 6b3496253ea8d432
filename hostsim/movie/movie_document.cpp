#include "hostsim/movie/movie_document.h"

#include <climits>
#include <cstdio>
#include <stdexcept>

#include "hostsim/core/hex.h"
#include "hostsim/files/regular_file.h"
#include "hostsim/imaging/formats.h"

namespace hostsim {
namespace {

using ordered_json = nlohmann::ordered_json;
using json = nlohmann::json;

ordered_json PointJson(HostPoint p) { return ordered_json{{"v", p.v}, {"h", p.h}}; }
ordered_json RefJson(MemberRef r) {
  return ordered_json{{"castLib", r.castLib}, {"member", r.member}};
}

ordered_json MemberJson(const MovieModel& model, int32_t number, const MemberData& member) {
  ordered_json out{{"number", number}, {"type", member.type}};
  if (member.name) out["name"] = *member.name;
  if (member.regPoint) out["regPoint"] = PointJson(*member.regPoint);
  if (member.useAlpha) out["useAlpha"] = *member.useAlpha;
  if (member.dither) out["dither"] = *member.dither;
  if (const MediaRecord* media = model.media->Get(member.media)) {
    out["width"] = media->width;
    out["height"] = media->height;
    out["format"] = media->format;
    out["depth"] = media->depth;
    if (!media->file.empty()) out["mediaFile"] = media->file;
  }
  if (member.scriptType) out["scriptType"] = *member.scriptType;
  if (member.scriptText) out["scriptText"] = *member.scriptText;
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
  const json& value = At(object, key, path);
  if (!value.is_string()) throw DocumentError(Join(path, key) + " is not a text");
  return value.get<std::string>();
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

MemberData ReadMember(const json& m, const std::string& path) {
  MemberData member;
  member.type = TextAt(m, "type", path);
  Require(member.type == "bitmap" || member.type == "script",
          path + ": type is neither bitmap nor script");
  if (m.contains("name")) member.name = TextAt(m, "name", path);
  if (m.contains("regPoint")) member.regPoint = ReadPoint(m.at("regPoint"), Join(path, "regPoint"));
  if (m.contains("useAlpha")) member.useAlpha = Int32At(m, "useAlpha", path);
  if (m.contains("dither")) member.dither = Int32At(m, "dither", path);
  if (m.contains("scriptType")) member.scriptType = TextAt(m, "scriptType", path);
  if (m.contains("scriptText")) member.scriptText = TextAt(m, "scriptText", path);
  return member;
}

void ReadCastLibs(const json& doc, const MovieModel& limits, Loaded& out) {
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
    size_t memberIndex = 0;
    for (const json& m : ListOr(lib, "members", libPath)) {
      const std::string path = Item(Join(libPath, "members"), memberIndex++);
      const int32_t n = Int32At(m, "number", path);
      const std::string where = "member " + std::to_string(n) + " of castLib " +
                                std::to_string(number);
      Require(n >= 1 && n <= limits.maxMembers, path + ".number: " + where + " out of range");
      Require(data.members.count(n) == 0, where + " listed twice");
      MemberData member = ReadMember(m, path);
      if (m.contains("format")) {
        MediaRecord media;
        media.format = TextAt(m, "format", path);
        media.formatId = FormatIdOf(media.format);
        media.depth = Int32Or(m, "depth", 0, path);
        media.width = Int32Or(m, "width", 0, path);
        media.height = Int32Or(m, "height", 0, path);
        if (m.contains("mediaFile")) media.file = TextAt(m, "mediaFile", path);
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

void ReadDocument(const json& doc, const MovieModel& limits, Loaded& out) {
  Require(doc.is_object(), "the document is not a JSON object");
  if (doc.contains("frame")) {
    out.frame = Int32At(doc, "frame", "");
    Require(out.frame >= 1 && out.frame <= limits.maxFrames, "frame out of range");
  }
  out.activeCastLib = Int32Or(doc, "activeCastLib", 1, "");
  Require(out.activeCastLib >= 1, "activeCastLib below 1");
  ReadCastLibs(doc, limits, out);
  if (doc.contains("score")) ReadScore(doc.at("score"), limits, out);
}

}  // namespace

ordered_json MovieToJson(const MovieModel& model) {
  ordered_json libs = ordered_json::array();
  for (const auto& [number, lib] : model.castLibs) {
    ordered_json members = ordered_json::array();
    for (const auto& [n, member] : lib.members) members.push_back(MemberJson(model, n, member));
    libs.push_back(ordered_json{{"number", number}, {"name", lib.name}, {"members", members}});
  }
  ordered_json statements = ordered_json::array();
  ordered_json failed = ordered_json::array();
  for (const StatementRecord& s : model.statements) {
    statements.push_back(s.text);
    if (!s.ok) failed.push_back(ordered_json{{"statement", s.text}, {"reason", s.reason}});
  }
  return ordered_json{{"frame", model.frame},
                      {"activeCastLib", model.activeCastLib},
                      {"castLibs", libs},
                      {"score", ScoreJson(model)},
                      {"statements", statements},
                      {"failedStatements", failed}};
}

ordered_json DocumentToJson(const MovieModel& model, const RunRecord& run) {
  ordered_json doc{{"result", ResultText(run.result)}, {"messages", run.messages}};
  const ordered_json movie = MovieToJson(model);
  for (const auto& item : movie.items()) doc[item.key()] = item.value();
  ordered_json prefs = ordered_json::object();
  for (const auto& [key, bytes] : run.preferences) prefs[key] = Hex(bytes);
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

bool MovieFromJson(const json& document, MovieModel& model, std::string* error) {
  Loaded loaded;
  try {
    ReadDocument(document, model, loaded);
  } catch (const DocumentError& e) {
    if (error) *error = e.what();
    return false;
  } catch (const json::exception& e) {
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

bool LoadMovieFile(const std::string& path, MovieModel& model, std::string* error) {
  std::string text;
  std::string problem;
  if (!ReadRegularFile(path, &text, &problem)) {
    if (error) *error = "cannot open " + path + ": it " + problem;
    return false;
  }
  json document = json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (document.is_discarded()) {
    if (error) *error = path + " is not JSON";
    return false;
  }
  return MovieFromJson(document, model, error);
}

}  // namespace hostsim
