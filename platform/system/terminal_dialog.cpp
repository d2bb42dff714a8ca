#include "platform/system/terminal_dialog.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string>
#include <vector>

#include "platform/system/code_page.h"

namespace {

// The saved terminal state, for the signal handler that restores it when the process is killed
// while a dialog runs.
int signal_fd = -1;
termios signal_saved;
// SIGINT too: raw mode stops the terminal from sending it, but another process still may.
constexpr int kRestoredSignals[] = {SIGTERM, SIGHUP, SIGQUIT, SIGINT};
constexpr int kRestoredSignalCount = sizeof kRestoredSignals / sizeof kRestoredSignals[0];
// Slot i holds what kRestoredSignals[i] did before the dialog; the handler and the destructor put
// it back.
struct sigaction previous_actions[kRestoredSignalCount];

// What moves the cursor below the drawing and shows it again, kept ready for the handler.
char signal_epilogue[32];
size_t signal_epilogue_length = 0;

// Keeps to calls that POSIX allows inside a signal handler, so no string is built here: Show
// prepares the epilogue in advance.
void RestoreAndReraise(int signal_number) {
  if (signal_fd >= 0) {
    [[maybe_unused]] const ssize_t n = write(signal_fd, signal_epilogue, signal_epilogue_length);
    tcsetattr(signal_fd, TCSAFLUSH, &signal_saved);
  }
  for (int i = 0; i < kRestoredSignalCount; ++i)
    sigaction(kRestoredSignals[i], &previous_actions[i], nullptr);
  // The signal is blocked while its own handler runs, so this one stays pending until the return
  // and then meets the restored action. Under the default action the process dies of the signal
  // itself, and its parent can see which one it was.
  raise(signal_number);
}

std::string Utf8(std::u16string_view units) { return code_page::Utf16ToUtf8(units); }

// Columns of a text, counting each code point as one (enough for the dialog's texts).
size_t Columns(std::u16string_view units) {
  size_t n = 0;
  for (char16_t u : units) {
    // Low surrogates are skipped, so a surrogate pair counts once: a letter and a pair are three
    // units but two columns.
    if (u < 0xDC00 || u > 0xDFFF) ++n;
  }
  return n;
}

// Breaks text greedily at spaces: "aaa bb c" at width 5 gives "aaa" and "bb c", because "aaa bb"
// would need 6 columns.
std::vector<std::u16string> Wrap(std::u16string_view text, size_t width) {
  std::vector<std::u16string> lines;
  std::u16string line;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find(u' ', start);
    if (end == std::u16string_view::npos) end = text.size();
    std::u16string word(text.substr(start, end - start));
    // A word wider than the line is cut up: ten letters at width 4 give two full lines and a rest
    // of two letters, which the next word may join.
    while (Columns(word) > width) {
      if (!line.empty()) {
        lines.push_back(line);
        line.clear();
      }
      lines.push_back(word.substr(0, width));
      word = word.substr(width);
    }
    if (!line.empty() && Columns(line) + 1 + Columns(word) > width) {
      lines.push_back(line);
      line.clear();
    }
    if (!line.empty()) line += u' ';
    line += word;
    start = end + 1;
  }
  // Empty text still gives one empty line, so its control keeps a row in the drawing.
  if (!line.empty() || lines.empty()) lines.push_back(line);
  return lines;
}

// The caller passes the columns because the UTF-8 length counts bytes: an accented letter may take
// two bytes but fills one column.
std::string Pad(const std::string& utf8, size_t columns, size_t width) {
  return utf8 + std::string(width > columns ? width - columns : 0, ' ');
}

}  // namespace

std::unique_ptr<TerminalDialogUser> TerminalDialogUser::Open() {
  const int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  termios saved;
  if (tcgetattr(fd, &saved) != 0) {
    ::close(fd);
    return nullptr;
  }
  termios raw = saved;
  // Without ICANON bytes arrive as they are typed, not line by line; without ECHO they do not
  // print over the drawing; without ISIG Ctrl-C arrives as byte 0x03, which ControlKey handles.
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
  // With ICRNL off, Enter arrives as '\r'. With ISTRIP off, the eighth bit survives, which UTF-8
  // input needs.
  raw.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR | IGNCR | ISTRIP);
  // A read returns as soon as one byte is there; timeouts are left to poll in ReadByte.
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  if (tcsetattr(fd, TCSAFLUSH, &raw) != 0) {
    ::close(fd);
    return nullptr;
  }
  return std::unique_ptr<TerminalDialogUser>(new TerminalDialogUser(fd, saved));
}

TerminalDialogUser::TerminalDialogUser(int fd, const termios& saved) : fd_(fd), saved_(saved) {
  // The state comes before the handlers, so a signal that strikes right after sigaction already
  // finds it. Until the first Show the epilogue is empty.
  signal_fd = fd_;
  signal_saved = saved_;
  signal_epilogue_length = 0;
  struct sigaction action {};
  action.sa_handler = RestoreAndReraise;
  sigemptyset(&action.sa_mask);
  for (int i = 0; i < kRestoredSignalCount; ++i)
    sigaction(kRestoredSignals[i], &action, &previous_actions[i]);
}

TerminalDialogUser::~TerminalDialogUser() {
  // The terminal is restored while the handlers still stand, and signal_fd is cleared before its
  // descriptor is closed.
  tcsetattr(fd_, TCSAFLUSH, &saved_);
  for (int i = 0; i < kRestoredSignalCount; ++i)
    sigaction(kRestoredSignals[i], &previous_actions[i], nullptr);
  signal_fd = -1;
  ::close(fd_);
}

void TerminalDialogUser::Write(const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    // Any other failure drops the rest of the bytes without telling the caller.
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

void TerminalDialogUser::Show(const dialog_manager::DialogView& view) {
  winsize size{};
  const int columns = ioctl(fd_, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 ? size.ws_col : 80;
  // The four columns taken off are the "| " and " |" around each row: a terminal of 80 columns
  // gives 76, clamped to 72.
  const size_t inner = static_cast<size_t>(std::clamp(columns - 4, 20, 72));

  std::vector<std::string> lines;
  int field_line = -1;
  size_t field_column = 0;

  // Title bar.
  const std::u16string& title = view.dialog->text;
  std::string top = "+-" + Utf8(title) + " ";
  // Fills the bar to inner + 4 columns, as wide as the rows: with inner 72 and a title of 13
  // columns there are 59 dashes, and 2 + 13 + 1 + 59 + 1 is 76.
  top += std::string(inner + 1 > Columns(title) + 1 ? inner + 1 - Columns(title) - 1 : 0, '-');
  top += "+";
  lines.push_back(top);

  // Controls by rows of the template: those at one height share a row.
  std::vector<HWND__*> ordered(view.controls->begin(), view.controls->end());
  // The sort is stable, so controls at the same height keep the order they have in the view.
  std::stable_sort(ordered.begin(), ordered.end(),
                   [](const HWND__* a, const HWND__* b) { return a->y < b->y; });
  // At least 1, because button positions are divided by it.
  const int dialog_width = std::max<int>(view.dialog->width, 1);
  for (size_t i = 0; i < ordered.size();) {
    const HWND__* c = ordered[i];
    if (c->kind == HWND__::Kind::kStaticText) {
      for (const auto& line : Wrap(c->text, inner)) {
        lines.push_back("| " + Pad(Utf8(line), Columns(line), inner) + " |");
      }
      lines.push_back("| " + std::string(inner, ' ') + " |");
      ++i;
    } else if (c->kind == HWND__::Kind::kEdit) {
      // A single line that scrolls so that the caret stays in view.
      const size_t room = inner - 2;
      const std::u16string& text = c->text;
      const size_t caret = std::min(c->caret, text.size());
      size_t first = 0;
      if (Columns(std::u16string_view(text).substr(0, caret)) >= room) {
        // The caret then stands in the last column of the field: with room 70 and the caret at 70,
        // the text is shown from unit 1 and the caret falls on column 69, counted from 0.
        first = caret - (room - 1);
        // Starting on a low surrogate would show half a character, so the window begins after it.
        if (first < text.size() && text[first] >= 0xDC00 && text[first] <= 0xDFFF) ++first;
      }
      std::u16string shown = text.substr(first);
      while (Columns(shown) > room) shown.pop_back();
      if (!shown.empty() && shown.back() >= 0xD800 && shown.back() <= 0xDBFF) shown.pop_back();
      const bool has_focus = view.focus == c;
      std::string field = "[" + Pad(Utf8(shown), Columns(shown), room) + "]";
      if (has_focus) {
        field_line = static_cast<int>(lines.size());
        // The 2 and the 1 are the columns of "| " and "[" before the text.
        field_column = 2 + 1 + Columns(std::u16string_view(text).substr(first, caret - first));
      }
      lines.push_back("| " + field + " |");
      lines.push_back("| " + std::string(inner, ' ') + " |");
      ++i;
    } else {
      // A row of buttons placed by their horizontal position.
      std::vector<const HWND__*> row;
      const int16_t y = c->y;
      while (i < ordered.size() && ordered[i]->kind == HWND__::Kind::kPushButton &&
             ordered[i]->y == y) {
        row.push_back(ordered[i++]);
      }
      std::sort(row.begin(), row.end(),
                [](const HWND__* a, const HWND__* b) { return a->x < b->x; });
      std::string line;
      size_t used = 0;
      for (const HWND__* button : row) {
        // Scales dialog units to columns: x 60 in a dialog 110 wide, with inner 72, gives column
        // 39. A button whose place is already taken follows the one before it directly.
        const size_t at =
            static_cast<size_t>(button->x) * inner / static_cast<size_t>(dialog_width);
        if (at > used) {
          line += std::string(at - used, ' ');
          used = at;
        }
        const std::string label = "[ " + Utf8(button->text) + " ]";
        // Counted apart from the bytes in the line, since the escape codes that invert the focused
        // button take no columns.
        const size_t label_columns = Columns(button->text) + 4;
        if (view.focus == button) {
          line += "\x1b[7m" + label + "\x1b[0m";
        } else {
          line += label;
        }
        used += label_columns;
      }
      lines.push_back("| " + line + std::string(inner > used ? inner - used : 0, ' ') + " |");
    }
  }
  lines.push_back("+" + std::string(inner + 2, '-') + "+");
  lines.push_back("  Tab: next  Enter: press  Esc: cancel");

  std::string out = "\x1b[?25l";
  // Back to the top of the previous drawing.
  if (drawn_lines_ > 0) {
    // Moves are relative to where the last drawing left the cursor, so they hold even after the
    // screen has scrolled. Zero is left out because terminals read a count of 0 as 1.
    if (cursor_line_ > 0) out += "\x1b[" + std::to_string(cursor_line_) + "A";
    out += "\r";
  }
  for (size_t i = 0; i < lines.size(); ++i) {
    // Each line is erased before it is written, so nothing of a longer old line remains. The last
    // one gets no line break, which keeps the cursor on it, as cursor_line_ assumes below.
    out += "\x1b[2K" + lines[i];
    if (i + 1 < lines.size()) out += "\r\n";
  }
  drawn_lines_ = static_cast<int>(lines.size());
  cursor_line_ = drawn_lines_ - 1;
  if (field_line >= 0) {
    const int up = cursor_line_ - field_line;
    if (up > 0) out += "\x1b[" + std::to_string(up) + "A";
    out += "\r\x1b[" + std::to_string(field_column) + "C\x1b[?25h";
    cursor_line_ = field_line;
  }
  Write(out);
  const int down = drawn_lines_ - 1 - cursor_line_;
  // The same bytes Ended writes, computed for the cursor place just recorded.
  const std::string epilogue =
      (down > 0 ? "\x1b[" + std::to_string(down) + "B" : std::string()) + "\r\n\x1b[?25h";
  if (epilogue.size() <= sizeof signal_epilogue) {
    std::copy(epilogue.begin(), epilogue.end(), signal_epilogue);
    signal_epilogue_length = epilogue.size();
  }
}

// Returns the byte as 0 to 255. A negative timeout waits without limit, and a wait broken by a
// signal starts over with its full time.
int TerminalDialogUser::ReadByte(int timeout_ms) {
  for (;;) {
    pollfd p{fd_, POLLIN, 0};
    const int ready = ::poll(&p, 1, timeout_ms);
    if (ready < 0 && errno == EINTR) continue;
    if (ready == 0) return -1;
    if (ready < 0) return -2;
    unsigned char byte = 0;
    const ssize_t n = ::read(fd_, &byte, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return -2;
    return byte;
  }
}

namespace {

using Action = dialog_manager::UserAction;

// An action that carries text only when the key typed some.
Action Key(Action::Kind kind, std::u16string text = {}) { return Action{kind, std::move(text), 0}; }

// The action of a control byte, or null for one that does nothing here.
std::optional<Action> ControlKey(int byte) {
  switch (byte) {
    case 0x03:
      return Key(Action::Kind::kInterrupt);
    case '\t':
      return Key(Action::Kind::kTab);
    case '\r':
    case '\n':
      return Key(Action::Kind::kEnter);
    case 0x7F:
    case 0x08:
      return Key(Action::Kind::kBackspace);
    case 0x15:
      return Key(Action::Kind::kClearField);
    case 0x01:
      return Key(Action::Kind::kHome);
    case 0x05:
      return Key(Action::Kind::kEnd);
    default:
      return std::nullopt;
  }
}

// The key of a CSI sequence (ESC [ parameters final), or null for keys that do nothing here.
std::optional<Action> CsiKey(const std::string& parameters, int final_byte) {
  // The letter keys ignore their parameters, so an arrow sent with a modifier, such as ESC [ 1 ; 5
  // D, still counts as the plain arrow. A sequence cut short arrives with a negative final byte
  // and falls to the default.
  switch (final_byte) {
    case 'Z':
      return Key(Action::Kind::kBackTab);
    case 'D':
      return Key(Action::Kind::kLeft);
    case 'C':
      return Key(Action::Kind::kRight);
    case 'H':
      return Key(Action::Kind::kHome);
    case 'F':
      return Key(Action::Kind::kEnd);
    case '~':
      // The editing keypad's keys: ESC [ n ~.
      if (parameters == "1" || parameters == "7") return Key(Action::Kind::kHome);
      if (parameters == "4" || parameters == "8") return Key(Action::Kind::kEnd);
      if (parameters == "3") return Key(Action::Kind::kDelete);
      return std::nullopt;
    default:
      return std::nullopt;  // up, down, function keys
  }
}

// The key of an SS3 sequence (ESC O key), sent by terminals in application cursor mode.
std::optional<Action> Ss3Key(int key) {
  switch (key) {
    case 'D':
      return Key(Action::Kind::kLeft);
    case 'C':
      return Key(Action::Kind::kRight);
    case 'H':
      return Key(Action::Kind::kHome);
    case 'F':
      return Key(Action::Kind::kEnd);
    default:
      return std::nullopt;
  }
}

// How many bytes follow a UTF-8 lead byte.
int ContinuationBytes(int lead) {
  // 0xC3 gives 1, 0xE2 gives 2 and 0xF0 gives 3; ASCII and a stray continuation byte give 0 and
  // stand alone.
  return lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
}

}  // namespace

dialog_manager::UserAction TerminalDialogUser::NextAction() {
  for (;;) {
    const int byte = ReadByte(-1);
    if (byte == -2) return Key(Action::Kind::kEndOfInput);
    if (byte < 0) continue;
    // Escape: alone, or the start of a key's sequence.
    if (byte == 0x1B) {
      if (std::optional<Action> key = EscapeKey()) return *key;
      continue;
    }
    // A control key, or a control byte that does nothing.
    if (std::optional<Action> key = ControlKey(byte)) return *key;
    // What ControlKey does not know is dropped here, so control bytes never reach the field as
    // text.
    if (byte < 0x20) continue;
    // A character: its UTF-8 sequence whole.
    return Key(Action::Kind::kType, ReadCharacter(byte));
  }
}

std::optional<dialog_manager::UserAction> TerminalDialogUser::EscapeKey() {
  // A key's sequence follows at once; a lone Escape is followed by nothing for a while.
  const int second = ReadByte(50);
  // A second Escape within the 50 ms is used up with the first, and the two count as one press.
  if (second == -1 || second == 0x1B) return Key(Action::Kind::kEscape);
  if (second == -2) return Key(Action::Kind::kEndOfInput);
  if (second == '[') {
    // CSI: parameter bytes, then a final byte.
    std::string parameters;
    int final_byte = -1;
    for (;;) {
      final_byte = ReadByte(50);
      // Bytes from 0x40 to 0x7E end the sequence and the rest are parameters: in ESC [ 3 ~ the
      // parameters are "3" and the final byte is '~'. A timeout or the end of input also ends the
      // loop.
      if (final_byte < 0 || (final_byte >= 0x40 && final_byte <= 0x7E)) break;
      parameters += static_cast<char>(final_byte);
    }
    return CsiKey(parameters, final_byte);
  }
  if (second == 'O') return Ss3Key(ReadByte(50));
  // Escape followed by some other byte, as many terminals send for Alt and a key, is swallowed
  // whole, so that byte is not typed into the field.
  return std::nullopt;
}

std::u16string TerminalDialogUser::ReadCharacter(int lead) {
  std::string sequence(1, static_cast<char>(lead));
  for (int more = ContinuationBytes(lead); more > 0; --more) {
    const int next = ReadByte(50);
    if (next < 0) break;  // cut short: what came is decoded as it is
    sequence += static_cast<char>(next);
  }
  return code_page::Utf8ToUtf16(sequence);
}

void TerminalDialogUser::Beep() { Write("\a"); }

void TerminalDialogUser::Ended(const dialog_manager::DialogView& view) {
  (void)view;
  // Leave the cursor below the dialog, shown again.
  std::string out;
  // If nothing was drawn this is -1, and the cursor does not move up or down before the line
  // break.
  const int down = drawn_lines_ - 1 - cursor_line_;
  if (down > 0) out += "\x1b[" + std::to_string(down) + "B";
  out += "\r\n\x1b[?25h";
  Write(out);
}

void RingTerminalBell() {
  // Opens the terminal for itself, so the bell needs no running dialog and leaves the terminal's
  // modes alone.
  const int fd = ::open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return;
  const char bell = '\a';
  [[maybe_unused]] const ssize_t n = ::write(fd, &bell, 1);
  ::close(fd);
}
