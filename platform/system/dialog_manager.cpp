// DialogBoxParamW and the window calls of win32.h. One modal dialog runs at a time, on the
// calling thread, with its own message loop: messages posted to it come first, then the user's
// next action.
#include "platform/system/dialog_manager.h"

#include <algorithm>
#include <deque>
#include <memory>

#include "platform/system/terminal_dialog.h"

namespace {

// Its address is the handle, so the host window exists for the whole process and serves as the
// last resort for focus.
HWND__ host_window;

struct PostedMessage {
  UINT message;
  WPARAM wparam;
  LPARAM lparam;
};

// The running dialog.
struct RunningDialog {
  // Part of the struct, so the dialog's handle is good only as long as the RunModal call that
  // holds it.
  HWND__ window;
  // Owns the controls; the list below holds the same pointers in template order, which is also the
  // tab order.
  std::vector<std::unique_ptr<HWND__>> owned_controls;
  std::vector<HWND__*> controls;
  DLGPROC procedure = nullptr;
  std::deque<PostedMessage> posted;
  bool ended = false;
  INT_PTR result = 0;
};

// Points at a local of RunModal, and is null when no dialog runs.
RunningDialog* running = nullptr;
// May be null: RunModal clears it before WM_INITDIALOG, and SetFocus accepts null.
HWND focused = &host_window;
dialog_manager::DialogUser* installed_user = nullptr;

// Compares addresses and never reads through the handle, so null or a handle left from an ended
// dialog can be asked about.
bool IsKnownWindow(HWND window) {
  if (window == &host_window) return true;
  if (running == nullptr) return false;
  if (window == &running->window) return true;
  return std::find(running->controls.begin(), running->controls.end(), window) !=
         running->controls.end();
}

RunningDialog* DialogOf(HWND window) {
  return running != nullptr && window == &running->window ? running : nullptr;
}

// With duplicate ids the first control in template order wins. Null when the handle is not the
// running dialog or the id is absent.
HWND ControlOf(HWND dialog, int control_id) {
  RunningDialog* d = DialogOf(dialog);
  if (d == nullptr) return nullptr;
  for (HWND control : d->controls) {
    if (control->control_id == control_id) return control;
  }
  return nullptr;
}

bool IsTabStop(const HWND__* control) {
  return (control->style & WS_TABSTOP) != 0 &&
         (control->kind == HWND__::Kind::kEdit || control->kind == HWND__::Kind::kPushButton);
}

void MoveFocus(RunningDialog& d, int step) {
  std::vector<HWND> stops;
  for (HWND control : d.controls) {
    if (IsTabStop(control)) stops.push_back(control);
  }
  if (stops.empty()) return;
  auto it = std::find(stops.begin(), stops.end(), focused);
  const int count = static_cast<int>(stops.size());
  // With the focus on no stop, a forward step starts from -1 and lands on the first, a backward
  // step starts from 0 and lands on the last. With 3 stops, back from 0 is -1 % 3 = -1, and adding
  // 3 gives 2; without that addition the index would be negative.
  int index = it == stops.end() ? (step > 0 ? -1 : 0) : static_cast<int>(it - stops.begin());
  index = ((index + step) % count + count) % count;
  focused = stops[static_cast<size_t>(index)];
}

// Runs the procedure at once and drops its return value; only WM_INITDIALOG, sent directly by
// RunModal, has its answer used.
void Deliver(RunningDialog& d, UINT message, WPARAM wparam, LPARAM lparam) {
  d.procedure(&d.window, message, wparam, lparam);
}

// The command goes out even if the dialog has no control with this id; lparam is then 0.
void SendCommand(RunningDialog& d, int control_id) {
  Deliver(d, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(control_id), 0),
          reinterpret_cast<LPARAM>(ControlOf(&d.window, control_id)));
}

HWND FocusedField(RunningDialog& d) {
  // The known-window test must come first: focused may be null, and the parent is read through it.
  if (!IsKnownWindow(focused) || focused->parent != &d.window) return nullptr;
  return focused->kind == HWND__::Kind::kEdit ? focused : nullptr;
}

bool IsHighSurrogate(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLowSurrogate(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// Caret steps go by characters: a pair of surrogates is one.
size_t CharacterBefore(const std::u16string& text, size_t position) {
  // In a text of "a" and one surrogate pair (3 units), position 3 steps to 2, finds the low half
  // after its high half, and goes on to 1. A lone surrogate counts as one character.
  position = std::min(position, text.size());
  if (position == 0) return 0;
  --position;
  if (position > 0 && IsLowSurrogate(text[position]) && IsHighSurrogate(text[position - 1])) {
    --position;
  }
  return position;
}
// The mirror of CharacterBefore: in the same text, position 1 goes to 3.
size_t CharacterAfter(const std::u16string& text, size_t position) {
  if (position >= text.size()) return text.size();
  ++position;
  if (position < text.size() && IsLowSurrogate(text[position]) &&
      IsHighSurrogate(text[position - 1])) {
    ++position;
  }
  return position;
}

// Typing, caret moves and focus changes alter the windows directly and the procedure is not told.
// Only Enter, a press and the closing actions reach it, as WM_COMMAND or WM_CLOSE.
void Apply(RunningDialog& d, const dialog_manager::UserAction& action) {
  using Kind = dialog_manager::UserAction::Kind;
  switch (action.kind) {
    case Kind::kType:
      if (HWND field = FocusedField(d)) {
        // Insert throws for a position past the end, so the caret is clamped first.
        field->caret = std::min(field->caret, field->text.size());
        field->text.insert(field->caret, action.text);
        field->caret += action.text.size();
      }
      break;
    case Kind::kBackspace:
      if (HWND field = FocusedField(d)) {
        const size_t to = std::min(field->caret, field->text.size());
        const size_t from = CharacterBefore(field->text, to);
        // At the start of the field from equals to, and nothing is erased.
        field->text.erase(from, to - from);
        field->caret = from;
      }
      break;
    case Kind::kDelete:
      if (HWND field = FocusedField(d)) {
        const size_t from = std::min(field->caret, field->text.size());
        field->text.erase(from, CharacterAfter(field->text, from) - from);
      }
      break;
    case Kind::kLeft:
      if (HWND field = FocusedField(d)) field->caret = CharacterBefore(field->text, field->caret);
      break;
    case Kind::kRight:
      if (HWND field = FocusedField(d)) field->caret = CharacterAfter(field->text, field->caret);
      break;
    case Kind::kHome:
      if (HWND field = FocusedField(d)) field->caret = 0;
      break;
    case Kind::kEnd:
      if (HWND field = FocusedField(d)) field->caret = field->text.size();
      break;
    case Kind::kClearField:
      if (HWND field = FocusedField(d)) {
        field->text.clear();
        field->caret = 0;
      }
      break;
    case Kind::kTab:
      MoveFocus(d, 1);
      break;
    case Kind::kBackTab:
      MoveFocus(d, -1);
      break;
    case Kind::kEnter:
      // With the focus in a field, or nowhere, Enter counts as OK.
      if (IsKnownWindow(focused) && focused->parent == &d.window &&
          focused->kind == HWND__::Kind::kPushButton) {
        SendCommand(d, focused->control_id);
      } else {
        SendCommand(d, IDOK);
      }
      break;
    case Kind::kPress:
      if (HWND button = ControlOf(&d.window, action.control_id)) {
        // The focus moves before the command, so the procedure already finds it on the pressed
        // control.
        focused = button;
        SendCommand(d, action.control_id);
      }
      break;
    case Kind::kEscape:
    case Kind::kInterrupt:
    case Kind::kClose:
    case Kind::kEndOfInput:
      // This only asks: the dialog stays open unless the procedure calls EndDialog.
      Deliver(d, WM_CLOSE, 0, 0);
      break;
  }
}

// The view points into the running dialog, so it must not be kept after RunModal returns.
dialog_manager::DialogView ViewOf(const RunningDialog& d) {
  return {&d.window, &d.controls, focused};
}

HWND__::Kind KindOf(DialogControlKind kind) {
  switch (kind) {
    case DialogControlKind::kStaticText:
      return HWND__::Kind::kStaticText;
    case DialogControlKind::kEdit:
      return HWND__::Kind::kEdit;
    case DialogControlKind::kPushButton:
      return HWND__::Kind::kPushButton;
  }
  return HWND__::Kind::kStaticText;
}

// Builds the windows from the template, makes the dialog the running one, sends WM_INITDIALOG,
// then loops until EndDialog marks it ended. The caller has already checked that the procedure is
// not null and that no other dialog runs.
INT_PTR RunModal(const DialogTemplate& layout, HWND owner, DLGPROC procedure, LPARAM init_param,
                 dialog_manager::DialogUser& user) {
  RunningDialog d;
  d.window.kind = HWND__::Kind::kDialog;
  d.window.text = layout.title != nullptr ? layout.title : u"";
  d.window.style = layout.style;
  d.window.x = layout.x;
  d.window.y = layout.y;
  d.window.width = layout.width;
  d.window.height = layout.height;
  d.procedure = procedure;
  for (size_t i = 0; i < layout.control_count; ++i) {
    const DialogControlTemplate& c = layout.controls[i];
    auto control = std::make_unique<HWND__>();
    control->kind = KindOf(c.kind);
    control->parent = &d.window;
    control->control_id = c.id;
    control->text = c.text != nullptr ? c.text : u"";
    // Typing into a prefilled field therefore appends.
    control->caret = control->text.size();
    control->style = c.style;
    control->x = c.x;
    control->y = c.y;
    control->width = c.width;
    control->height = c.height;
    d.controls.push_back(control.get());
    d.owned_controls.push_back(std::move(control));
  }

  RunningDialog* outer = running;
  const HWND focus_before = focused;
  // Set before WM_INITDIALOG, because GetDlgItem, SetDlgItemTextW and EndDialog find the dialog
  // only through it.
  running = &d;
  // Whatever ends the loop, the dialog stops being the running one.
  struct Restore {
    RunningDialog* outer;
    HWND owner;
    HWND focus_before;
    ~Restore() {
      // Must precede the focus choice: with running reset, IsKnownWindow no longer accepts this
      // dialog's controls, so the focus cannot stay on one about to be destroyed. Being declared
      // after d, this object is destroyed before it.
      running = outer;
      focused = owner != nullptr && IsKnownWindow(owner) ? owner
                : IsKnownWindow(focus_before)            ? focus_before
                                                         : &host_window;
    }
  } restore{outer, owner, focus_before};

  focused = nullptr;
  if (procedure(&d.window, WM_INITDIALOG, 0, init_param) != 0) {
    // The procedure left the focus to the manager: the first tab stop.
    MoveFocus(d, 1);
  }
  int ignored_ends = 0;
  // If the procedure called EndDialog during WM_INITDIALOG, the body never runs and the user only
  // gets Ended.
  while (!d.ended) {
    // One message per turn, so ended is tested after each; messages still queued when the dialog
    // ends are dropped. The user is not asked until the queue is empty.
    if (!d.posted.empty()) {
      const PostedMessage m = d.posted.front();
      d.posted.pop_front();
      Deliver(d, m.message, m.wparam, m.lparam);
      continue;
    }
    user.Show(ViewOf(d));
    const dialog_manager::UserAction action = user.NextAction();
    // The first end of input goes on to Apply as WM_CLOSE, giving the procedure a chance to end
    // with its own result. The second makes the count 2 and stops the loop, which would otherwise
    // spin on a user who never acts again.
    if (action.kind == dialog_manager::UserAction::Kind::kEndOfInput && ++ignored_ends > 1) {
      // The user is gone and the procedure would not close: end as cancelled.
      d.ended = true;
      d.result = 0;
      break;
    }
    Apply(d, action);
  }
  // Comes before the focus is restored, so the view still shows the dialog's own focus.
  user.Ended(ViewOf(d));
  return d.result;
}

}  // namespace

namespace dialog_manager {

// Not owned: the user must outlive its dialogs. A dialog already running keeps the user it started
// with, while MessageBeep follows the change at once.
void SetUser(DialogUser* user) { installed_user = user; }
HWND HostWindow() { return &host_window; }
HWND FocusedWindow() { return focused; }

}  // namespace dialog_manager

INT_PTR DialogBoxParamW(HINSTANCE instance, const WCHAR* template_name, HWND owner,
                        DLGPROC procedure, LPARAM init_param) {
  // A numbered template carries its number in the pointer value itself; anything above 0xFFFF
  // would be a real string pointer.
  const UINT_PTR name = reinterpret_cast<UINT_PTR>(template_name);
  // Only numbered templates exist in this platform's resources.
  if (procedure == nullptr || name == 0 || name > 0xFFFF) return -1;
  const DialogTemplate* layout =
      FindDialogTemplate(FindModuleResources(instance), static_cast<UINT>(name));
  if (layout == nullptr) return -1;
  if (running != nullptr) return -1;  // one modal dialog at a time
  if (installed_user != nullptr) {
    return RunModal(*layout, owner, procedure, init_param, *installed_user);
  }
  // Opened only after every other check, so a refused call leaves the terminal alone.
  std::unique_ptr<TerminalDialogUser> terminal = TerminalDialogUser::Open();
  if (!terminal) return -1;
  return RunModal(*layout, owner, procedure, init_param, *terminal);
}

// Only marks the dialog: the procedure runs on to its return, and then the loop stops. A second
// call before that replaces the result.
BOOL EndDialog(HWND dialog, INT_PTR result) {
  RunningDialog* d = DialogOf(dialog);
  if (d == nullptr) return 0;
  d->ended = true;
  d->result = result;
  return 1;
}

HWND GetDlgItem(HWND dialog, int control_id) { return ControlOf(dialog, control_id); }

UINT GetDlgItemTextW(HWND dialog, int control_id, WCHAR* buffer, int max_count) {
  if (buffer == nullptr || max_count <= 0) return 0;
  // Cleared before the lookup, so an unknown control leaves an empty string.
  buffer[0] = 0;
  HWND control = ControlOf(dialog, control_id);
  if (control == nullptr) return 0;
  // max_count includes the terminating zero: with 4, "plain" is cut to "pla" and the result is 3.
  const size_t n = std::min(control->text.size(), static_cast<size_t>(max_count - 1));
  std::copy_n(control->text.data(), n, buffer);
  buffer[n] = 0;
  return static_cast<UINT>(n);
}

BOOL SetDlgItemTextW(HWND dialog, int control_id, const WCHAR* text) {
  HWND control = ControlOf(dialog, control_id);
  if (control == nullptr) return 0;
  control->text = text != nullptr ? text : u"";
  // Keeps the caret within the new text, at its end as in a fresh field.
  control->caret = control->text.size();
  return 1;
}

// Takes only the running dialog's own handle; a control or the host window gives 0. The message
// waits for the loop, so one posted during WM_INITDIALOG arrives before the first Show.
BOOL PostMessageW(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  RunningDialog* d = DialogOf(window);
  if (d == nullptr) return 0;
  d->posted.push_back({message, wparam, lparam});
  return 1;
}

HWND GetActiveWindow() { return running != nullptr ? &running->window : &host_window; }

HWND SetFocus(HWND window) {
  const HWND before = focused;
  // An unknown window leaves the focus as it was. The null returned then looks the same as the
  // null for "nothing had the focus before".
  if (window != nullptr && !IsKnownWindow(window)) return nullptr;
  focused = window;
  return before;
}

BOOL MessageBeep(UINT type) {
  (void)type;
  if (installed_user != nullptr) {
    installed_user->Beep();
  } else {
    RingTerminalBell();
  }
  return 1;
}
