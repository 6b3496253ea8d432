/*
 * Turns the events text into a list of PlayEvents, or stops at the first bad item with a message
 * quoting it. ParseEvents cuts the text at semicolons, trims each piece, lowers its first word and
 * lets Coordinate read the two numbers of a move. Empty pieces are skipped, so an empty text gives
 * an empty list and not an error.
 */
#include "events.h"

#include <cctype>
#include <charconv>

namespace {

std::string Trim(const std::string& text) {
  size_t first = 0;
  size_t last = text.size();
  while (first < last && std::isspace(static_cast<unsigned char>(text[first]))) ++first;
  while (last > first && std::isspace(static_cast<unsigned char>(text[last - 1]))) --last;
  return text.substr(first, last - first);
}

bool Coordinate(const std::string& text, int32_t* out) {
  const std::string t = Trim(text);
  const char* end = t.data() + t.size();
  auto [ptr, ec] = std::from_chars(t.data(), end, *out);
  // from_chars stops at the first character it cannot use, so ptr == end is what refuses 12px; by
  // then *out already holds 12, though the answer is false.
  return !t.empty() && ec == std::errc() && ptr == end;
}

}  // namespace

std::optional<std::vector<PlayEvent>> ParseEvents(const std::string& text, std::string* error) {
  std::vector<PlayEvent> events;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find(';', start);
    if (end == std::string::npos) end = text.size();
    std::string item = Trim(text.substr(start, end - start));
    start = end + 1;
    if (item.empty()) {
      if (end == text.size()) break;
      continue;
    }
    // Without a blank, find_first_of gives npos and substr takes the whole item, so move5,6 is one
    // unknown word and is refused.
    std::string word = item.substr(0, item.find_first_of(" \t"));
    for (char& c : word) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const std::string rest = Trim(item.substr(word.size()));
    PlayEvent event{PlayEvent::kFrame};
    if (word == "move") {
      const size_t comma = rest.find(',');
      if (comma == std::string::npos || !Coordinate(rest.substr(0, comma), &event.x) ||
          !Coordinate(rest.substr(comma + 1), &event.y)) {
        *error = "\"" + item + "\": move needs X,Y as two integers";
        return std::nullopt;
      }
      event.kind = PlayEvent::kMove;
    } else if ((word == "down" || word == "up" || word == "frame") && rest.empty()) {
      event.kind = word == "down" ? PlayEvent::kDown
                   : word == "up" ? PlayEvent::kUp
                                  : PlayEvent::kFrame;
    } else {
      *error = "\"" + item + "\" is not an event (move X,Y; down; up; frame)";
      return std::nullopt;
    }
    events.push_back(event);
    if (end == text.size()) break;
  }
  return events;
}
