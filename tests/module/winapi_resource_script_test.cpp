// The stand-in reads resources/options_dialog.rc into the same dialog template that the Windows
// resource compiler puts into the DLL: the compiled template, taken apart here, and the stand-in's
// child dialog must agree field by field. Skipped where the cross resource compiler is missing.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "support/desktop_fixture.h"

namespace {

const HINSTANCE kModule = reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(0x520000));
constexpr const char* kResourceCompiler = "i686-w64-mingw32-windres";

struct CompiledControl {
  DWORD style = 0, exStyle = 0;
  int x = 0, y = 0, width = 0, height = 0;
  int id = 0;
  std::string className, text;
};

// The menu, class and font fields stay empty or zero when the template has none, and the
// comparison relies on that.
struct CompiledDialog {
  DWORD style = 0, exStyle = 0;
  int x = 0, y = 0, width = 0, height = 0;
  std::string menu, windowClass, caption, fontFace;
  int fontSize = 0;
  std::vector<CompiledControl> controls;
};

// Reads the little-endian fields of a compiled resource file, failing softly at its end.
class Bytes {
 public:
  explicit Bytes(std::string data) : data_(std::move(data)) {}
  bool ok() const { return ok_; }
  size_t at() const { return at_; }
  void Seek(size_t at) { at_ = at; }
  // Rounds up to the next multiple of four, so 5 becomes 8 and 8 stays 8. It counts from the start
  // of the file, which suits template fields as well because resource data itself starts on such a
  // boundary.
  void Align4() { at_ = (at_ + 3) & ~size_t{3}; }
  uint32_t Word() { return Take(2); }
  uint32_t Dword() { return Take(4); }
  // The cast keeps the sign: a stored 0xFFFF reads as -1, which matters for coordinates and for
  // control ids of -1.
  int Short() { return static_cast<int16_t>(Take(2)); }
  // A number (0xFFFF and an ordinal, given as "#n") or a UTF-16 text of ASCII characters.
  std::string NameOrOrdinal() {
    // A lone zero word is neither marker nor text and comes back as an empty string, which is how
    // an absent menu, class or caption looks.
    if (Peek() == 0xFFFF) {
      Take(2);
      return "#" + std::to_string(Take(2));
    }
    std::string text;
    // Testing ok_ ends the loop on a text cut off by the end of the data.
    for (uint32_t c = Take(2); ok_ && c != 0; c = Take(2)) {
      text += static_cast<char>(c);
    }
    return text;
  }

 private:
  uint32_t Peek() {
    size_t saved = at_;
    uint32_t value = Take(2);
    at_ = saved;
    return value;
  }
  uint32_t Take(int size) {
    // A read that does not fit consumes nothing and yields 0. The flag is never set back, not even
    // by Seek, so a caller can read a run of fields and check ok() once afterwards.
    if (at_ + static_cast<size_t>(size) > data_.size()) {
      ok_ = false;
      return 0;
    }
    uint32_t value = 0;
    // Starts at the highest byte, so the bytes 34 12 give 0x1234.
    for (int i = size - 1; i >= 0; --i) {
      value = (value << 8) | static_cast<uint8_t>(data_[at_ + static_cast<size_t>(i)]);
    }
    at_ += static_cast<size_t>(size);
    return value;
  }
  std::string data_;
  size_t at_ = 0;
  bool ok_ = true;
};

// Brings the spellings of a predefined class to one form: "#128" and "BUTTON" both become
// "Button", and "#133" becomes "ComboBox". Other names pass through unchanged.
std::string ClassName(const std::string& compiled) {
  // The order is fixed, since the index added to 0x80 is the class ordinal.
  static const char* const kOrdinals[] = {"Button", "Edit", "Static", "ListBox", "ScrollBar",
                                          "ComboBox"};
  for (int i = 0; i < 6; ++i) {
    std::string upper = kOrdinals[i];
    for (char& c : upper) {
      c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    if (compiled == "#" + std::to_string(0x80 + i) || compiled == upper) {
      return kOrdinals[i];
    }
  }
  return compiled;
}

// Finds dialog `id` in a compiled .res file and takes its classic template apart.
bool ReadCompiledDialog(const std::string& res, int id, CompiledDialog* dialog) {
  Bytes bytes(res);
  while (bytes.ok()) {
    size_t start = bytes.at();
    uint32_t dataSize = bytes.Dword();
    uint32_t headerSize = bytes.Dword();
    std::string type = bytes.NameOrOrdinal();
    std::string name = bytes.NameOrOrdinal();
    if (!bytes.ok()) {
      return false;
    }
    // The header size counts from the entry's first byte, so this also steps over the header
    // fields not read here.
    size_t data = start + headerSize;
    // Type 5 is RT_DIALOG.
    if (type == "#5" && name == "#" + std::to_string(id)) {
      bytes.Seek(data);
      dialog->style = bytes.Dword();
      dialog->exStyle = bytes.Dword();
      uint32_t count = bytes.Word();
      dialog->x = bytes.Short();
      dialog->y = bytes.Short();
      dialog->width = bytes.Short();
      dialog->height = bytes.Short();
      dialog->menu = bytes.NameOrOrdinal();
      dialog->windowClass = bytes.NameOrOrdinal();
      dialog->caption = bytes.NameOrOrdinal();
      // The template holds a font size and face only with this style bit; reading them without it
      // would swallow the start of the first control.
      if ((dialog->style & DS_SETFONT) != 0) {
        dialog->fontSize = static_cast<int>(bytes.Word());
        dialog->fontFace = bytes.NameOrOrdinal();
      }
      // The count comes from the file, so the loop also stops at the first failed read.
      for (uint32_t i = 0; i < count && bytes.ok(); ++i) {
        // Each control starts on a four-byte boundary, while the texts before it can end between
        // two.
        bytes.Align4();
        CompiledControl control;
        control.style = bytes.Dword();
        control.exStyle = bytes.Dword();
        control.x = bytes.Short();
        control.y = bytes.Short();
        control.width = bytes.Short();
        control.height = bytes.Short();
        control.id = bytes.Short();
        control.className = ClassName(bytes.NameOrOrdinal());
        control.text = bytes.NameOrOrdinal();
        uint32_t extra = bytes.Word();
        // Steps over the control's creation data so that the next pass starts at the next control.
        bytes.Seek(bytes.at() + extra);
        dialog->controls.push_back(control);
      }
      return bytes.ok();
    }
    // The data size leaves out the padding, hence the alignment that follows before the next
    // header.
    bytes.Seek(data + dataSize);
    bytes.Align4();
  }
  return false;
}

using ResourceScriptTest = DesktopTest;

// The stand-in's dialog from template 1000 of `script`, opened and cancelled.
const WinapiOpenFileRecord& ShowTemplate1000(const std::string& script) {
  WinapiAttachModule(kModule, script.c_str());
  char file[260] = "";
  OPENFILENAMEA record{};
  record.lStructSize = OPENFILENAME_SIZE_VERSION_400A;
  record.hInstance = kModule;
  record.lpstrFile = file;
  record.nMaxFile = sizeof file;
  record.Flags = OFN_EXPLORER | OFN_ENABLEHOOK | OFN_ENABLETEMPLATE;
  record.lpfnHook = [](HWND, UINT, WPARAM, LPARAM) -> UINT_PTR { return 0; };
  record.lpTemplateName = MAKEINTRESOURCEA(1000);
  // Arranged beforehand, because the open call returns only once the dialog has ended.
  WinapiUserCancel();
  // The result is ignored, as a cancelled dialog reports FALSE anyway; callers check dialogCreated
  // instead.
  GetOpenFileNameA(&record);
  return WinapiLastOpenFile();
}

TEST_F(ResourceScriptTest, StandInReadsTheTemplateTheWindowsBuildCompiles) {
  if (std::system((std::string("command -v ") + kResourceCompiler + " >/dev/null 2>&1").c_str()) !=
      0) {
    GTEST_SKIP() << kResourceCompiler << " is not installed";
  }
  const std::string root = RepositoryRoot();
  // A writable array, because mkstemp replaces the six X characters in place.
  char output[] = "/tmp/lm_options_dialog_XXXXXX";
  int fd = mkstemp(output);
  ASSERT_GE(fd, 0);
  // Only the name is needed from here on, since the compiler opens the file itself.
  close(fd);
  // The output format is named outright because the temporary name has no .res ending to tell it.
  std::string command = std::string(kResourceCompiler) + " -I" + root + " -O res -o " + output +
                        " " + root + "/resources/options_dialog.rc";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  std::string res = ReadTextFile(output);
  std::remove(output);
  CompiledDialog compiled;
  ASSERT_TRUE(ReadCompiledDialog(res, 1000, &compiled)) << "no dialog 1000 in the compiled file";

  const WinapiOpenFileRecord& shown = ShowTemplate1000(OptionsDialogScript());
  ASSERT_TRUE(shown.dialogCreated) << shown.failure;

  EXPECT_EQ(shown.dialogStyle, compiled.style);
  EXPECT_EQ(shown.dialogExStyle, compiled.exStyle);
  EXPECT_EQ(shown.dialogX, compiled.x);
  EXPECT_EQ(shown.dialogY, compiled.y);
  EXPECT_EQ(shown.dialogWidth, compiled.width);
  EXPECT_EQ(shown.dialogHeight, compiled.height);
  EXPECT_EQ(shown.hasMenu, !compiled.menu.empty());
  EXPECT_EQ(shown.hasClass, !compiled.windowClass.empty());
  EXPECT_EQ(shown.caption, compiled.caption);
  EXPECT_EQ(shown.fontSize, compiled.fontSize);
  EXPECT_EQ(shown.fontFace, compiled.fontFace);
  // Stops the test on a mismatch, as the loop indexes both lists with one counter.
  ASSERT_EQ(shown.controls.size(), compiled.controls.size());
  for (size_t i = 0; i < compiled.controls.size(); ++i) {
    SCOPED_TRACE("control " + std::to_string(i + 1));
    const WinapiDialogControl& got = shown.controls[i];
    const CompiledControl& want = compiled.controls[i];
    EXPECT_EQ(got.id, want.id);
    EXPECT_EQ(got.className, want.className);
    EXPECT_EQ(got.text, want.text);
    EXPECT_EQ(got.x, want.x);
    EXPECT_EQ(got.y, want.y);
    EXPECT_EQ(got.width, want.width);
    EXPECT_EQ(got.height, want.height);
    EXPECT_EQ(got.style, want.style);
    EXPECT_EQ(got.exStyle, want.exStyle);
  }
}

// A further option row is one more CONTROL line in the template, in the words the others use.
TEST_F(ResourceScriptTest, AnAddedCheckBoxIsReadLikeTheOthers) {
  std::string script = OptionsDialogScript();
  // Finds the last END at the start of a line, the one closing the script's final block. The new
  // text goes in before that line break and brings its own.
  const size_t end = script.rfind("\nEND");
  ASSERT_NE(end, std::string::npos);
  script.insert(end, "\n  CONTROL \"Another option\", 1011, \"Button\",\n"
                     "          WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 62, 236, 155, 9");
  const WinapiOpenFileRecord& shown = ShowTemplate1000(script);
  ASSERT_TRUE(shown.dialogCreated) << shown.failure;
  // Nine controls from the script plus the inserted one.
  ASSERT_EQ(shown.controls.size(), 10u);
  // Controls keep the order of the script, so the inserted one is last.
  const WinapiDialogControl& added = shown.controls.back();
  EXPECT_EQ(added.id, 1011);
  EXPECT_EQ(added.className, "Button");
  EXPECT_EQ(added.text, "Another option");
  EXPECT_EQ(added.style, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX);
  // The second of the four numbers after the style; they stand for x, y, width and height.
  EXPECT_EQ(added.y, 236);
}

}  // namespace
