#include "hostsim/movie/movie_document.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include "hostsim/core/hex.h"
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

HostPoint ReadPoint(const json& j) { return HostPoint{j.at("v").get<int32_t>(), j.at("h").get<int32_t>()}; }
MemberRef ReadRef(const json& j) {
  return MemberRef{j.at("castLib").get<int32_t>(), j.at("member").get<int32_t>()};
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

bool Check(bool condition, const std::string& what, std::string* error) {
  if (!condition && error) *error = what;
  return condition;
}

bool ReadDocument(const json& doc, const MovieModel& limits, Loaded& out, std::string* error) {
  if (!Check(doc.is_object(), "the document is not a JSON object", error)) return false;
  if (doc.contains("frame")) {
    out.frame = doc.at("frame").get<int32_t>();
    if (!Check(out.frame >= 1 && out.frame <= limits.maxFrames, "frame out of range", error))
      return false;
  }
  out.activeCastLib = doc.value("activeCastLib", 1);
  if (!Check(out.activeCastLib >= 1, "activeCastLib below 1", error)) return false;
  if (!Check(doc.contains("castLibs") && doc.at("castLibs").is_array(), "no castLibs list", error))
    return false;
  for (const json& lib : doc.at("castLibs")) {
    const int32_t number = lib.at("number").get<int32_t>();
    if (!Check(number >= 1, "cast library number below 1", error)) return false;
    if (!Check(out.castLibs.count(number) == 0,
               "cast library " + std::to_string(number) + " listed twice", error))
      return false;
    CastLibData& data = out.castLibs[number];
    data.name = lib.value("name", number == 1 ? std::string("Internal")
                                              : "Cast " + std::to_string(number));
    for (const json& m : lib.value("members", json::array())) {
      const int32_t n = m.at("number").get<int32_t>();
      const std::string where = "member " + std::to_string(n) + " of castLib " +
                                std::to_string(number);
      if (!Check(n >= 1 && n <= limits.maxMembers, where + ": number out of range", error))
        return false;
      if (!Check(data.members.count(n) == 0, where + " listed twice", error)) return false;
      MemberData member;
      member.type = m.at("type").get<std::string>();
      if (!Check(member.type == "bitmap" || member.type == "script",
                 where + ": type is neither bitmap nor script", error))
        return false;
      if (m.contains("name")) member.name = m.at("name").get<std::string>();
      if (m.contains("regPoint")) member.regPoint = ReadPoint(m.at("regPoint"));
      if (m.contains("useAlpha")) member.useAlpha = m.at("useAlpha").get<int32_t>();
      if (m.contains("dither")) member.dither = m.at("dither").get<int32_t>();
      if (m.contains("scriptType")) member.scriptType = m.at("scriptType").get<std::string>();
      if (m.contains("scriptText")) member.scriptText = m.at("scriptText").get<std::string>();
      if (m.contains("format")) {
        MediaRecord media;
        media.format = m.at("format").get<std::string>();
        media.formatId = FormatIdOf(media.format);
        media.depth = m.value("depth", 0);
        media.width = m.value("width", 0);
        media.height = m.value("height", 0);
        media.file = m.value("mediaFile", std::string());
        out.media.emplace_back(MemberRef{number, n}, std::move(media));
      }
      data.members.emplace(n, std::move(member));
    }
  }
  if (!doc.contains("score")) return true;
  for (const json& f : doc.at("score").value("frames", json::array())) {
    const int32_t number = f.at("frame").get<int32_t>();
    if (!Check(number >= 1 && number <= limits.maxFrames, "score frame out of range", error))
      return false;
    FrameData& frame = out.frames[number];
    if (f.contains("script")) frame.script = ReadRef(f.at("script"));
    for (const json& s : f.value("sprites", json::array())) {
      const int32_t channel = s.at("channel").get<int32_t>();
      if (!Check(channel >= 1 && channel <= limits.maxChannels,
                 "frame " + std::to_string(number) + ": channel out of range", error))
        return false;
      SpriteCell cell;
      cell.member = ReadRef(s.at("member"));
      if (s.contains("loc")) cell.loc = ReadPoint(s.at("loc"));
      if (s.contains("size")) cell.size = ReadPoint(s.at("size"));
      cell.tweened = s.value("tweened", 0);
      cell.scorecolor = s.value("scorecolor", 0);
      for (const json& r : s.value("scriptList", json::array())) cell.scriptList.push_back(ReadRef(r));
      frame.sprites[channel] = std::move(cell);
    }
    if (frame.Empty()) out.frames.erase(number);
  }
  return true;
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
    if (!ReadDocument(document, model, loaded, error)) return false;
  } catch (const json::exception& e) {
    if (error) *error = std::string("malformed movie document: ") + e.what();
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
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (error) *error = "cannot open " + path;
    return false;
  }
  std::ostringstream text;
  text << in.rdbuf();
  json document = json::parse(text.str(), nullptr, /*allow_exceptions=*/false);
  if (document.is_discarded()) {
    if (error) *error = path + " is not JSON";
    return false;
  }
  return MovieFromJson(document, model, error);
}

}  // namespace hostsim
