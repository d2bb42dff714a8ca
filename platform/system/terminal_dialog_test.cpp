// The dialog on a real terminal: a child process gets a pseudo-terminal as its controlling
// terminal and runs a dialog there; the test types keys into the terminal and reads what the
// dialog drew and what it ended with.
#include "platform/system/terminal_dialog.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "platform/system/code_page.h"
#include "platform/system/resources.h"

namespace {

// Tab follows this order, not the places on screen: field, OK, Cancel. Cancel sits left of OK but
// comes after it, so two Tabs from the field reach it and one Shift-Tab wraps round to it. The
// label has no WS_TABSTOP and is passed over.
constexpr DialogControlTemplate kControls[] = {
    {10, DialogControlKind::kStaticText, u"Pattern:", 5, 5, 100, 10, WS_CHILD | WS_VISIBLE},
    {11, DialogControlKind::kEdit, u"start", 5, 20, 100, 12, WS_CHILD | WS_VISIBLE | WS_TABSTOP},
    {IDOK, DialogControlKind::kPushButton, u"OK", 60, 40, 40, 12,
     WS_CHILD | WS_VISIBLE | WS_TABSTOP},
    {IDCANCEL, DialogControlKind::kPushButton, u"Cancel", 10, 40, 40, 12,
     WS_CHILD | WS_VISIBLE | WS_TABSTOP},
};
constexpr DialogTemplate kDialogs[] = {
    {400, u"Terminal Test", u"Sans", 8, 0, 0, 110, 60, WS_POPUP | WS_CAPTION, kControls, 4},
};
const ModuleResources kResources = {nullptr, 0, kDialogs, 1};

// The dialog procedure is a plain function without captures, so it leaves the text here. It runs
// in the forked child, which prints it; the parent's copy stays empty. A cancel stores nothing,
// hence "FIELD= " in those outcomes.
std::u16string accepted;

// OK accepts a non-empty field and beeps at an empty one; Cancel and the close box cancel.
INT_PTR Procedure(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
  if (message == WM_COMMAND && wparam == IDOK) {
    WCHAR text[64];
    if (GetDlgItemTextW(dialog, 11, text, 64) == 0) {
      MessageBeep(MB_OK);
      return 0;
    }
    accepted = text;
    EndDialog(dialog, 1);
  } else if (message == WM_COMMAND && wparam == IDCANCEL) {
    EndDialog(dialog, 2);
  } else if (message == WM_CLOSE) {
    PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
  }
  return message == WM_INITDIALOG ? 1 : 0;
}

struct Session {
  std::string screen;  // everything the child wrote to its terminal
  int exit_code = -1;
};

// Reads from the terminal until `predicate` holds for what was read or the time is up.
template <class Predicate>
void ReadUntil(int master, std::string& screen, Predicate predicate) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  // The predicate sees all the text gathered so far, so a marker split between two reads is still
  // found. Each poll waits at most 50 ms, which lets the deadline be checked while the child is
  // silent.
  while (!predicate(screen) && std::chrono::steady_clock::now() < deadline) {
    pollfd p{master, POLLIN, 0};
    if (poll(&p, 1, 50) <= 0) continue;
    char chunk[4096];
    const ssize_t n = read(master, chunk, sizeof chunk);
    // On Linux the read fails once the last process holding the other side has gone; that ends the
    // wait early.
    if (n <= 0) break;
    screen.append(chunk, static_cast<size_t>(n));
  }
}

// Runs the dialog in a child on a new terminal, types `keys` once it is drawn.
Session RunOnTerminal(const std::string& keys) {
  Session session;
  int master = -1;
  winsize size{};
  size.ws_col = 80;
  size.ws_row = 24;
  // The new terminal becomes the child's controlling terminal and its standard streams, so
  // /dev/tty in the child is the one whose master end is read here.
  const pid_t child = forkpty(&master, nullptr, nullptr, &size);
  if (child < 0) return session;
  if (child == 0) {
    RegisterModuleResources(&kResources);
    const INT_PTR result =
        DialogBoxParamW(CurrentModuleHandle(), MAKEINTRESOURCEW(400), nullptr, Procedure, 0);
    termios now{};
    tcgetattr(STDIN_FILENO, &now);
    // Line editing, echo and signal keys are what raw mode switches off; finding all three on
    // shows that the dialog gave them back.
    const bool restored = (now.c_lflag & ICANON) && (now.c_lflag & ECHO) && (now.c_lflag & ISIG);
    const std::string line = "\r\nRESULT=" + std::to_string(result) +
                             " FIELD=" + code_page::Utf16ToUtf8(accepted) +
                             " RESTORED=" + (restored ? "1" : "0") + "\r\nEND\r\n";
    [[maybe_unused]] ssize_t n = write(STDOUT_FILENO, line.data(), line.size());
    _exit(0);
  }
  ReadUntil(master, session.screen,
            [](const std::string& s) { return s.find("Tab: next") != std::string::npos; });
  // Each key alone, as a user types them.
  for (size_t i = 0; i < keys.size();) {
    size_t length = 1;
    // An escape sequence goes out in one write, or its first byte could pass for the Escape key.
    // For "\x1b[3~" at i = 0 the search starts at 2, finds '~' at 3 and gives length 4. The final
    // byte of a newly added key must be in the list.
    if (keys[i] == '\x1b' && i + 1 < keys.size() && keys[i + 1] == '[') {
      length = keys.find_first_of("ABCDFHZ~", i + 2) - i + 1;
    }
    if ((static_cast<unsigned char>(keys[i]) & 0xE0) == 0xC0) length = 2;
    [[maybe_unused]] ssize_t n = write(master, keys.data() + i, length);
    i += length;
    usleep(10 * 1000);
  }
  ReadUntil(master, session.screen,
            [](const std::string& s) { return s.find("END") != std::string::npos; });
  int status = 0;
  waitpid(child, &status, 0);
  // Closed after the child is gone: closing it earlier would hang up the child's terminal.
  close(master);
  session.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return session;
}

TEST(TerminalDialogTest, KeysDriveTheDialogAndTheTerminalIsRestored) {
  struct Case {
    const char* what;
    std::string keys;
    const char* outcome;
  };
  // In the Home case "start" loses its s, the caret passes the t, and Y gives "tYart". The literal
  // is split after "\x15" because the hex escape would otherwise swallow the a and b that follow.
  const Case cases[] = {
      {"Enter in the field is OK", "\r", "RESULT=1 FIELD=start "},
      {"typing and backspace",
       "\x7f\x7f"
       "ts\r",
       "RESULT=1 FIELD=stats "},
      {"Ctrl-U empties, then typing",
       "\x15"
       "ab\r",
       "RESULT=1 FIELD=ab "},
      {"a character of two bytes", "\xc3\xa9\r", "RESULT=1 FIELD=start\xc3\xa9 "},
      {"up and down do nothing", "\x1b[A\x1b[B\r", "RESULT=1 FIELD=start "},
      {"left arrow moves the caret", "\x1b[D\x1b[DX\r", "RESULT=1 FIELD=staXrt "},
      {"Home, Delete, right arrow", "\x1b[H\x1b[3~\x1b[CY\r", "RESULT=1 FIELD=tYart "},
      {"Ctrl-A, then End", "\x01Z\x1b[FW\r", "RESULT=1 FIELD=ZstartW "},
      {"Tab to OK, Enter", "\t\r", "RESULT=1 FIELD=start "},
      {"Tab twice to Cancel, Enter", "\t\t\r", "RESULT=2 FIELD= "},
      {"Shift-Tab from the field to Cancel", "\x1b[Z\r", "RESULT=2 FIELD= "},
      {"Escape", "\x1b", "RESULT=2 FIELD= "},
      {"Ctrl-C", "\x03", "RESULT=2 FIELD= "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    accepted.clear();
    const Session session = RunOnTerminal(c.keys);
    EXPECT_EQ(session.exit_code, 0);
    EXPECT_NE(session.screen.find("Terminal Test"), std::string::npos);
    EXPECT_NE(session.screen.find("[ Cancel ]"), std::string::npos);
    EXPECT_NE(session.screen.find(std::string(c.outcome) + "RESTORED=1"), std::string::npos)
        << session.screen;
  }
}

TEST(TerminalDialogTest, BeepIsTheTerminalBell) {
  // Ctrl-U empties the field, Enter then presses OK, which beeps and leaves the dialog open, and
  // Escape ends it with 2.
  const Session session = RunOnTerminal("\x15\r\x1b");
  EXPECT_NE(session.screen.find('\a'), std::string::npos);
  EXPECT_NE(session.screen.find("RESULT=2 FIELD= RESTORED=1"), std::string::npos) << session.screen;
}

// A dialog killed by a signal still gives the terminal back as it found it.
TEST(TerminalDialogTest, SignalsRestoreTheTerminal) {
  for (const int signal_number : {SIGTERM, SIGHUP, SIGQUIT, SIGINT}) {
    SCOPED_TRACE(signal_number);
    int master = -1;
    winsize size{};
    size.ws_col = 80;
    size.ws_row = 24;
    const pid_t child = forkpty(&master, nullptr, nullptr, &size);
    ASSERT_GE(child, 0);
    if (child == 0) {
      RegisterModuleResources(&kResources);
      DialogBoxParamW(CurrentModuleHandle(), MAKEINTRESOURCEW(400), nullptr, Procedure, 0);
      _exit(0);
    }
    std::string screen;
    ReadUntil(master, screen,
              [](const std::string& s) { return s.find("Tab: next") != std::string::npos; });
    kill(child, signal_number);
    // This predicate never holds, so the read goes on until the child's death closes the terminal
    // or five seconds pass.
    ReadUntil(master, screen, [](const std::string&) { return false; });
    int status = 0;
    waitpid(child, &status, 0);
    // The child must die of the signal itself; a plain exit, as after a normal return from the
    // dialog, fails here.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal_number);
    termios now{};
    // The master end still reports the settings the child left, so they are read before it is
    // closed.
    ASSERT_EQ(tcgetattr(master, &now), 0);
    EXPECT_TRUE((now.c_lflag & ICANON) && (now.c_lflag & ECHO) && (now.c_lflag & ISIG));
    close(master);
  }
}

}  // namespace
