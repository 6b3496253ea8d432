// The host's texts are bytes: names, paths, script texts and messages come from pages in any
// charset and from file systems that take any byte. JSON holds only Unicode text, so every
// document the tools write carries a host text in one of two forms, and reads both back to the
// same bytes:
//
//   - a JSON string, when the bytes are valid UTF-8 (every document written before this form
//     existed held only such texts, so they load unchanged);
//   - otherwise an object with one key, {"escaped": "caf\\xE9.png"}: the text's valid UTF-8
//     sequences as they are, each byte outside them as \xHH (two upper-case hex digits), and each
//     backslash doubled. A backslash followed by anything else is malformed.
//
// Which form a text took is told by the JSON type, never by its content, so a valid text that
// happens to read "\xE9" stays a string and is never unescaped, and a text that holds both a
// stray byte and the escape's own spelling doubles its backslashes and comes back as it was.
// "Valid UTF-8" is the strict sense JSON writers check: no overlong forms, no surrogates, nothing
// past U+10FFFF.
#pragma once

#include <string>
#include <string_view>

namespace hostsim {

// The key of the escaped form's object.
inline constexpr const char* kEscapedTextKey = "escaped";

bool IsValidUtf8(std::string_view bytes);

// The escaped spelling of any bytes (valid sequences kept, stray bytes \xHH, backslashes \\).
std::string EscapeTextBytes(std::string_view bytes);
// The bytes an escaped spelling stands for; false for a malformed one (*bytes unspecified).
bool UnescapeTextBytes(std::string_view escaped, std::string* bytes);

// The bytes as something a message can show and a JSON writer can always write: the text itself
// when it is valid UTF-8, its escaped spelling otherwise. One way, for messages only: a stored
// text uses TextJson, whose form tells the two apart.
std::string PrintableText(std::string_view bytes);

// The length of the longest start of `bytes` of at most `most` bytes that ends where a character
// begins: a valid sequence is never cut, a stray byte counts as one.
size_t CharacterCut(std::string_view bytes, size_t most);

// The bytes as a terminal may be shown them: a text from a page, a file name or a movie document
// could otherwise clear the screen or forge a line of the output. The text itself when it holds no
// control character; otherwise its escaped spelling with, beside the stray bytes, every C0 byte
// and DEL (\x1B, \x0A) and every C1 code point of a valid sequence (U+0085 is \xC2\x85) written
// as \xHH, and backslashes doubled. Valid sequences of anything else ("—" is E2 80 94) pass
// unchanged, so a text that prints as it is has nothing escaped.
std::string TerminalText(std::string_view bytes);

// A host text as a JSON value of the library the caller uses (nlohmann::json or ordered_json):
// a string, or the escaped form's object.
template <class Json>
Json TextJson(std::string_view bytes) {
  if (IsValidUtf8(bytes)) return Json(std::string(bytes));
  Json object = Json::object();
  object[kEscapedTextKey] = EscapeTextBytes(bytes);
  return object;
}

// The bytes a JSON value written by TextJson stands for; false when it is neither form.
template <class Json>
bool TextFromJson(const Json& value, std::string* bytes) {
  if (value.is_string()) {
    *bytes = value.template get<std::string>();
    return true;
  }
  if (!value.is_object() || value.size() != 1) return false;
  const auto found = value.find(kEscapedTextKey);
  if (found == value.end() || !found->is_string()) return false;
  return UnescapeTextBytes(found->template get_ref<const std::string&>(), bytes);
}

}  // namespace hostsim
