// The stand-in's reading of a module's dialog templates: the part of the resource language that
// the module's script (resources/options_dialog.rc) is written in, read with the meaning the
// Windows resource compiler gives it, so that the Linux build builds its dialog from the same text
// the Windows build compiles into the DLL. Whatever lies outside that part is refused with the
// line it is on, never guessed at.
#include <cctype>
#include <cstdint>
#include <map>
#include <string>
#include <strings.h>
#include <vector>

#include "winapi/linux/resource_script.h"
#include "winapi/win32.h"

namespace {

enum class TokenKind { Name, Number, Text, Comma, Bar, End };

struct Token {
  TokenKind kind = TokenKind::End;
  std::string text;  // a name or a text's content
  int64_t number = 0;
  std::string where;  // "file:line", for the reason of a refusal
};

// The names of the system's headers a script takes from <windows.h>: those the module's template
// uses, and the placeholder of the open-file dialog's own controls.
const std::map<std::string, int64_t>& SystemNames() {
  static const std::map<std::string, int64_t> names = {
      {"WS_CHILD", WS_CHILD},
      {"WS_VISIBLE", WS_VISIBLE},
      {"WS_CLIPSIBLINGS", WS_CLIPSIBLINGS},
      {"WS_CAPTION", WS_CAPTION},
      {"WS_SYSMENU", WS_SYSMENU},
      {"WS_VSCROLL", WS_VSCROLL},
      {"WS_GROUP", WS_GROUP},
      {"WS_TABSTOP", WS_TABSTOP},
      {"DS_3DLOOK", DS_3DLOOK},
      {"DS_SETFONT", DS_SETFONT},
      {"DS_CONTROL", DS_CONTROL},
      {"SS_LEFT", SS_LEFT},
      {"SS_RIGHT", SS_RIGHT},
      {"CBS_DROPDOWNLIST", CBS_DROPDOWNLIST},
      {"CBS_SORT", CBS_SORT},
      {"BS_AUTOCHECKBOX", BS_AUTOCHECKBOX},
      {"stc32", stc32},
  };
  return names;
}

// The control classes the stand-in's dialog simulates, spelled as the system spells them.
constexpr const char* kClasses[] = {"Static", "ComboBox", "Button"};

// Turns the script and the headers it includes into tokens, taking the #define'd ids on the way.
class Lexer {
 public:
  bool Script(const std::string& text) { return File(text, "resource script", false); }

  const std::vector<Token>& tokens() const { return tokens_; }
  const std::map<std::string, int64_t>& ids() const { return ids_; }
  const std::string& problem() const { return problem_; }

 private:
  // An included header holds directives only: the ids the script names.
  bool File(const std::string& text, const std::string& file, bool header) {
    size_t start = 0;
    for (int line = 1; start <= text.size(); ++line) {
      size_t end = text.find('\n', start);
      if (end == std::string::npos) {
        end = text.size();
      }
      const std::string where = file + ":" + std::to_string(line);
      std::string content = text.substr(start, end - start);
      start = end + 1;
      size_t first = content.find_first_not_of(" \t\r");
      if (first == std::string::npos) {
        continue;
      }
      bool read = content[first] == '#' ? Directive(content.substr(first + 1), where, header)
                                        : Tokens(content, where, header);
      if (!read) {
        return false;
      }
    }
    return true;
  }

  bool Directive(const std::string& line, const std::string& where, bool header) {
    size_t nameEnd = 0;
    while (nameEnd < line.size() && std::isalpha(static_cast<unsigned char>(line[nameEnd]))) {
      ++nameEnd;
    }
    const std::string directive = line.substr(0, nameEnd);
    if (directive == "include" && !header) {
      return Include(line.substr(nameEnd), where);
    }
    std::vector<Token> words;
    if (!Tokens(line.substr(nameEnd), where, &words)) {
      return false;
    }
    if (directive == "pragma" && words.size() == 1 && words[0].text == "once") {
      return true;
    }
    if (directive == "define") {
      if (words.size() != 2 || words[0].kind != TokenKind::Name ||
          words[1].kind != TokenKind::Number) {
        return Fail(where, "#define is read only as a name and a number");
      }
      ids_[words[0].text] = words[1].number;
      return true;
    }
    return Fail(where, "#" + directive + " is not read by the stand-in");
  }

  // <windows.h> gives the system's names, known to the stand-in; a header in quotes is one of
  // the repository's, embedded at build time.
  bool Include(const std::string& rest, const std::string& where) {
    const size_t open = rest.find_first_not_of(" \t");
    const size_t close = rest.find_last_not_of(" \t\r");
    if (open == std::string::npos || close <= open ||
        !((rest[open] == '<' && rest[close] == '>') || (rest[open] == '"' && rest[close] == '"'))) {
      return Fail(where, "malformed #include");
    }
    const std::string path = rest.substr(open + 1, close - open - 1);
    if (rest[open] == '<') {
      return path == "windows.h" ? true : Fail(where, "only <windows.h> is known");
    }
    for (size_t i = 0; i < kResourceHeaderCount; ++i) {
      if (path == kResourceHeaders[i].path) {
        return File(kResourceHeaders[i].text, path, true);
      }
    }
    return Fail(where, "cannot open include file \"" + path + "\"");
  }

  bool Tokens(const std::string& line, const std::string& where, bool header) {
    if (header) {
      // A header's comment lines are all it holds besides its directives.
      const size_t first = line.find_first_not_of(" \t\r");
      return line.compare(first, 2, "//") == 0 ? true : Fail(where, "a header holds directives only");
    }
    return Tokens(line, where, &tokens_);
  }

  // The tokens of one line; a comment runs from // to the line's end.
  bool Tokens(const std::string& line, const std::string& where, std::vector<Token>* out) {
    size_t i = 0;
    while (i < line.size()) {
      const unsigned char c = static_cast<unsigned char>(line[i]);
      Token token;
      token.where = where;
      if (std::isspace(c)) {
        ++i;
        continue;
      }
      if (line.compare(i, 2, "//") == 0) {
        break;
      }
      if (std::isalpha(c) || c == '_') {
        const size_t begin = i;
        while (i < line.size() &&
               (std::isalnum(static_cast<unsigned char>(line[i])) || line[i] == '_')) {
          ++i;
        }
        token.kind = TokenKind::Name;
        token.text = line.substr(begin, i - begin);
      } else if (std::isdigit(c) || (c == '-' && i + 1 < line.size() &&
                                     std::isdigit(static_cast<unsigned char>(line[i + 1])))) {
        const bool negative = c == '-';
        i += negative ? 1 : 0;
        while (i < line.size() && std::isdigit(static_cast<unsigned char>(line[i]))) {
          token.number = token.number * 10 + (line[i++] - '0');
          if (token.number > 0xFFFF) {
            return Fail(where, "number out of range");
          }
        }
        if (i < line.size() && (std::isalnum(static_cast<unsigned char>(line[i])) || line[i] == '_')) {
          return Fail(where, "malformed number");
        }
        token.kind = TokenKind::Number;
        token.number = negative ? -token.number : token.number;
      } else if (c == '"') {
        const size_t close = line.find('"', i + 1);
        if (close == std::string::npos) {
          return Fail(where, "text without its closing quote");
        }
        token.kind = TokenKind::Text;
        token.text = line.substr(i + 1, close - i - 1);
        i = close + 1;
      } else if (c == ',' || c == '|') {
        token.kind = c == ',' ? TokenKind::Comma : TokenKind::Bar;
        ++i;
      } else {
        return Fail(where, std::string("unexpected character '") + static_cast<char>(c) + "'");
      }
      out->push_back(token);
    }
    return true;
  }

  bool Fail(const std::string& where, const std::string& why) {
    problem_ = where + ": " + why;
    return false;
  }

  std::vector<Token> tokens_;
  std::map<std::string, int64_t> ids_;
  std::string problem_;
};

// Reads the statements: each dialog template is
//   ID DIALOG x, y, width, height
//   STYLE flags           (then FONT size, "face")
//   BEGIN
//     CONTROL "text", id, "class", flags, x, y, width, height
//   END
// with ids as numbers or #define'd names and flags joined by |.
class Parser {
 public:
  Parser(const Lexer& lexer) : tokens_(lexer.tokens()), ids_(lexer.ids()) {}

  bool Script(std::vector<ResourceDialog>* dialogs) {
    while (!AtEnd()) {
      ResourceDialog dialog;
      int64_t id = 0;
      if (!Value(&id) || !Keyword("DIALOG") || !Dialog(&dialog)) {
        return false;
      }
      dialog.id = static_cast<uint16_t>(id);
      dialogs->push_back(dialog);
    }
    return true;
  }

  const std::string& problem() const { return problem_; }

 private:
  bool Dialog(ResourceDialog* dialog) {
    if (!Rectangle(&dialog->x, &dialog->y, &dialog->width, &dialog->height) || !Keyword("STYLE")) {
      return false;
    }
    int64_t style = 0;
    if (!Flags(0, &style)) {
      return false;
    }
    dialog->style = static_cast<DWORD>(style);
    if (IsName("FONT")) {
      ++at_;
      int64_t size = 0;
      if (!Value(&size) || !Comma() || !Text(&dialog->fontFace)) {
        return false;
      }
      dialog->fontSize = static_cast<int>(size);
      dialog->style |= DS_SETFONT;  // the compiler marks a template that names its font
    }
    if (!Keyword("BEGIN")) {
      return false;
    }
    while (IsName("CONTROL")) {
      ++at_;
      WinapiDialogControl control;
      if (!Control(&control)) {
        return false;
      }
      dialog->controls.push_back(control);
    }
    return Keyword("END");
  }

  bool Control(WinapiDialogControl* control) {
    int64_t id = 0;
    int64_t style = 0;
    std::string className;
    if (!Text(&control->text) || !Comma() || !Value(&id) ||
        !Comma() || !Text(&className) ||
        !Comma() ||
        // A control is a visible child unless its flags say otherwise.
        !Flags(WS_CHILD | WS_VISIBLE, &style) || !Comma() ||
        !Rectangle(&control->x, &control->y, &control->width, &control->height)) {
      return false;
    }
    control->id = static_cast<int16_t>(static_cast<uint16_t>(id));
    control->style = static_cast<uint32_t>(style);
    for (const char* known : kClasses) {
      if (strcasecmp(className.c_str(), known) == 0) {
        control->className = known;
        return true;
      }
    }
    return Fail("class \"" + className + "\" is not simulated");
  }

  bool Rectangle(int* x, int* y, int* width, int* height) {
    int* const fields[] = {x, y, width, height};
    for (size_t i = 0; i < 4; ++i) {
      int64_t v = 0;
      if ((i > 0 && !Comma()) || !Value(&v)) {
        return false;
      }
      *fields[i] = static_cast<int>(v);
    }
    return true;
  }

  bool Flags(int64_t initial, int64_t* flags) {
    int64_t term = 0;
    *flags = initial;
    do {
      if (!Value(&term)) {
        return false;
      }
      *flags |= term;
    } while (Accept(TokenKind::Bar));
    *flags &= 0xFFFFFFFFLL;
    return true;
  }

  // A number, or a name the script #defined or <windows.h> gives.
  bool Value(int64_t* value) {
    const Token& token = Peek();
    if (token.kind == TokenKind::Number) {
      *value = token.number;
      ++at_;
      return true;
    }
    if (token.kind == TokenKind::Name) {
      auto defined = ids_.find(token.text);
      auto known = SystemNames().find(token.text);
      if (defined != ids_.end() || known != SystemNames().end()) {
        *value = defined != ids_.end() ? defined->second : known->second;
        ++at_;
        return true;
      }
      return Fail("unknown name " + token.text);
    }
    return Fail("expected a value");
  }

  bool Text(std::string* text) {
    if (Peek().kind != TokenKind::Text) {
      return Fail("expected a text in quotes");
    }
    *text = tokens_[at_++].text;
    return true;
  }

  bool Keyword(const char* keyword) {
    if (IsName(keyword)) {
      ++at_;
      return true;
    }
    return Fail(std::string("expected ") + keyword +
                (Peek().kind == TokenKind::Name ? ", not " + Peek().text : std::string()));
  }

  bool Comma() { return Accept(TokenKind::Comma) ? true : Fail("expected ','"); }

  bool Accept(TokenKind kind) {
    if (Peek().kind != kind) {
      return false;
    }
    ++at_;
    return true;
  }

  bool IsName(const char* name) const {
    return Peek().kind == TokenKind::Name && strcasecmp(Peek().text.c_str(), name) == 0;
  }
  bool AtEnd() const { return at_ >= tokens_.size(); }
  const Token& Peek() const {
    static const Token end{TokenKind::End, "", 0, "end of script"};
    return AtEnd() ? end : tokens_[at_];
  }
  bool Fail(const std::string& why) {
    problem_ = Peek().where + ": " + why;
    return false;
  }

  const std::vector<Token>& tokens_;
  const std::map<std::string, int64_t>& ids_;
  size_t at_ = 0;
  std::string problem_;
};

}  // namespace

DWORD FindDialogTemplate(const std::string& script, LPCSTR templateName, ResourceDialog* dialog,
                         std::string* problem) {
  Lexer lexer;
  if (!lexer.Script(script)) {
    *problem = lexer.problem();
    return CDERR_LOADRESFAILURE;
  }
  Parser parser(lexer);
  std::vector<ResourceDialog> dialogs;
  if (!parser.Script(&dialogs)) {
    *problem = parser.problem();
    return CDERR_LOADRESFAILURE;
  }
  if (IS_INTRESOURCE(templateName)) {
    const int wanted = static_cast<int>(reinterpret_cast<ULONG_PTR>(templateName));
    for (const ResourceDialog& candidate : dialogs) {
      if (candidate.id == wanted) {
        *dialog = candidate;
        return 0;
      }
    }
  }
  *problem = "the resource script holds no such dialog (templates are found by id)";
  return CDERR_FINDRESFAILURE;
}
