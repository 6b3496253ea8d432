// The stand-in's resource compiler for dialog templates: reads a module's resource script the way
// the Windows resource compiler does, so that the Linux build builds its dialogs from the same
// text the Windows build compiles into the DLL.
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "winapi/linux/resource_script.h"
#include "winapi/win32.h"

namespace {

constexpr int kMaxIncludeDepth = 8;
constexpr int kMaxMacroDepth = 32;

enum class TokenKind { Name, Number, Text, Punct, End };

struct Token {
  TokenKind kind = TokenKind::End;
  std::string text;  // a name, a text's content, or the punctuation character
  int64_t number = 0;
  std::string where;  // "file:line", for the reason of a failure
};

bool SameName(const std::string& a, const char* b) {
  size_t i = 0;
  for (; i < a.size() && b[i] != '\0'; ++i) {
    if (std::toupper(static_cast<unsigned char>(a[i])) !=
        std::toupper(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return i == a.size() && b[i] == '\0';
}

// The names of the system's resource headers that the module's script and its readers' checks use;
// a script includes <windows.h> for them.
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
      {"stc32", 0x045f},  // the open-file dialog's placeholder for its own controls
  };
  return names;
}

// Replaces comments by spaces, keeping line breaks and the texts in quotes.
std::string WithoutComments(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  bool inText = false;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (inText) {
      out += c;
      if (c == '\\' && i + 1 < text.size()) {
        out += text[++i];
      } else if (c == '"' || c == '\n') {
        inText = false;
      }
    } else if (c == '"') {
      inText = true;
      out += c;
    } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
      while (i < text.size() && text[i] != '\n') {
        ++i;
      }
      if (i < text.size()) {
        out += '\n';
      }
    } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
      i += 2;
      while (i < text.size() && !(text[i] == '*' && i + 1 < text.size() && text[i + 1] == '/')) {
        out += text[i] == '\n' ? '\n' : ' ';
        ++i;
      }
      ++i;
      out += ' ';
    } else {
      out += c;
    }
  }
  return out;
}

class ScriptReader {
 public:
  ScriptReader() { defines_["RC_INVOKED"] = {}; }

  bool Read(const std::string& text, const std::string& file, int depth) {
    if (depth > kMaxIncludeDepth) {
      return Fail(file, "includes nest too deep");
    }
    std::string clean = WithoutComments(text);
    std::vector<bool> active;  // one entry per open #ifdef
    size_t start = 0;
    int line = 0;
    while (start <= clean.size()) {
      size_t end = clean.find('\n', start);
      if (end == std::string::npos) {
        end = clean.size();
      }
      std::string content = clean.substr(start, end - start);
      ++line;
      std::string where = file + ":" + std::to_string(line);
      size_t first = content.find_first_not_of(" \t\r");
      bool live = true;
      for (bool a : active) {
        live = live && a;
      }
      if (first != std::string::npos && content[first] == '#') {
        if (!Directive(content.substr(first + 1), where, depth, live, &active)) {
          return false;
        }
      } else if (live && !Tokenize(content, where, &tokens_)) {
        return false;
      }
      start = end + 1;
    }
    if (!active.empty()) {
      return Fail(file, "#ifdef without #endif");
    }
    return true;
  }

  std::vector<Token>& tokens() { return tokens_; }
  const std::map<std::string, std::vector<Token>>& defines() const { return defines_; }
  const std::string& problem() const { return problem_; }
  bool Fail(const std::string& where, const std::string& why) {
    if (problem_.empty()) {
      problem_ = where + ": " + why;
    }
    return false;
  }

 private:
  bool Directive(const std::string& body, const std::string& where, int depth, bool live,
                 std::vector<bool>* active) {
    size_t nameEnd = 0;
    while (nameEnd < body.size() && std::isalpha(static_cast<unsigned char>(body[nameEnd]))) {
      ++nameEnd;
    }
    std::string directive = body.substr(0, nameEnd);
    std::string rest = body.substr(nameEnd);
    size_t restStart = rest.find_first_not_of(" \t");
    rest = restStart == std::string::npos ? "" : rest.substr(restStart);
    while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t' || rest.back() == '\r')) {
      rest.pop_back();
    }
    if (directive == "ifdef") {
      active->push_back(defines_.count(rest) != 0);
      return true;
    }
    if (directive == "endif") {
      if (active->empty()) {
        return Fail(where, "#endif without #ifdef");
      }
      active->pop_back();
      return true;
    }
    if (!live) {
      return true;
    }
    if (directive == "pragma") {
      return true;
    }
    if (directive == "include") {
      if (rest.size() >= 2 && rest.front() == '<' && rest.back() == '>') {
        return true;  // a system header: its names are known to the stand-in
      }
      if (rest.size() < 2 || rest.front() != '"' || rest.back() != '"') {
        return Fail(where, "malformed #include");
      }
      std::string path = rest.substr(1, rest.size() - 2);
      for (size_t i = 0; i < kResourceHeaderCount; ++i) {
        if (path == kResourceHeaders[i].path) {
          return Read(kResourceHeaders[i].text, path, depth + 1);
        }
      }
      return Fail(where, "cannot open include file \"" + path + "\"");
    }
    if (directive == "define") {
      size_t end = 0;
      while (end < rest.size() &&
             (std::isalnum(static_cast<unsigned char>(rest[end])) || rest[end] == '_')) {
        ++end;
      }
      if (end == 0) {
        return Fail(where, "malformed #define");
      }
      if (end < rest.size() && rest[end] == '(') {
        return Fail(where, "macros with arguments are not read");
      }
      std::vector<Token> body;
      if (!Tokenize(rest.substr(end), where, &body)) {
        return false;
      }
      defines_[rest.substr(0, end)] = body;
      return true;
    }
    return Fail(where, "unsupported directive #" + directive);
  }

  bool Tokenize(const std::string& line, const std::string& where, std::vector<Token>* out) {
    size_t i = 0;
    while (i < line.size()) {
      unsigned char c = static_cast<unsigned char>(line[i]);
      Token token;
      token.where = where;
      if (std::isspace(c)) {
        ++i;
        continue;
      }
      if (std::isalpha(c) || c == '_') {
        size_t end = i;
        while (end < line.size() &&
               (std::isalnum(static_cast<unsigned char>(line[end])) || line[end] == '_')) {
          ++end;
        }
        token.kind = TokenKind::Name;
        token.text = line.substr(i, end - i);
        i = end;
      } else if (std::isdigit(c)) {
        int base = 10;
        if (c == '0' && i + 1 < line.size() && (line[i + 1] == 'x' || line[i + 1] == 'X')) {
          base = 16;
          i += 2;
        }
        int64_t value = 0;
        size_t digits = 0;
        while (i < line.size()) {
          int digit = -1;
          char d = line[i];
          if (d >= '0' && d <= '9') {
            digit = d - '0';
          } else if (base == 16 && std::isxdigit(static_cast<unsigned char>(d))) {
            digit = std::tolower(static_cast<unsigned char>(d)) - 'a' + 10;
          }
          if (digit < 0 || digit >= base) {
            break;
          }
          value = (value * base + digit) & 0xFFFFFFFFLL;  // the compiler's 32-bit arithmetic
          ++digits;
          ++i;
        }
        if (digits == 0 || (i < line.size() && (std::isalnum(static_cast<unsigned char>(line[i])) ||
                                                line[i] == '_'))) {
          return Fail(where, "malformed number");
        }
        token.kind = TokenKind::Number;
        token.number = value;
      } else if (c == '"') {
        ++i;
        bool closed = false;
        while (i < line.size()) {
          char d = line[i++];
          if (d == '"') {
            if (i < line.size() && line[i] == '"') {  // "" stands for one quote
              token.text += '"';
              ++i;
              continue;
            }
            closed = true;
            break;
          }
          token.text += d;
        }
        if (!closed) {
          return Fail(where, "text without its closing quote");
        }
        token.kind = TokenKind::Text;
      } else if (c == ',' || c == '|' || c == '(' || c == ')' || c == '-' || c == '+') {
        token.kind = TokenKind::Punct;
        token.text = std::string(1, static_cast<char>(c));
        ++i;
      } else {
        return Fail(where, std::string("unexpected character '") + static_cast<char>(c) + "'");
      }
      out->push_back(token);
    }
    return true;
  }

  std::map<std::string, std::vector<Token>> defines_;
  std::vector<Token> tokens_;
  std::string problem_;
};

// Walks a token list: the statements of the script, or the body of a #define being evaluated.
class Parser {
 public:
  Parser(const std::vector<Token>& tokens, ScriptReader* reader, int depth)
      : tokens_(tokens), reader_(reader), depth_(depth) {}

  bool AtEnd() const { return position_ >= tokens_.size(); }
  const Token& Peek() const {
    static const Token end{TokenKind::End, "", 0, "end of script"};
    return AtEnd() ? end : tokens_[position_];
  }
  Token Next() {
    Token token = Peek();
    if (!AtEnd()) {
      ++position_;
    }
    return token;
  }
  bool IsPunct(char c) const { return Peek().kind == TokenKind::Punct && Peek().text[0] == c; }
  bool IsKeyword(const char* keyword) const {
    return Peek().kind == TokenKind::Name && SameName(Peek().text, keyword);
  }
  bool Accept(char c) {
    if (IsPunct(c)) {
      ++position_;
      return true;
    }
    return false;
  }
  bool Expect(char c) {
    if (Accept(c)) {
      return true;
    }
    return Fail(std::string("expected '") + c + "'");
  }
  bool Fail(const std::string& why) { return reader_->Fail(Peek().where, why); }

  // A value as the resource compiler reads it: terms joined by | or +; NOT clears a term's bits
  // from what came before it.
  bool Expression(int64_t initial, int64_t* value) {
    int64_t result = initial;
    char join = '|';
    while (true) {
      bool clear = false;
      if (IsKeyword("NOT")) {
        Next();
        clear = true;
      }
      int64_t term = 0;
      if (!Primary(&term)) {
        return false;
      }
      if (clear) {
        result &= ~term;
      } else if (join == '+') {
        result += term;
      } else {
        result |= term;
      }
      if (Accept('|')) {
        join = '|';
      } else if (Accept('+')) {
        join = '+';
      } else {
        break;
      }
    }
    *value = result & 0xFFFFFFFFLL;
    return true;
  }

  bool Primary(int64_t* value) {
    Token token = Next();
    if (token.kind == TokenKind::Number) {
      *value = token.number;
      return true;
    }
    if (token.kind == TokenKind::Punct && token.text[0] == '-') {
      if (!Primary(value)) {
        return false;
      }
      *value = -*value;
      return true;
    }
    if (token.kind == TokenKind::Punct && token.text[0] == '(') {
      return Expression(0, value) && Expect(')');
    }
    if (token.kind == TokenKind::Name) {
      auto defined = reader_->defines().find(token.text);
      if (defined != reader_->defines().end()) {
        if (depth_ >= kMaxMacroDepth) {
          return reader_->Fail(token.where, "macro " + token.text + " expands without end");
        }
        Parser inner(defined->second, reader_, depth_ + 1);
        if (!inner.Expression(0, value)) {
          return false;
        }
        if (!inner.AtEnd()) {
          return reader_->Fail(token.where, "macro " + token.text + " is not a value");
        }
        return true;
      }
      auto known = SystemNames().find(token.text);
      if (known != SystemNames().end()) {
        *value = known->second;
        return true;
      }
      return reader_->Fail(token.where, "unknown name " + token.text);
    }
    return reader_->Fail(token.where, "expected a value");
  }

  bool Coordinate(int* value, bool last) {
    int64_t v = 0;
    if (!Expression(0, &v)) {
      return false;
    }
    *value = static_cast<int16_t>(static_cast<uint16_t>(v));
    return last || Expect(',');
  }

  // A resource name: a number or a #define'd value gives an id; any other name is a text name.
  bool ResourceName(bool* named, int* id, std::string* name) {
    if (Peek().kind == TokenKind::Name && reader_->defines().count(Peek().text) == 0 &&
        SystemNames().count(Peek().text) == 0) {
      *named = true;
      *name = Next().text;
      for (char& c : *name) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      }
      return true;
    }
    int64_t v = 0;
    if (!Expression(0, &v)) {
      return false;
    }
    *named = false;
    *id = static_cast<uint16_t>(v);
    return true;
  }

  bool Script(std::vector<ResourceDialog>* dialogs) {
    while (!AtEnd()) {
      ResourceDialog dialog;
      if (!ResourceName(&dialog.named, &dialog.id, &dialog.name)) {
        return false;
      }
      if (IsKeyword("DIALOGEX")) {
        return Fail("extended dialog templates (DIALOGEX) are not read by the stand-in");
      }
      if (!IsKeyword("DIALOG")) {
        return Fail("only DIALOG resources are read by the stand-in");
      }
      Next();
      if (!Dialog(&dialog)) {
        return false;
      }
      dialogs->push_back(dialog);
    }
    return true;
  }

  bool Dialog(ResourceDialog* dialog) {
    // A memory option means nothing to a 32-bit module; the compiler skips it.
    if (IsKeyword("DISCARDABLE")) {
      Next();
    }
    if (!Coordinate(&dialog->x, false) || !Coordinate(&dialog->y, false) ||
        !Coordinate(&dialog->width, false) || !Coordinate(&dialog->height, true)) {
      return false;
    }
    bool hasStyle = false;
    bool hasFont = false;
    while (!IsKeyword("BEGIN")) {
      if (AtEnd()) {
        return Fail("dialog without BEGIN");
      }
      int64_t v = 0;
      if (IsKeyword("STYLE")) {
        Next();
        if (!Expression(0, &v)) {
          return false;
        }
        dialog->style = static_cast<DWORD>(v);
        hasStyle = true;
      } else if (IsKeyword("CAPTION")) {
        Next();
        if (Peek().kind != TokenKind::Text) {
          return Fail("CAPTION wants a text");
        }
        dialog->hasCaption = true;
        dialog->caption = Next().text;
      } else if (IsKeyword("FONT")) {
        Next();
        if (!Expression(0, &v) || !Expect(',')) {
          return false;
        }
        if (Peek().kind != TokenKind::Text) {
          return Fail("FONT wants a face name");
        }
        dialog->fontSize = static_cast<int>(v);
        dialog->fontFace = Next().text;
        hasFont = true;
      } else if (IsKeyword("MENU") || IsKeyword("CLASS")) {
        bool menu = IsKeyword("MENU");
        Next();
        if (Peek().kind == TokenKind::End) {
          return Fail("MENU or CLASS without a name");
        }
        Next();
        (menu ? dialog->hasMenu : dialog->hasClass) = true;
      } else {
        return Fail("unexpected " + Peek().text + " before BEGIN");
      }
    }
    Next();
    if (!hasStyle) {
      dialog->style = WS_POPUP | WS_BORDER | WS_SYSMENU;
    }
    if (dialog->hasCaption) {
      dialog->style |= WS_CAPTION;
    }
    if (hasFont) {
      dialog->style |= DS_SETFONT;
    }
    while (!IsKeyword("END")) {
      if (AtEnd()) {
        return Fail("dialog without END");
      }
      if (!IsKeyword("CONTROL")) {
        return Fail("only CONTROL lines are read by the stand-in, not " + Peek().text);
      }
      Next();
      WinapiDialogControl control;
      if (!Control(&control)) {
        return false;
      }
      dialog->controls.push_back(control);
    }
    Next();
    return true;
  }

  bool Control(WinapiDialogControl* control) {
    if (Peek().kind != TokenKind::Text) {
      return Fail("CONTROL wants its text first");
    }
    control->text = Next().text;
    int64_t v = 0;
    if (!Expect(',') || !Expression(0, &v) || !Expect(',')) {
      return false;
    }
    control->id = static_cast<int16_t>(static_cast<uint16_t>(v));
    if (Peek().kind != TokenKind::Text && Peek().kind != TokenKind::Name) {
      return Fail("CONTROL wants a class name");
    }
    control->className = CanonicalClass(Next().text);
    if (!Expect(',') || !Expression(WS_CHILD | WS_VISIBLE, &v) || !Expect(',')) {
      return false;
    }
    control->style = static_cast<DWORD>(v);
    if (!Coordinate(&control->x, false) || !Coordinate(&control->y, false) ||
        !Coordinate(&control->width, false) || !Coordinate(&control->height, true)) {
      return false;
    }
    if (Accept(',')) {
      if (!Expression(0, &v)) {
        return false;
      }
      control->exStyle = static_cast<DWORD>(v);
    }
    return true;
  }

  static std::string CanonicalClass(const std::string& name) {
    // The system classes the module's script uses, spelled as the system spells them.
    static const char* const kClasses[] = {"Button", "Static", "ComboBox"};
    for (const char* known : kClasses) {
      if (SameName(name, known)) {
        return known;
      }
    }
    return name;
  }

 private:
  const std::vector<Token>& tokens_;
  ScriptReader* reader_;
  int depth_;
  size_t position_ = 0;
};

}  // namespace

DWORD FindDialogTemplate(const std::string& script, LPCSTR templateName, ResourceDialog* dialog,
                         std::string* problem) {
  ScriptReader reader;
  std::vector<ResourceDialog> dialogs;
  bool read = reader.Read(script, "resource script", 0);
  if (read) {
    Parser parser(reader.tokens(), &reader, 0);
    read = parser.Script(&dialogs);
  }
  if (!read) {
    *problem = reader.problem();
    return CDERR_LOADRESFAILURE;
  }
  bool byId = IS_INTRESOURCE(templateName);
  int wantedId = byId ? static_cast<int>(reinterpret_cast<ULONG_PTR>(templateName)) : 0;
  std::string wantedName;
  if (!byId && templateName != nullptr) {
    if (templateName[0] == '#') {  // "#1000" names the id 1000
      byId = true;
      wantedId = std::atoi(templateName + 1);
    } else {
      wantedName = templateName;
    }
  }
  for (const ResourceDialog& candidate : dialogs) {
    bool match = byId ? (!candidate.named && candidate.id == wantedId)
                      : (candidate.named && SameName(candidate.name, wantedName.c_str()));
    if (match) {
      *dialog = candidate;
      return 0;
    }
  }
  *problem = "the resource script holds no such dialog";
  return CDERR_FINDRESFAILURE;
}
