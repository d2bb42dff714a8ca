// A scripted user for tests of dialogs: a queue of actions played into the next dialogs that
// run, with what the user saw recorded. Installed for as long as it lives.
//
//   ScriptedUser user;
//   user.Replace(u"(###) ###-####").Press(IDOK);
//   ... run the code that opens the dialog ...
//   EXPECT_EQ(user.beeps(), 0);
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "platform/system/dialog_manager.h"

class ScriptedUser : public dialog_manager::DialogUser {
 public:
  ScriptedUser();
  ~ScriptedUser() override;
  ScriptedUser(const ScriptedUser&) = delete;
  ScriptedUser& operator=(const ScriptedUser&) = delete;

  // Types into the focused field at its caret (at first the end of its text).
  ScriptedUser& Type(std::u16string text);
  // Empties the focused field and types `text`.
  ScriptedUser& Replace(std::u16string text);
  ScriptedUser& Backspace();
  ScriptedUser& Delete();
  ScriptedUser& Left();
  ScriptedUser& Right();
  ScriptedUser& Home();
  ScriptedUser& End();
  ScriptedUser& Tab();
  ScriptedUser& BackTab();
  ScriptedUser& Enter();
  ScriptedUser& Press(int control_id);
  ScriptedUser& Escape();
  ScriptedUser& Interrupt();
  ScriptedUser& Close();

  // MessageBeep calls heard, in or out of a dialog.
  int beeps() const { return beeps_; }
  // Dialogs shown to this user.
  int dialogs_shown() const { return dialogs_; }
  // The text of the dialog's first field as it was when each action was asked for, and when
  // the dialog ended.
  const std::vector<std::u16string>& field_texts() const { return field_texts_; }
  const std::u16string& final_field_text() const { return final_field_text_; }
  // The control id that had the focus when each action was asked for (0: none).
  const std::vector<int>& focus_history() const { return focus_history_; }
  // Actions not played yet.
  size_t pending() const { return actions_.size(); }

  void Show(const dialog_manager::DialogView& view) override;
  dialog_manager::UserAction NextAction() override;
  void Beep() override { ++beeps_; }
  void Ended(const dialog_manager::DialogView& view) override;

 private:
  ScriptedUser& Add(dialog_manager::UserAction::Kind kind, std::u16string text = {}, int id = 0);

  std::deque<dialog_manager::UserAction> actions_;
  int beeps_ = 0;
  int dialogs_ = 0;
  bool in_dialog_ = false;
  std::vector<std::u16string> field_texts_;
  std::u16string final_field_text_;
  std::vector<int> focus_history_;
};
