// The open-file dialog of the Windows stand-in, driven by a hook of the test's own: the checks on
// the caller's record, the reading of the resource script, the messages the hook receives, the
// controls behind SendDlgItemMessageA, and the simulated user's script.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "support/desktop_fixture.h"

namespace {

const HINSTANCE kModule = reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(0x510000));

// Template 200 gathers the cases that ReadsTheTemplateAsTheResourceCompilerDoes checks: class
// names in other spellings, a statement over two lines, a negative coordinate and an id of -1.
// Template 201 has a font and no controls. The ids are defined in the script itself, so the tests
// use the plain numbers.
const char kScript[] = R"rc(
#include <windows.h>
#define IDD_TEST 200
#define IDC_LIST 300
#define IDC_CHECK 301
// A comment line; another follows a statement below.
IDD_TEST DIALOG 0, 0, 100, 50
STYLE WS_CHILD | DS_CONTROL | DS_3DLOOK  // no FONT, so no DS_SETFONT
BEGIN
  CONTROL "", IDC_LIST, "combobox", CBS_DROPDOWNLIST | WS_TABSTOP, 1, 2, 30, 40
  CONTROL "Say hi", IDC_CHECK, "BUTTON",
          BS_AUTOCHECKBOX, -5, 6, 7, 8
  CONTROL "", -1, "Static", SS_RIGHT, 0, 0, 1, 1
  CONTROL "", 302, "ComboBox", CBS_DROPDOWNLIST | CBS_SORT, 0, 0, 1, 1
END
201 DIALOG 0, 0, 10, 10
STYLE WS_CHILD | DS_CONTROL
FONT 8, "Face"
BEGIN
END
)rc";

// The dialog takes a plain function pointer, which cannot carry a lambda's captures, so the test's
// lambda is kept here. It often refers to locals of one test and must not be called after they are
// gone; SetUp and TearDown clear it for that reason.
std::function<UINT_PTR(HWND, UINT, WPARAM, LPARAM)> hookBody;

// Calling an empty std::function would throw, so without a body the hook answers 0, which leaves
// the message to the dialog.
UINT_PTR CALLBACK TestHook(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return hookBody ? hookBody(window, message, wParam, lParam) : 0;
}

class OpenFileDialogTest : public DesktopTest {
 protected:
  // The module has to be attached before a dialog is opened, since the template is looked up
  // through hInstance.
  void SetUp() override {
    DesktopTest::SetUp();
    hookBody = nullptr;
    WinapiAttachModule(kModule, kScript);
    // The buffer is input as well as output: text in it would count as the name first proposed.
    std::memset(file_, 0, sizeof file_);
    record_ = OPENFILENAMEA{};
    record_.lStructSize = OPENFILENAME_SIZE_VERSION_400A;
    record_.hInstance = kModule;
    record_.lpstrFile = file_;
    record_.nMaxFile = sizeof file_;
    record_.Flags = OFN_EXPLORER | OFN_ENABLEHOOK | OFN_ENABLETEMPLATE | OFN_PATHMUSTEXIST;
    record_.lpfnHook = TestHook;
    record_.lpTemplateName = MAKEINTRESOURCEA(200);
  }
  void TearDown() override {
    hookBody = nullptr;
    DesktopTest::TearDown();
  }

  // Paths are built under a real folder because the dialog checks that the folder exists.
  static std::string InFixtures(const std::string& name) {
    return std::string(LM_FIXTURES) + "/" + name;
  }

  char file_[1024];
  OPENFILENAMEA record_;
};

TEST_F(OpenFileDialogTest, RecordSizeIsTheOldRecordsOnEveryPlatform) {
  // Up to and including lpTemplateName: 76 bytes on 32-bit Windows, 136 on 64-bit.
  EXPECT_EQ(OPENFILENAME_SIZE_VERSION_400A, sizeof(void*) == 4 ? 76u : 136u);
  // pvReserved is the first field after lpTemplateName, so its offset is the size of the shorter
  // record.
  EXPECT_EQ(OPENFILENAME_SIZE_VERSION_400A, offsetof(OPENFILENAMEA, pvReserved));
}

TEST_F(OpenFileDialogTest, ReadsTheTemplateAsTheResourceCompilerDoes) {
  // A queued cancel lets the dialog be built and closed at once; the record of it can still be
  // read afterwards.
  WinapiUserCancel();
  EXPECT_EQ(GetOpenFileNameA(&record_), FALSE);
  const WinapiOpenFileRecord& last = WinapiLastOpenFile();
  ASSERT_TRUE(last.dialogCreated) << last.failure;
  EXPECT_EQ(last.dialogStyle, WS_CHILD | DS_CONTROL | DS_3DLOOK);
  EXPECT_EQ(last.dialogWidth, 100);
  EXPECT_EQ(last.dialogHeight, 50);
  EXPECT_EQ(last.fontFace, "");
  ASSERT_EQ(last.controls.size(), 4u);
  EXPECT_EQ(last.controls[0].id, 300);
  EXPECT_EQ(last.controls[0].className, "ComboBox");  // spelled as the system spells it
  // The script names neither WS_CHILD nor WS_VISIBLE; the resource compiler adds both to a CONTROL
  // statement.
  EXPECT_EQ(last.controls[0].style, WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | WS_TABSTOP);
  EXPECT_EQ(last.controls[0].y, 2);
  EXPECT_EQ(last.controls[0].height, 40);
  // A statement over two lines, a negative coordinate.
  EXPECT_EQ(last.controls[1].id, 301);
  EXPECT_EQ(last.controls[1].className, "Button");
  EXPECT_EQ(last.controls[1].text, "Say hi");
  EXPECT_EQ(last.controls[1].style, WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX);
  EXPECT_EQ(last.controls[1].x, -5);
  EXPECT_EQ(last.controls[1].height, 8);
  EXPECT_EQ(last.controls[2].id, -1);
  EXPECT_EQ(last.controls[2].style, WS_CHILD | WS_VISIBLE | SS_RIGHT);
}

// Templates are found by id, as the module names its own; a text name finds none.
TEST_F(OpenFileDialogTest, FindsTemplatesById) {
  static const struct {
    LPCSTR name;
    bool found;
    size_t controls;
    DWORD style;
  } kCases[] = {
      {MAKEINTRESOURCEA(200), true, 4, WS_CHILD | DS_CONTROL | DS_3DLOOK},
      {MAKEINTRESOURCEA(201), true, 0, WS_CHILD | DS_CONTROL | DS_SETFONT},  // FONT sets it
      {MAKEINTRESOURCEA(202), false, 0, 0},
      {"#200", false, 0, 0},
      {"IDD_TEST", false, 0, 0},
  };
  for (const auto& c : kCases) {
    // An id is a small number stored in the pointer, so it must not be read as text; the test for
    // it has to come first.
    SCOPED_TRACE(IS_INTRESOURCE(c.name) ? std::to_string(reinterpret_cast<uintptr_t>(c.name))
                                        : std::string(c.name));
    WinapiReset();
    // Attached anew in each round, after the reset and before the lookup.
    WinapiAttachModule(kModule, kScript);
    record_.lpTemplateName = c.name;
    WinapiUserCancel();
    GetOpenFileNameA(&record_);
    const WinapiOpenFileRecord& last = WinapiLastOpenFile();
    EXPECT_EQ(last.dialogCreated, c.found) << last.failure;
    // A cancelled dialog also returns FALSE, but with error 0, so the error code is what tells a
    // found template from a missing one.
    EXPECT_EQ(CommDlgExtendedError(), c.found ? 0u : CDERR_FINDRESFAILURE);
    EXPECT_EQ(last.controls.size(), c.controls);
    EXPECT_EQ(last.dialogStyle, c.style);
  }
  // The last case found no template, so no control is left to be found, not even one from an
  // earlier round.
  EXPECT_EQ(WinapiFindDialogControl(300), nullptr);
}

// The system's reading of a template the stand-in cannot build still shows in the record.
TEST_F(OpenFileDialogTest, ATemplateThatIsNoChildIsRecordedAndRefused) {
  // The first style has neither WS_CHILD nor DS_CONTROL, the second lacks DS_CONTROL; the
  // templates that load in these tests have both.
  static const struct {
    const char* script;
    DWORD style;
  } kCases[] = {
      {"1 DIALOG 0, 0, 1, 1\nSTYLE DS_3DLOOK\nBEGIN\nEND\n", DS_3DLOOK},
      {"1 DIALOG 0, 0, 1, 1\nSTYLE WS_CHILD\nFONT 8, \"f\"\nBEGIN\nEND\n", WS_CHILD | DS_SETFONT},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.script);
    WinapiAttachModule(kModule, c.script);
    record_.lpTemplateName = MAKEINTRESOURCEA(1);
    EXPECT_EQ(GetOpenFileNameA(&record_), FALSE);
    EXPECT_EQ(CommDlgExtendedError(), CDERR_DIALOGFAILURE);  // not a child template
    EXPECT_FALSE(WinapiLastOpenFile().dialogCreated);
    // The style is recorded before the refusal, including the DS_SETFONT that the FONT line adds
    // in the second case.
    EXPECT_EQ(WinapiLastOpenFile().dialogStyle, c.style);
  }
}

// What lies outside the part of the resource language the module's script is written in is
// refused with its line, never read with a meaning of the stand-in's own.
TEST_F(OpenFileDialogTest, UnreadableScriptsFailToLoadTheResource) {
  const std::string head = "1 DIALOG 0, 0, 1, 1\nSTYLE WS_CHILD\n";
  static const struct {
    std::string script;
    // Searched for inside the message, so it may be a part of it; a line number is checked only
    // where the text includes one.
    const char* reason;
  } kCases[] = {
      {head + "BEGIN\n", "end of script: expected END"},
      {"1 DIALOG 0, 0, 1, 1\nSTYLE WS_CHILD | WS_NOSUCH\nBEGIN\nEND\n",
       "resource script:2: unknown name WS_NOSUCH"},
      {"1 DIALOGEX 0, 0, 1, 1\nBEGIN\nEND\n", "expected DIALOG, not DIALOGEX"},
      {"1 DIALOG 0, 0, 1, 1\nBEGIN\nEND\n", "expected STYLE, not BEGIN"},
      {head + "CAPTION \"c\"\nBEGIN\nEND\n", "expected BEGIN, not CAPTION"},
      {head + "BEGIN\nLTEXT \"a\", 2, 0, 0, 1, 1\nEND\n", "expected END, not LTEXT"},
      {head + "BEGIN\nCONTROL \"\", 2, \"Edit\", 0, 0, 0, 1, 1\nEND\n", "class \"Edit\""},
      {head + "BEGIN\nCONTROL \"\", 2, \"Button\", NOT WS_VISIBLE, 0, 0, 1, 1\nEND\n",
       "unknown name NOT"},
      {head + "BEGIN\nCONTROL \"a, 2\nEND\n", "resource script:4: text without its closing quote"},
      {"1 DIALOG 0, 0, 1, 1\nSTYLE 0x40000000\nBEGIN\nEND\n", "malformed number"},
      {"1 DIALOG 0, 0, 1, 70000\n", "number out of range"},
      {"/* a comment */\n", "unexpected character '/'"},
      {"#include \"resources/no_such.h\"\n", "cannot open include file"},
      {"#include <commctrl.h>\n", "only <windows.h>"},
      {"#define ID(x) x\n", "resource script:1: unexpected character '('"},
      {"#define A B\n", "#define is read only as a name and a number"},
      {"#ifdef X\n#endif\n", "resource script:1: #ifdef is not read"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.script);
    WinapiReset();
    WinapiAttachModule(kModule, c.script.c_str());
    int hookCalls = 0;
    // The comma expression counts the call and answers 0.
    hookBody = [&](HWND, UINT, WPARAM, LPARAM) -> UINT_PTR { return ++hookCalls, 0; };
    record_.lpTemplateName = MAKEINTRESOURCEA(1);
    EXPECT_EQ(GetOpenFileNameA(&record_), FALSE);
    // A script that cannot be read is a load failure even when it holds no template, as with the
    // lone comment. A readable script without the wanted id is a find failure instead.
    EXPECT_EQ(CommDlgExtendedError(), CDERR_LOADRESFAILURE);
    EXPECT_NE(WinapiLastOpenFile().failure.find(c.reason), std::string::npos)
        << WinapiLastOpenFile().failure;
    EXPECT_EQ(hookCalls, 0);
    // The lambda refers to hookCalls, which ends with this round of the loop.
    hookBody = nullptr;
  }
}

TEST_F(OpenFileDialogTest, ChecksTheRecordBeforeShowingAnything) {
  static const struct {
    const char* what;
    // Each case spoils a single field of a record that is otherwise good, so the error can come
    // from that field alone.
    std::function<void(OPENFILENAMEA&)> spoil;
    DWORD error;
  } kCases[] = {
      {"size 0", [](OPENFILENAMEA& r) { r.lStructSize = 0; }, CDERR_STRUCTSIZE},
      {"size 77", [](OPENFILENAMEA& r) { r.lStructSize = OPENFILENAME_SIZE_VERSION_400A + 1; },
       CDERR_STRUCTSIZE},
      {"no OFN_EXPLORER", [](OPENFILENAMEA& r) { r.Flags &= ~OFN_EXPLORER; }, CDERR_DIALOGFAILURE},
      {"no OFN_ENABLEHOOK", [](OPENFILENAMEA& r) { r.Flags &= ~OFN_ENABLEHOOK; },
       CDERR_DIALOGFAILURE},
      {"no OFN_ENABLETEMPLATE", [](OPENFILENAMEA& r) { r.Flags &= ~OFN_ENABLETEMPLATE; },
       CDERR_DIALOGFAILURE},
      {"no hook", [](OPENFILENAMEA& r) { r.lpfnHook = nullptr; }, CDERR_NOHOOK},
      {"no template", [](OPENFILENAMEA& r) { r.lpTemplateName = nullptr; }, CDERR_NOTEMPLATE},
      {"no instance", [](OPENFILENAMEA& r) { r.hInstance = nullptr; }, CDERR_NOHINSTANCE},
      {"unattached instance",
       [](OPENFILENAMEA& r) { r.hInstance = reinterpret_cast<HINSTANCE>(uintptr_t{0x999000}); },
       CDERR_FINDRESFAILURE},
      {"unknown template", [](OPENFILENAMEA& r) { r.lpTemplateName = MAKEINTRESOURCEA(202); },
       CDERR_FINDRESFAILURE},
      {"no file buffer", [](OPENFILENAMEA& r) { r.lpstrFile = nullptr; }, CDERR_INITIALIZATION},
      {"empty file buffer", [](OPENFILENAMEA& r) { r.nMaxFile = 0; }, CDERR_INITIALIZATION},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    WinapiReset();
    WinapiAttachModule(kModule, kScript);
    int hookCalls = 0;
    hookBody = [&](HWND, UINT, WPARAM, LPARAM) -> UINT_PTR { return ++hookCalls, 0; };
    // The copy keeps record_ intact for the next case, but its lpstrFile still points at file_
    // unless the case changes it.
    OPENFILENAMEA record = record_;
    c.spoil(record);
    // With a good path waiting, a record wrongly let through would return TRUE and fill file_, and
    // the checks below would notice.
    WinapiUserChoosePath(InFixtures("a.html"));
    EXPECT_EQ(GetOpenFileNameA(&record), FALSE);
    EXPECT_EQ(CommDlgExtendedError(), c.error);
    EXPECT_EQ(hookCalls, 0);
    EXPECT_EQ(file_[0], '\0');
  }
  // The full record's size is as good as the old one's.
  hookBody = nullptr;
  WinapiReset();
  WinapiAttachModule(kModule, kScript);
  // Shows that two sizes are accepted, while the case of one byte over the old size is refused.
  record_.lStructSize = sizeof(OPENFILENAMEA);
  WinapiUserChoosePath(InFixtures("a.html"));
  EXPECT_EQ(GetOpenFileNameA(&record_), TRUE) << WinapiLastOpenFile().failure;
}

TEST_F(OpenFileDialogTest, HookSeesTheSystemsMessagesAndTheChosenFile) {
  const std::string chosen = InFixtures("page.htm");
  std::vector<std::string> seen;
  hookBody = [&](HWND window, UINT message, WPARAM, LPARAM lParam) -> UINT_PTR {
    // The hook gets the window made from the template. The dialog around it is another window, the
    // one that notifications name as their sender.
    EXPECT_EQ(window, WinapiDialogWindow());
    EXPECT_TRUE(WinapiDialogIsUp());
    if (message == WM_INITDIALOG) {
      // The caller's own record is passed, not a copy, so a hook can reach its fields from here.
      EXPECT_EQ(lParam, reinterpret_cast<LPARAM>(&record_));
      seen.push_back("init");
    } else if (message == WM_NOTIFY) {
      const OFNOTIFYA* notify = reinterpret_cast<const OFNOTIFYA*>(lParam);
      EXPECT_EQ(notify->hdr.hwndFrom, WinapiOpenFileWindow());
      EXPECT_EQ(notify->lpOFN, &record_);
      if (notify->hdr.code == CDN_INITDONE) {
        seen.push_back("initdone");
      } else if (notify->hdr.code == CDN_FILEOK) {
        // The path can be read from the notification before the call returns and the caller looks
        // at its buffer.
        EXPECT_EQ(std::string(notify->pszFile), chosen);
        seen.push_back("fileok");
      }
    } else if (message == WM_DESTROY) {
      seen.push_back("destroy");
    }
    return 0;
  };
  WinapiUserChoosePath(chosen);
  ASSERT_EQ(GetOpenFileNameA(&record_), TRUE) << WinapiLastOpenFile().failure;
  // The file notification comes after the dialog is ready and before it is destroyed, so a hook
  // can still read its controls when the file is accepted.
  EXPECT_EQ(seen, (std::vector<std::string>{"init", "initdone", "fileok", "destroy"}));
  EXPECT_EQ(std::string(file_), chosen);
  // Both offsets count from the start of the path: for "/f/page.htm" the name begins at 3 and the
  // extension, without its dot, at 8.
  EXPECT_EQ(record_.nFileOffset, chosen.size() - std::strlen("page.htm"));
  EXPECT_EQ(record_.nFileExtension, chosen.size() - std::strlen("htm"));
  EXPECT_EQ(CommDlgExtendedError(), 0u);
  EXPECT_FALSE(WinapiDialogIsUp());
  // Once the dialog is gone its controls answer nothing.
  EXPECT_EQ(SendDlgItemMessageA(WinapiDialogWindow(), 300, CB_GETCOUNT, 0, 0), 0);
  // The one problem is the message sent just above, after the dialog had closed.
  EXPECT_EQ(WinapiLastOpenFile().problems.size(), 1u);
}

TEST_F(OpenFileDialogTest, ControlsAnswerTheirMessages) {
  hookBody = [&](HWND window, UINT message, WPARAM, LPARAM) -> UINT_PTR {
    // Runs the steps on one message only; on each further message the strings would be added again
    // and the indexes would be off.
    if (message != WM_INITDIALOG) {
      return 0;
    }
    auto text = [](const char* s) { return reinterpret_cast<LPARAM>(s); };
    EXPECT_EQ(SendDlgItemMessageA(window, 300, CB_ADDSTRING, 0, text("one")), 0);
    EXPECT_EQ(SendDlgItemMessageA(window, 300, CB_ADDSTRING, 0, text("two")), 1);
    EXPECT_EQ(SendDlgItemMessageA(window, 300, CB_GETCOUNT, 0, 0), 2);
    // Adding strings selects nothing, so the list starts without a selection.
    EXPECT_EQ(SendDlgItemMessageA(window, 300, CB_GETCURSEL, 0, 0), CB_ERR);
    EXPECT_EQ(SendDlgItemMessageA(window, 300, CB_SETCURSEL, 1, 0), 1);
    EXPECT_EQ(SendDlgItemMessageA(window, 300, CB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(SendDlgItemMessageA(window, 300, CB_SETCURSEL, 2, 0), CB_ERR);  // out of range
    EXPECT_EQ(SendDlgItemMessageA(window, 300, CB_GETCURSEL, 0, 0), CB_ERR);  // and cleared
    // The sorted list answers with the place where the string ends up: "b" goes to 0, then "a"
    // goes before it and also gets 0.
    EXPECT_EQ(SendDlgItemMessageA(window, 302, CB_ADDSTRING, 0, text("b")), 0);
    EXPECT_EQ(SendDlgItemMessageA(window, 302, CB_ADDSTRING, 0, text("a")), 0);  // sorted list
    EXPECT_EQ(SendDlgItemMessageA(window, 301, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_EQ(SendDlgItemMessageA(window, 301, BM_SETCHECK, BST_CHECKED, 0), 0);
    EXPECT_EQ(SendDlgItemMessageA(window, 301, BM_GETCHECK, 0, 0), BST_CHECKED);
    // Stray traffic answers 0 and is noted: a missing control, a message of the wrong class,
    // and a window that is not the dialog.
    EXPECT_EQ(SendDlgItemMessageA(window, 1007, CB_GETCURSEL, 0, 0), 0);
    EXPECT_EQ(SendDlgItemMessageA(window, 301, CB_GETCURSEL, 0, 0), 0);
    EXPECT_EQ(SendDlgItemMessageA(WinapiOpenFileWindow(), 300, CB_GETCOUNT, 0, 0), 0);
    return 0;
  };
  WinapiUserCancel();
  GetOpenFileNameA(&record_);
  // The controls of the closed dialog can still be inspected this way, although messages to them
  // are no longer answered.
  EXPECT_EQ(WinapiFindDialogControl(300)->items, (std::vector<std::string>{"one", "two"}));
  EXPECT_EQ(WinapiFindDialogControl(302)->items, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(WinapiFindDialogControl(301)->check, BST_CHECKED);
  // One for each of the three stray messages; the out-of-range selection is an ordinary answer and
  // not a problem.
  EXPECT_EQ(WinapiLastOpenFile().problems.size(), 3u);
}

// Like the system, a path that does not fit leaves its needed size in the buffer's first bytes.
TEST_F(OpenFileDialogTest, PathLongerThanTheBufferFails) {
  const std::string folder = std::string(LM_FIXTURES) + "/";
  // Room for the folder with its slash, seven letters and the closing NUL.
  std::vector<char> buffer(folder.size() + 8);
  record_.lpstrFile = buffer.data();
  record_.nMaxFile = static_cast<DWORD>(buffer.size());
  for (size_t extra : {size_t{0}, size_t{1}, size_t{100}}) {
    SCOPED_TRACE(extra);
    // Clears what the previous round left, so that neither an old path nor an old size is taken
    // for this round's answer.
    std::fill(buffer.begin(), buffer.end(), '\0');
    std::string chosen = folder + std::string(7 + extra, 'n');  // 7 letters and the NUL fit
    WinapiUserChoosePath(chosen);
    BOOL answer = GetOpenFileNameA(&record_);
    if (extra == 0) {
      EXPECT_EQ(answer, TRUE);
      EXPECT_EQ(std::string(buffer.data()), chosen);
    } else {
      EXPECT_EQ(answer, FALSE);
      EXPECT_EQ(CommDlgExtendedError(), FNERR_BUFFERTOOSMALL);
      WORD need = 0;
      // Copied out because a char buffer need not be aligned for a WORD.
      std::memcpy(&need, buffer.data(), sizeof need);
      // The size includes the NUL. With one extra letter the path has folder.size() + 8 characters
      // and needs folder.size() + 9 bytes, one more than the buffer has.
      EXPECT_EQ(need, chosen.size() + 1);
    }
  }
}

TEST_F(OpenFileDialogTest, TheSimulatedUsersScript) {
  const std::string good = InFixtures("page.html");
  // Refused by the dialog: a missing folder; then invalid actions are noted and skipped.
  WinapiUserChoosePath(InFixtures("no-such-folder/page.html"));
  // No hook body fills the list in this test, so item 5 does not exist.
  WinapiUserSelectComboItem(300, 5);
  // Control 300 is a combo box and has no check mark to set.
  WinapiUserSetCheck(300, BST_CHECKED);
  WinapiUserChoosePath(good);
  WinapiUserCancel();  // left for the next dialog
  ASSERT_EQ(GetOpenFileNameA(&record_), TRUE) << WinapiLastOpenFile().failure;
  EXPECT_EQ(std::string(file_), good);
  EXPECT_EQ(WinapiLastOpenFile().rejectedPaths,
            (std::vector<std::string>{InFixtures("no-such-folder/page.html")}));
  // The system's dialog warns over itself, as the documentation of OFN_PATHMUSTEXIST says.
  ASSERT_EQ(WinapiMessageBoxes().size(), 1u);
  EXPECT_EQ(WinapiMessageBoxes()[0].owner, WinapiOpenFileWindow());
  EXPECT_EQ(WinapiMessageBoxes()[0].text, "Path does not exist");
  EXPECT_EQ(WinapiMessageBoxes()[0].style, static_cast<UINT>(MB_OK | MB_ICONWARNING));
  // The two invalid actions; the refused path is kept apart in rejectedPaths.
  EXPECT_EQ(WinapiLastOpenFile().problems.size(), 2u);
  // The good path ended the first dialog, so the cancel is still waiting and closes the second one
  // below.
  EXPECT_EQ(WinapiQueuedUserActions(), 1u);
  EXPECT_EQ(GetOpenFileNameA(&record_), FALSE);
  EXPECT_EQ(CommDlgExtendedError(), 0u);

  // With OFN_FILEMUSTEXIST a missing file is refused too; a dialog that runs out of actions is
  // cancelled.
  record_.Flags |= OFN_FILEMUSTEXIST;
  WinapiUserChoosePath(InFixtures("no-such-page.html"));
  EXPECT_EQ(GetOpenFileNameA(&record_), FALSE);
  EXPECT_EQ(CommDlgExtendedError(), 0u);
  // The list belongs to the latest dialog, so the folder refused in the first one is not in it.
  EXPECT_EQ(WinapiLastOpenFile().rejectedPaths.size(), 1u);

  // A scripted failure.
  WinapiUserFailDialog(CDERR_MEMLOCKFAILURE);
  EXPECT_EQ(GetOpenFileNameA(&record_), FALSE);
  EXPECT_EQ(CommDlgExtendedError(), CDERR_MEMLOCKFAILURE);
  // One accepted, one cancelled, one out of actions and one scripted to fail; each counts as a
  // call whatever it returned.
  EXPECT_EQ(WinapiOpenFileCalls(), 4u);
}

TEST_F(OpenFileDialogTest, UserCanBeScriptedWhileTheDialogIsUp) {
  hookBody = [&](HWND window, UINT message, WPARAM, LPARAM) -> UINT_PTR {
    if (message == WM_INITDIALOG) {
      SendDlgItemMessageA(window, 300, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("only"));
      // Queued while the dialog is being set up, and carried out later, when the string added
      // above is there to be selected.
      WinapiUserSelectComboItem(300, 0);
    }
    return 0;
  };
  // Called after the hook has handled WM_INITDIALOG, which is why the list already has its one
  // item. The path queued here is what closes the dialog with a file.
  WinapiOnDialogShown([&] {
    // A failed ASSERT leaves only this lambda; the test itself goes on.
    ASSERT_TRUE(WinapiDialogIsUp());
    ASSERT_NE(WinapiFindDialogControl(300), nullptr);
    EXPECT_EQ(WinapiFindDialogControl(300)->items.size(), 1u);
    WinapiUserChoosePath(InFixtures("page.html"));
  });
  EXPECT_EQ(GetOpenFileNameA(&record_), TRUE) << WinapiLastOpenFile().failure;
  EXPECT_EQ(WinapiFindDialogControl(300)->selection, 0);
}

TEST_F(OpenFileDialogTest, HookCanKeepTheDialogOpenAndNoSecondDialogOpens) {
  int fileOks = 0;
  // Starts as TRUE, so the check below also fails if the hook never tried to open the second
  // dialog.
  BOOL nested = TRUE;
  hookBody = [&](HWND, UINT message, WPARAM, LPARAM lParam) -> UINT_PTR {
    if (message == WM_INITDIALOG) {
      // A copy, so that the inner call cannot change the record the outer dialog is using.
      OPENFILENAMEA inner = record_;
      nested = GetOpenFileNameA(&inner);
    }
    // The message is checked first because lParam points at a notification only for WM_NOTIFY; for
    // WM_INITDIALOG it is the record.
    if (message == WM_NOTIFY && reinterpret_cast<const NMHDR*>(lParam)->code == CDN_FILEOK) {
      // A nonzero answer refuses the file, and the dialog goes on to the next queued path. The
      // first call gives 1, the second 0.
      return ++fileOks == 1 ? 1 : 0;  // turn the first file down
    }
    return 0;
  };
  WinapiUserChoosePath(InFixtures("first.html"));
  WinapiUserChoosePath(InFixtures("second.html"));
  EXPECT_EQ(GetOpenFileNameA(&record_), TRUE) << WinapiLastOpenFile().failure;
  EXPECT_EQ(nested, FALSE);
  // Each of the two paths reached the hook, so the first was turned down there and not by the
  // dialog's own checks.
  EXPECT_EQ(fileOks, 2);
  EXPECT_EQ(std::string(file_), InFixtures("second.html"));
}

}  // namespace
