// The dialog manager behind DialogBoxParamW and the window calls of win32.h: windows, the
// running modal dialog, focus, and the user who drives it (the terminal, or a scripted user in
// tests, see dialog_testing.h). Platform-internal.
#pragma once

#include <string>
#include <vector>

#include "platform/system/resources.h"
#include "platform/system/win32.h"

// A window: the host's own window, a dialog, or one of a dialog's controls.
struct HWND__ {
  enum class Kind { kHost, kDialog, kStaticText, kEdit, kPushButton };
  Kind kind = Kind::kHost;
  HWND__* parent = nullptr;
  int control_id = 0;
  std::u16string text;
  size_t caret = 0;  // edit fields: the insertion point, in units
  DWORD style = 0;
  int16_t x = 0, y = 0, width = 0, height = 0;  // dialog units
};

namespace dialog_manager {

// What a user does to a running dialog.
struct UserAction {
  enum class Kind {
    kType,       // `text` into the focused field at its caret
    kBackspace,  // deletes the character before the caret
    kDelete,     // deletes the character after the caret
    kLeft,       // moves the caret one character
    kRight,
    kHome,  // caret to the start or the end of the field
    kEnd,
    kClearField,  // empties the focused field
    kTab,         // focus to the next tab stop
    kBackTab,     // focus to the previous tab stop
    kEnter,       // presses the focused button; in a field, the OK button
    kPress,       // clicks button `control_id`
    kEscape,      // cancels, as the close box does
    kInterrupt,   // the terminal's interrupt key: cancels likewise
    kClose,       // the close box
    kEndOfInput,  // the user is gone (no terminal input, script exhausted)
  };
  Kind kind = Kind::kEndOfInput;
  std::u16string text;
  int control_id = 0;
};

// The dialog as a user sees it.
struct DialogView {
  const HWND__* dialog = nullptr;
  const std::vector<HWND__*>* controls = nullptr;  // in tab order
  const HWND__* focus = nullptr;
};

class DialogUser {
 public:
  virtual ~DialogUser() = default;
  // Called after every change, before the next action is asked for.
  virtual void Show(const DialogView& view) = 0;
  // Blocks until the user acts.
  virtual UserAction NextAction() = 0;
  virtual void Beep() = 0;
  // The dialog's last state, once it has ended.
  virtual void Ended(const DialogView& view) { (void)view; }
};

// Makes `user` drive every dialog from now on (null: the process's terminal again).
void SetUser(DialogUser* user);
// The host's own window: active and focused when no dialog runs.
HWND HostWindow();
// The window that has the keyboard focus now.
HWND FocusedWindow();

}  // namespace dialog_manager
