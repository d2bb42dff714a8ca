#include "testing/hooks/dialog_testing.h"

namespace {

const HWND__* FirstField(const dialog_manager::DialogView& view) {
  for (const HWND__* control : *view.controls) {
    if (control->kind == HWND__::Kind::kEdit) return control;
  }
  return nullptr;
}

}  // namespace

ScriptedUser::ScriptedUser() { dialog_manager::SetUser(this); }
ScriptedUser::~ScriptedUser() { dialog_manager::SetUser(nullptr); }

ScriptedUser& ScriptedUser::Add(dialog_manager::UserAction::Kind kind, std::u16string text,
                                int id) {
  actions_.push_back({kind, std::move(text), id});
  return *this;
}

using Kind = dialog_manager::UserAction::Kind;

ScriptedUser& ScriptedUser::Type(std::u16string text) { return Add(Kind::kType, std::move(text)); }
ScriptedUser& ScriptedUser::Replace(std::u16string text) {
  Add(Kind::kClearField);
  return Add(Kind::kType, std::move(text));
}
ScriptedUser& ScriptedUser::Backspace() { return Add(Kind::kBackspace); }
ScriptedUser& ScriptedUser::Delete() { return Add(Kind::kDelete); }
ScriptedUser& ScriptedUser::Left() { return Add(Kind::kLeft); }
ScriptedUser& ScriptedUser::Right() { return Add(Kind::kRight); }
ScriptedUser& ScriptedUser::Home() { return Add(Kind::kHome); }
ScriptedUser& ScriptedUser::End() { return Add(Kind::kEnd); }
ScriptedUser& ScriptedUser::Tab() { return Add(Kind::kTab); }
ScriptedUser& ScriptedUser::BackTab() { return Add(Kind::kBackTab); }
ScriptedUser& ScriptedUser::Enter() { return Add(Kind::kEnter); }
ScriptedUser& ScriptedUser::Press(int control_id) { return Add(Kind::kPress, {}, control_id); }
ScriptedUser& ScriptedUser::Escape() { return Add(Kind::kEscape); }
ScriptedUser& ScriptedUser::Interrupt() { return Add(Kind::kInterrupt); }
ScriptedUser& ScriptedUser::Close() { return Add(Kind::kClose); }

void ScriptedUser::Show(const dialog_manager::DialogView& view) {
  if (!in_dialog_) {
    in_dialog_ = true;
    ++dialogs_;
  }
  const HWND__* field = FirstField(view);
  field_texts_.push_back(field != nullptr ? field->text : std::u16string());
  focus_history_.push_back(view.focus != nullptr ? view.focus->control_id : 0);
}

dialog_manager::UserAction ScriptedUser::NextAction() {
  if (actions_.empty()) return {Kind::kEndOfInput, {}, 0};
  dialog_manager::UserAction action = std::move(actions_.front());
  actions_.pop_front();
  return action;
}

void ScriptedUser::Ended(const dialog_manager::DialogView& view) {
  if (!in_dialog_) ++dialogs_;
  in_dialog_ = false;
  const HWND__* field = FirstField(view);
  final_field_text_ = field != nullptr ? field->text : std::u16string();
}
