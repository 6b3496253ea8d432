// The page check's account written out: as lines for a person, or as one JSON document for a
// script or a report. Both say the same things in the same order.
#include <nlohmann/json.hpp>

#include "hostsim/core/text_bytes.h"
#include "page_check.h"

using nlohmann::json;

namespace {

// Every text of the account goes into the JSON document through here, so that a text whose bytes
// are not valid UTF-8 (a page in another charset) is written in an escaped form instead of failing:
// a JSON string when the bytes are valid UTF-8, else an object {"escaped": "caf\\xE9"} holding the
// valid sequences as they are, each other byte as \xHH (two upper-case hex digits) and each
// backslash doubled. The JSON type tells the two forms apart, never the content: the movie
// document's form for such texts, from the one writer of it.
json JsonText(const std::string& text) { return hostsim::TextJson<json>(text); }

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

std::string Fate(const CheckedLayer& layer, bool update) {
  if (!layer.member) return "skipped: " + layer.skipped;
  std::string fate = (update ? "updates member " : "member ") + std::to_string(*layer.member);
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

// Every line of the text account holds texts from the page, a file name or a movie document; each
// is shown with its control characters escaped, so that a page cannot clear the terminal or write
// a line of its own (a "findings: 0" after the real count).
void PrintAccountText(std::ostream& out, const PageAccount& account) {
  using hostsim::TerminalText;
  out << "page: " << TerminalText(account.page) << "\n";
  out << "options assumed:\n";
  for (const std::string& line : account.options) out << "  " << TerminalText(line) << "\n";
  out << "layers: " << account.layers.size() << "\n";
  for (const CheckedLayer& layer : account.layers) {
    out << "  " << TerminalText(Summary(layer)) << "\n";
    out << "     " << TerminalText(Roles(layer)) << "\n";
    for (const std::string& read : layer.reads) out << "       " << TerminalText(read) << "\n";
    out << "     " << TerminalText(Fate(layer, account.update)) << "\n";
  }
  if (!account.pages.empty()) {
    out << "pages: " << account.pages.size() << "\n";
    for (const std::string& line : account.pages) out << "  " << TerminalText(line) << "\n";
    out << "links: " << account.links.size() << "\n";
    for (const std::string& line : account.links) out << "  " << TerminalText(line) << "\n";
  }
  for (const bool finding : {true, false}) {
    size_t count = 0;
    for (const CheckItem& item : account.items) count += item.finding == finding ? 1 : 0;
    out << (finding ? "findings: " : "notes: ") << count << "\n";
    for (const CheckItem& item : account.items) {
      if (item.finding != finding) continue;
      out << "  line " << item.place.line << ", column " << item.place.column << " [" << item.kind
          << "]: " << TerminalText(item.text) << "\n";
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
  json document = {{"page", JsonText(account.page)},
                   {"options", Texts(account.options)},
                   {"layers", layers},
                   {"findings", findings},
                   {"notes", notes},
                   {"messages", Texts(account.messages)}};
  if (!account.pages.empty()) {
    document["pages"] = Texts(account.pages);
    document["links"] = Texts(account.links);
  }
  return document.dump(2) + "\n";
}
