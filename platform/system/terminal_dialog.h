// The user at the process's terminal (/dev/tty), who drives a modal dialog with the keyboard:
// Tab and Shift-Tab move the focus, Enter presses the focused button (in the field: OK),
// Escape and Ctrl-C cancel; in the field the arrows, Home, End (Ctrl-A, Ctrl-E), Backspace,
// Delete and Ctrl-U edit. The terminal is in raw mode
// while the dialog runs and restored on every way out.
#pragma once

#include <termios.h>

#include <memory>
#include <optional>
#include <string>

#include "platform/system/dialog_manager.h"

class TerminalDialogUser : public dialog_manager::DialogUser {
 public:
  // Null when the process has no terminal.
  static std::unique_ptr<TerminalDialogUser> Open();
  ~TerminalDialogUser() override;

  void Show(const dialog_manager::DialogView& view) override;
  dialog_manager::UserAction NextAction() override;
  void Beep() override;
  void Ended(const dialog_manager::DialogView& view) override;

 private:
  TerminalDialogUser(int fd, const termios& saved);
  void Write(const std::string& bytes);
  int ReadByte(int timeout_ms);  // -1 on timeout, -2 at end of input
  // After an Escape byte: the key its sequence names, or null for a key that does nothing here.
  std::optional<dialog_manager::UserAction> EscapeKey();
  // A typed character from its first byte on.
  std::u16string ReadCharacter(int lead);

  int fd_;
  termios saved_;
  int drawn_lines_ = 0;  // lines of the last drawing
  int cursor_line_ = 0;  // line of the drawing the cursor was left on
};

// Writes the terminal bell to /dev/tty, when there is one.
void RingTerminalBell();
