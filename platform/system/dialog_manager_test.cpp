/*
 * Runs real modal dialogs with nobody at the keyboard. The dialog tests queue keys or button
 * presses on a ScriptedUser, open the dialog registered below, and check its result, the messages
 * its procedure received and the field text left behind. Scripts are queued before the dialog
 * opens, because the dialog call returns only once the dialog has ended. RecordingProcedure,
 * RunDialog and Messages share the global `delivered`, which each RunDialog clears, while
 * `init_answer` is reset by the fixture before every test. The last tests need no dialog: they
 * cover string resources and the debug log.
 */
#include "platform/system/dialog_manager.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/system/resources.h"
#include "testing/hooks/dialog_testing.h"
#include "testing/support/test_support.h"

namespace {

// This program's own resources: one dialog with a prompt, a field and two buttons.
constexpr DialogControlTemplate kControls[] = {
    {10, DialogControlKind::kStaticText, u"Name:", 5, 5, 100, 10, WS_CHILD | WS_VISIBLE},
    {11, DialogControlKind::kEdit, u"start", 5, 20, 100, 12, WS_CHILD | WS_VISIBLE | WS_TABSTOP},
    {IDOK, DialogControlKind::kPushButton, u"OK", 60, 40, 40, 12,
     WS_CHILD | WS_VISIBLE | WS_TABSTOP},
    {IDCANCEL, DialogControlKind::kPushButton, u"Cancel", 10, 40, 40, 12,
     WS_CHILD | WS_VISIBLE | WS_TABSTOP},
};
// The counts here and in kResources are written by hand: a fifth row in kControls needs the 4
// raised with it.
constexpr DialogTemplate kDialogs[] = {
    {300, u"Test", u"Sans", 8, 0, 0, 110, 60, WS_POPUP | WS_CAPTION, kControls, 4},
};
constexpr StringResource kStrings[] = {{7, u"seven"}};
// Registration keeps this pointer and finds the module from its address, so the object must have
// static storage in this program.
const ModuleResources kResources = {kStrings, 1, kDialogs, 1};
// Runs during static initialization, so the resources are known before the first test starts. The
// flag lets tests fail early if registration failed.
const bool registered = RegisterModuleResources(&kResources);

struct Delivered {
  UINT message;
  WPARAM wparam;
  LPARAM lparam;
};
// Global because the dialog procedure is a plain function pointer and cannot capture a test's
// state.
std::vector<Delivered> delivered;
// The answer to WM_INITDIALOG: nonzero lets the manager set the first focus, zero says the
// procedure has dealt with focus itself.
INT_PTR init_answer = 0;

// Records every message; OK ends with 1, Cancel with 2, close posts Cancel.
INT_PTR RecordingProcedure(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  // Recorded before anything is handled, so the message that ends the dialog is in the list too.
  delivered.push_back({message, wparam, lparam});
  if (message == WM_INITDIALOG) return init_answer;
  // The whole wparam is compared, so this matches only when the notification code in its high word
  // is 0.
  if (message == WM_COMMAND && wparam == IDOK) EndDialog(dialog, 1);
  if (message == WM_COMMAND && wparam == IDCANCEL) EndDialog(dialog, 2);
  // Closing goes through the Cancel command instead of ending the dialog here, which is why a
  // close shows up as WM_CLOSE followed by WM_COMMAND with result 2.
  if (message == WM_CLOSE) PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
  return 0;
}

INT_PTR RunDialog(LPARAM init_param = 0) {
  delivered.clear();
  return DialogBoxParamW(CurrentModuleHandle(), MAKEINTRESOURCEW(300), nullptr, RecordingProcedure,
                         init_param);
}

// Keeps just the message ids, in order of arrival, so a case can state its expected sequence as a
// list.
std::vector<UINT> Messages() {
  std::vector<UINT> messages;
  for (const auto& d : delivered) messages.push_back(d.message);
  return messages;
}

class DialogManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(registered);
    init_answer = 1;  // let the manager focus the first tab stop
  }
};

TEST_F(DialogManagerTest, InitThenCommandsFromKeys) {
  struct Case {
    const char* what;
    void (*script)(ScriptedUser&);
    INT_PTR result;
    std::vector<UINT> messages;
  };
  // Focus starts on the field, the first control with WS_TABSTOP; the static text has none. Two
  // Tabs go field, OK, Cancel, while one Shift-Tab wraps backwards from the field to Cancel. Enter
  // in the field counts as OK. The last case queues nothing, and running out of input must close
  // the dialog just as Escape does.
  const std::vector<Case> cases = {
      {"Enter in the field is OK",
       [](ScriptedUser& u) { u.Enter(); },
       1,
       {WM_INITDIALOG, WM_COMMAND}},
      {"Enter on Cancel",
       [](ScriptedUser& u) { u.Tab().Tab().Enter(); },
       2,
       {WM_INITDIALOG, WM_COMMAND}},
      {"Shift-Tab from the field reaches Cancel",
       [](ScriptedUser& u) { u.BackTab().Enter(); },
       2,
       {WM_INITDIALOG, WM_COMMAND}},
      {"Escape closes",
       [](ScriptedUser& u) { u.Escape(); },
       2,
       {WM_INITDIALOG, WM_CLOSE, WM_COMMAND}},
      {"interrupt closes",
       [](ScriptedUser& u) { u.Interrupt(); },
       2,
       {WM_INITDIALOG, WM_CLOSE, WM_COMMAND}},
      {"a gone user closes", [](ScriptedUser&) {}, 2, {WM_INITDIALOG, WM_CLOSE, WM_COMMAND}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedUser user;
    c.script(user);
    EXPECT_EQ(RunDialog(), c.result);
    EXPECT_EQ(Messages(), c.messages);
    // Nothing may be left in the queue: a leftover key would mean the dialog ended earlier than
    // the script intended.
    EXPECT_EQ(user.pending(), 0u);
  }
}

TEST_F(DialogManagerTest, MessagesCarryTheirParameters) {
  ScriptedUser user;
  user.Press(IDOK);
  EXPECT_EQ(RunDialog(77), 1);
  // Fatal on a mismatch, since the lines below index both entries.
  ASSERT_EQ(delivered.size(), 2u);
  EXPECT_EQ(delivered[0].lparam, 77);
  EXPECT_EQ(delivered[1].wparam, MAKEWPARAM(IDOK, 0));
  EXPECT_NE(delivered[1].lparam, 0);  // the button's window
}

TEST_F(DialogManagerTest, FieldEditingAndTextCalls) {
  ScriptedUser user;
  // Backspace turns "start" into "star", and typing "ed!" makes "stared!".
  user.Backspace().Type(u"ed!").Press(IDCANCEL);
  EXPECT_EQ(RunDialog(), 2);
  EXPECT_EQ(user.final_field_text(), u"stared!");
  // The first recorded text is the template's own, before any edit.
  EXPECT_EQ(user.field_texts().front(), u"start");

  // This character takes two UTF-16 units. One Backspace must remove both, or half a surrogate
  // pair would stay behind "start".
  ScriptedUser wide;
  wide.Type(u"\U0001F600").Backspace().Press(IDCANCEL);
  RunDialog();
  EXPECT_EQ(wide.final_field_text(), u"start");
}

TEST_F(DialogManagerTest, CaretEditing) {
  struct Case {
    const char* what;
    void (*script)(ScriptedUser&);
    std::u16string field;
  };
  // The caret starts after "start". Two Lefts put it between "sta" and "rt", so X gives "staXrt";
  // Home and Delete drop the "s", so Y gives "Ytart". In the surrogate case "a" lands before the
  // pair, Right steps over both units and Backspace removes both, leaving "starta".
  const Case cases[] = {
      {"insert before the end", [](ScriptedUser& u) { u.Left().Left().Type(u"X"); }, u"staXrt"},
      {"home and delete", [](ScriptedUser& u) { u.Home().Delete().Type(u"Y"); }, u"Ytart"},
      {"left stops at the start", [](ScriptedUser& u) { u.Home().Left().Backspace().Type(u"<"); },
       u"<start"},
      {"right stops at the end", [](ScriptedUser& u) { u.Right().Delete().Type(u">"); }, u"start>"},
      {"a surrogate pair is one step",
       [](ScriptedUser& u) { u.Type(u"\U0001F600").Left().Type(u"a").Right().Backspace(); },
       u"starta"},
      {"typing after a replace goes at the end",
       [](ScriptedUser& u) { u.Home().Replace(u"ab").Type(u"c"); }, u"abc"},
      {"set text puts the caret at the end", [](ScriptedUser& u) { u.Home().End().Type(u"!"); },
       u"start!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedUser user;
    c.script(user);
    // Appended to every script so that the dialog ends; these cases check only the text.
    user.Press(IDCANCEL);
    RunDialog();
    EXPECT_EQ(user.final_field_text(), c.field);
  }
}

// A procedure that ends by itself reads and writes its field through the text calls.
INT_PTR TextProcedure(HWND dialog, UINT message, WPARAM, LPARAM) {
  // Everything happens in WM_INITDIALOG, so the dialog ends without any user input and the test
  // queues no script.
  if (message != WM_INITDIALOG) return 0;
  WCHAR buffer[4];
  // Four units hold three characters and the terminator: "start" is cut to "sta" and n is 3, which
  // becomes the dialog's result.
  const UINT n = GetDlgItemTextW(dialog, 11, buffer, 4);
  SetDlgItemTextW(dialog, 11, buffer);
  EndDialog(dialog, static_cast<INT_PTR>(n));
  return 0;
}

TEST_F(DialogManagerTest, GetDlgItemTextCutsToTheBuffer) {
  ScriptedUser user;
  EXPECT_EQ(
      DialogBoxParamW(CurrentModuleHandle(), MAKEINTRESOURCEW(300), nullptr, TextProcedure, 0), 3);
  EXPECT_EQ(user.final_field_text(), u"sta");
}

TEST_F(DialogManagerTest, FocusIsTheProceduresWhenItSaysSo) {
  init_answer = 0;
  ScriptedUser user;
  user.Press(IDCANCEL);
  RunDialog();
  // 0 is no control's id in the template, so no control was given focus when the dialog opened.
  EXPECT_EQ(user.focus_history().front(), 0);
  EXPECT_EQ(dialog_manager::FocusedWindow(), dialog_manager::HostWindow());
}

TEST_F(DialogManagerTest, ThingsThatCannotBeShown) {
  ScriptedUser user;
  // Three ways to name no dialog: an id absent from kDialogs, an instance with no registered
  // resources, and a string name in place of a number. Each must give -1, a value
  // RecordingProcedure never ends with.
  EXPECT_EQ(
      DialogBoxParamW(CurrentModuleHandle(), MAKEINTRESOURCEW(301), nullptr, RecordingProcedure, 0),
      -1);
  EXPECT_EQ(DialogBoxParamW(reinterpret_cast<HINSTANCE>(0x1000), MAKEINTRESOURCEW(300), nullptr,
                            RecordingProcedure, 0),
            -1);
  EXPECT_EQ(DialogBoxParamW(CurrentModuleHandle(), u"named", nullptr, RecordingProcedure, 0), -1);
  EXPECT_EQ(user.dialogs_shown(), 0);
}

TEST_F(DialogManagerTest, NoTerminalNoDialog) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The child leaves the terminal's session and so has no controlling terminal. It also sets up
    // no ScriptedUser, so nothing can show the dialog.
    setsid();
    // A failed expectation in the child would not reach the parent's test run, so the outcome
    // travels as the exit status. _exit skips exit handlers and buffered output inherited from the
    // parent.
    _exit(RunDialog() == -1 && delivered.empty() ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST_F(DialogManagerTest, WindowCallsOutsideADialog) {
  const HWND host = GetActiveWindow();
  EXPECT_EQ(host, dialog_manager::HostWindow());
  EXPECT_EQ(PostMessageW(host, WM_CLOSE, 0, 0), 0);
  EXPECT_EQ(GetDlgItem(host, IDOK), nullptr);
  EXPECT_EQ(SetFocus(reinterpret_cast<HWND>(0x1234)), nullptr);  // unknown window: refused
  EXPECT_EQ(SetFocus(nullptr), dialog_manager::FocusedWindow() == nullptr ? nullptr : host);
  // SetFocus returns the window that had focus before; the call above left none.
  EXPECT_EQ(SetFocus(host), nullptr);
  ScriptedUser user;
  MessageBeep(MB_OK);
  EXPECT_EQ(user.beeps(), 1);
}

TEST(ModuleResourcesTest, LoadStringOfThisModule) {
  ASSERT_TRUE(registered);
  WCHAR buffer[8];
  EXPECT_EQ(LoadStringW(CurrentModuleHandle(), 7, buffer, 8), 5);
  EXPECT_EQ(std::u16string(buffer), u"seven");
  EXPECT_EQ(LoadStringW(CurrentModuleHandle(), 7, buffer, 3), 2);
  EXPECT_EQ(std::u16string(buffer), u"se");
  // An unknown id still leaves an empty, terminated string in the buffer.
  EXPECT_EQ(LoadStringW(CurrentModuleHandle(), 8, buffer, 8), 0);
  EXPECT_EQ(buffer[0], 0);
  EXPECT_EQ(LoadStringW(reinterpret_cast<HINSTANCE>(0x1000), 7, buffer, 8), 0);
}

TEST(DebugSinkTest, AppendsWhereTheSettingSays) {
  char name[] = "/tmp/larkspur-debug-XXXXXX";
  const int fd = mkstemp(name);
  ASSERT_GE(fd, 0);
  // Only the unique name is needed; the log is opened by name.
  close(fd);
  {
    test_support::ScopedEnvironmentVariable log("LARKSPUR_DEBUG_LOG", name);
    OutputDebugStringA("one\n");
    OutputDebugStringA("two\n");
  }
  // With the variable unset the next string must go nowhere. The file is read only afterwards, so
  // a stray write would show up.
  test_support::ScopedEnvironmentVariable unset("LARKSPUR_DEBUG_LOG", nullptr);
  OutputDebugStringA("dropped\n");
  std::ifstream in(name);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "one\ntwo\n");
  unlink(name);
}

}  // namespace
