// The page check's account written out: as lines for a person, or as one JSON document for a
// script or a report. Both say the same things in the same order.
#include <nlohmann/json.hpp>

#include "page_check.h"

using nlohmann::json;

namespace {

// Every text of the account goes into the JSON document through here, so that a text whose bytes
// are not valid UTF-8 (a page in another charset) is written in an escaped form instead of failing:
// a JSON string when the bytes are valid UTF-8, else an object {"escaped": "caf\\xE9"} holding the
// valid sequences as they are, each other byte as \xHH (two upper-case hex digits) and each
// backslash doubled. The JSON type tells the two forms apart, never the content. This is the
// movie document's form for such texts; once the host's shared writer of it is in this tree, this
// function becomes a call of it.
json JsonText(const std::string& text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string escaped;
  bool stray = false;
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  const size_t size = text.size();
  for (size_t i = 0; i < size;) {
    const unsigned char c = bytes[i];
    size_t length = 0;
    uint32_t lowest = 0;
    if (c < 0x80) {
      length = 1;
    } else if (c >= 0xC2 && c <= 0xDF) {
      length = 2;
      lowest = 0x80;
    } else if (c >= 0xE0 && c <= 0xEF) {
      length = 3;
      lowest = 0x800;
    } else if (c >= 0xF0 && c <= 0xF4) {
      length = 4;
      lowest = 0x10000;
    }
    bool valid = length > 0 && i + length <= size;
    uint32_t code = length == 1 ? c : c & (0x7F >> length);
    for (size_t j = 1; valid && j < length; ++j) {
      valid = (bytes[i + j] & 0xC0) == 0x80;
      code = (code << 6) | (bytes[i + j] & 0x3F);
    }
    valid = valid && code >= lowest && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF);
    if (!valid) {
      stray = true;
      escaped += "\\x";
      escaped += kHex[c >> 4];
      escaped += kHex[c & 0xF];
      ++i;
      continue;
    }
    if (c == '\\') escaped += '\\';
    escaped.append(text, i, length);
    i += length;
  }
  if (!stray) return json(text);
  return json{{"escaped", escaped}};
}

json Place(const page_places::TextPlace& place) {
  return {{"line", place.line}, {"column", place.column}};
}

json Texts(const std::vector<std::string>& texts) {
  json list = json::array();
  for (const std::string& text : texts) list.push_back(JsonText(text));
  return list;
}

template <class T>
json Maybe(const std::optional<T>& value) {
  return value ? json(*value) : json(nullptr);
}

std::string Fate(const CheckedLayer& layer) {
  if (!layer.member) return "skipped: " + layer.skipped;
  std::string fate = "member " + std::to_string(*layer.member);
  if (layer.channel) return fate + ", sprite channel " + std::to_string(*layer.channel);
  return fate + ", no sprite";
}

std::string Summary(const CheckedLayer& layer) {
  std::string line = std::to_string(layer.number) + ". line " + std::to_string(layer.place.line) +
                     ", column " + std::to_string(layer.place.column) + ", ";
  line += layer.id ? "id \"" + *layer.id + "\"" : "no id";
  line += ": \"" + layer.source + "\" at left " + std::to_string(layer.left) + ", top " +
          std::to_string(layer.top);
  if (layer.width) line += ", " + std::to_string(*layer.width) + "x" + std::to_string(*layer.height);
  return line + (layer.visible ? ", visible" : ", hidden");
}

std::string Roles(const CheckedLayer& layer) {
  std::string roles;
  for (const std::string& role : layer.roles) roles += (roles.empty() ? "" : ", ") + role;
  if (layer.stateOf) roles += " of layer " + std::to_string(*layer.stateOf);
  if (layer.shownBy) roles += " (layer " + std::to_string(*layer.shownBy) + ")";
  return roles.empty() ? "no role: it is not in the movie" : roles;
}

}  // namespace

void PrintAccountText(std::ostream& out, const PageAccount& account) {
  out << "page: " << account.page << "\n";
  out << "options assumed:\n";
  for (const std::string& line : account.options) out << "  " << line << "\n";
  out << "layers: " << account.layers.size() << "\n";
  for (const CheckedLayer& layer : account.layers) {
    out << "  " << Summary(layer) << "\n";
    out << "     " << Roles(layer) << "\n";
    for (const std::string& read : layer.reads) out << "       " << read << "\n";
    out << "     " << Fate(layer) << "\n";
  }
  for (const bool finding : {true, false}) {
    size_t count = 0;
    for (const CheckItem& item : account.items) count += item.finding == finding ? 1 : 0;
    out << (finding ? "findings: " : "notes: ") << count << "\n";
    for (const CheckItem& item : account.items) {
      if (item.finding != finding) continue;
      out << "  line " << item.place.line << ", column " << item.place.column << " [" << item.kind
          << "]: " << item.text << "\n";
    }
  }
}

std::string AccountJson(const PageAccount& account) {
  json layers = json::array();
  for (const CheckedLayer& layer : account.layers) {
    layers.push_back({{"number", layer.number},
                      {"place", Place(layer.place)},
                      {"id", layer.id ? JsonText(*layer.id) : json(nullptr)},
                      {"source", JsonText(layer.source)},
                      {"left", layer.left},
                      {"top", layer.top},
                      {"width", Maybe(layer.width)},
                      {"height", Maybe(layer.height)},
                      {"visible", layer.visible},
                      {"roles", Texts(layer.roles)},
                      {"reads", Texts(layer.reads)},
                      {"stateOf", Maybe(layer.stateOf)},
                      {"state", layer.stateOf ? json(layer.state) : json(nullptr)},
                      {"shownBy", Maybe(layer.shownBy)},
                      {"member", Maybe(layer.member)},
                      {"channel", Maybe(layer.channel)},
                      {"skipped", layer.member ? json(nullptr) : JsonText(layer.skipped)}});
  }
  json findings = json::array();
  json notes = json::array();
  for (const CheckItem& item : account.items) {
    (item.finding ? findings : notes)
        .push_back({{"kind", item.kind},
                    {"layer", Maybe(item.layer)},
                    {"place", Place(item.place)},
                    {"text", JsonText(item.text)}});
  }
  const json document = {{"page", JsonText(account.page)},
                         {"options", Texts(account.options)},
                         {"layers", layers},
                         {"findings", findings},
                         {"notes", notes},
                         {"messages", Texts(account.messages)}};
  return document.dump(2) + "\n";
}
