/*
 * Drives the preferences dialog through the plug-in's preferences message, with a scripted user in
 * place of a real one. Each script is queued before the message is sent, and the object then tells
 * what was shown, focused, beeped and left unused. Results are checked in two places, the
 * preference in memory and the value in the registry, since OK has to change both and a cancel
 * neither.
 */
#include "utilities/format_dialog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "host/library/host_side.h"
#include "plugin/format_preference.h"
#include "testing/hooks/dialog_testing.h"
#include "testing/hooks/plugin_testing.h"
#include "testing/support/allocation_failure.h"
#include "testing/support/test_support.h"

namespace {

using plugin_testing::PluginHost;
using plugin_testing::TempConfigHome;
using plugin_testing::Utf16;
using plugin_testing::Utf8;

constexpr const char* kDefault = "1-(###)-###-####";

// Reads the saved pattern straight from the registry, past the plug-in's own copy. Failures come
// back as marker texts instead of assertions, so a failed comparison shows what was wrong with the
// key or value.
std::string StoredPattern() {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, u"SOFTWARE\\FileMaker\\FMLksp Plugin", 0, KEY_READ, &key) !=
      ERROR_SUCCESS) {
    return "<no key>";
  }
  char16_t units[600] = {};
  DWORD size = sizeof units;
  const LSTATUS status =
      RegQueryValueExW(key, u"Format", nullptr, nullptr, reinterpret_cast<BYTE*>(units), &size);
  RegCloseKey(key);
  if (status != ERROR_SUCCESS) return "<no value>";
  // Stored with its terminating zero.
  if (size < 2 || units[size / 2 - 1] != 0) return "<not terminated>";
  // The size is in bytes and includes the zero: the 16 characters of kDefault take 34 bytes, so
  // the zero is units[16] and 16 units are returned.
  return Utf8(std::u16string(units, size / 2 - 1));
}

std::string Preference() { return Utf8(fmx_host::TextUnits(FormatPreference())); }

void SetPreference(std::u16string_view units) {
  HostErrorSlot slot{1, 0};
  FM_Text_AssignUnicodeWithLength(FormatPreference(), units.data(),
                                  static_cast<uint32_t>(units.size()), &slot);
}

class FormatDialogTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(host.Init(), 51); }
  void TearDown() override { fmx_host::ForgetRegisteredFunctions(); }
  void RunPreferencesMessage() { host.Send(kFMXT_DoAppPreferences); }

  // Members are built in this order and destroyed in reverse, so the temporary configuration
  // exists before the host and outlives it.
  TempConfigHome config;
  PluginHost host;
};

TEST_F(FormatDialogTest, OkWithAPatternSavesIt) {
  ScriptedUser user;
  user.Replace(u"(###) ###-####").Press(IDOK);
  // Taken before the message, because the dialog moves the focus while it is open.
  const HWND host_window = GetActiveWindow();
  RunPreferencesMessage();
  EXPECT_EQ(user.dialogs_shown(), 1);
  EXPECT_EQ(user.beeps(), 0);
  EXPECT_EQ(user.pending(), 0u);
  // The field opened with the stored pattern, focused.
  ASSERT_FALSE(user.field_texts().empty());
  EXPECT_EQ(Utf8(user.field_texts().front()), kDefault);
  EXPECT_EQ(user.focus_history().front(), 503);
  EXPECT_EQ(Preference(), "(###) ###-####");
  EXPECT_EQ(StoredPattern(), "(###) ###-####");
  // The focus went back to the window that was active.
  EXPECT_EQ(dialog_manager::FocusedWindow(), host_window);
}

TEST_F(FormatDialogTest, EnterInTheFieldIsOk) {
  ScriptedUser user;
  // Four Backspaces remove the closing "####" of the default and leave "1-(###)-###-"; the typed
  // '#' then completes the expected text.
  user.Backspace().Backspace().Backspace().Backspace().Type(u"#").Enter();
  RunPreferencesMessage();
  EXPECT_EQ(Preference(), "1-(###)-###-#");
  EXPECT_EQ(StoredPattern(), "1-(###)-###-#");
}

TEST_F(FormatDialogTest, RefusedPatternBeepsRestoresAndStaysOpen) {
  // Two ways to be refused: "123" has no '#', and the empty text reads as 0 units.
  for (const char16_t* typed : {u"123", u""}) {
    SCOPED_TRACE(Utf8(typed));
    ScriptedUser user;
    user.Replace(typed).Press(IDOK).Press(IDCANCEL);
    RunPreferencesMessage();
    EXPECT_EQ(user.beeps(), 1);
    EXPECT_EQ(user.pending(), 0u);  // still open for the Cancel after the refused OK
    ASSERT_GE(user.field_texts().size(), 3u);
    // After the refused OK the field holds the stored pattern again, focused.
    EXPECT_EQ(Utf8(user.field_texts().back()), kDefault);
    EXPECT_EQ(user.focus_history().back(), 503);
    EXPECT_EQ(Preference(), kDefault);
    EXPECT_EQ(StoredPattern(), kDefault);
  }
}

TEST_F(FormatDialogTest, CancelEscapeAndCloseChangeNothing) {
  struct Case {
    const char* what;
    void (*end)(ScriptedUser&);
  };
  const Case cases[] = {
      {"Cancel button", [](ScriptedUser& u) { u.Press(IDCANCEL); }},
      {"Tab to Cancel and Enter", [](ScriptedUser& u) { u.Tab().Tab().Enter(); }},
      {"Escape", [](ScriptedUser& u) { u.Escape(); }},
      {"interrupt key", [](ScriptedUser& u) { u.Interrupt(); }},
      {"close box", [](ScriptedUser& u) { u.Close(); }},
      {"user gone", [](ScriptedUser&) {}},
  };
  // Each script first types a pattern that OK would accept, so an ending wrongly taken for OK
  // would show up as a saved "##.##". The final field text proves that the typing did happen.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedUser user;
    user.Replace(u"##.##");
    c.end(user);
    RunPreferencesMessage();
    EXPECT_EQ(user.dialogs_shown(), 1);
    EXPECT_EQ(user.pending(), 0u);
    EXPECT_EQ(user.beeps(), 0);
    EXPECT_EQ(Utf8(user.final_field_text()), "##.##");
    EXPECT_EQ(Preference(), kDefault);
    EXPECT_EQ(StoredPattern(), kDefault);
  }
}

TEST_F(FormatDialogTest, NoMemoryForThePatternBeepsTwiceAndCancels) {
  ScriptedUser user;
  // The text after OK is a marker: a dialog that stayed open would consume it, and nothing would
  // be pending.
  user.Replace(u"#-#").Press(IDOK).Type(u"never typed");
  {
    // In force only while the message runs, so that the nothrow array allocation after OK returns
    // null.
    test_support::NothrowArrayRefusal no_memory;
    RunPreferencesMessage();
  }
  // Two beeps tell this case from a refused pattern, which beeps once and leaves the dialog open.
  EXPECT_EQ(user.beeps(), 2);
  EXPECT_EQ(user.pending(), 1u);  // the dialog closed at OK
  EXPECT_EQ(Preference(), kDefault);
  EXPECT_EQ(StoredPattern(), kDefault);
}

TEST_F(FormatDialogTest, TabOrderIsFieldOkCancel) {
  ScriptedUser user;
  user.Tab().Tab().Tab().BackTab().Press(IDCANCEL);
  RunPreferencesMessage();
  // The focus starts in the field (503). Three Tabs visit OK, Cancel and, wrapping round, the
  // field again; the back Tab wraps the other way to Cancel.
  const std::vector<int> expected = {503, IDOK, IDCANCEL, 503, IDCANCEL};
  EXPECT_EQ(user.focus_history(), expected);
}

TEST_F(FormatDialogTest, LongTypedTextIsCutTo258Units) {
  ScriptedUser user;
  // The dialog reads with a capacity of 259 units including the zero, so 258 of the 300 typed are
  // kept.
  user.Replace(std::u16string(300, u'#')).Press(IDOK);
  RunPreferencesMessage();
  EXPECT_EQ(Preference(), std::string(258, '#'));
  // 258 units and the zero fill 518 bytes, which read back whole.
  EXPECT_EQ(StoredPattern(), std::string(258, '#'));
  // The preference is emptied before the second Init, so the 258 units found afterwards can only
  // have been loaded from the registry.
  fmx_host::ForgetRegisteredFunctions();
  SetPreference(u"");
  ASSERT_EQ(host.Init(), 51);
  EXPECT_EQ(Preference(), std::string(258, '#'));
}

TEST_F(FormatDialogTest, EmptyPreferenceOpensAnEmptyField) {
  // An empty preference makes ShowPatternInDialog return before it sets any text.
  SetPreference(u"");
  ScriptedUser user;
  user.Press(IDCANCEL);
  RunPreferencesMessage();
  ASSERT_FALSE(user.field_texts().empty());
  EXPECT_EQ(Utf8(user.field_texts().front()), "");
}

TEST_F(FormatDialogTest, DeletedKeyIsNotCreatedAgain) {
  // The key goes away after Init. OK must still change the preference in memory, while saving must
  // not bring the key back.
  std::filesystem::remove_all(config.PreferenceKeyFolder());
  ScriptedUser user;
  user.Replace(u"#-#").Press(IDOK);
  RunPreferencesMessage();
  EXPECT_EQ(Preference(), "#-#");
  EXPECT_FALSE(std::filesystem::exists(config.PreferenceKeyFolder()));
}

TEST_F(FormatDialogTest, NoTerminalCountsAsCancelled) {
  // Without a scripted user the dialog needs the process's terminal; a process without one
  // gets -1 from DialogBoxParamW and the preference stays.
  EXPECT_TRUE(test_support::RunWithoutTerminal(
      [] { return !RunFormatDialog(GetActiveWindow()) && Preference() == kDefault; }));
}

TEST_F(FormatDialogTest, HostFailuresInsideTheDialogEndItAsCancelled) {
  // A first run without faults counts the host calls of a complete OK; the loop then repeats that
  // run and fails a different one of those calls each time.
  const uint64_t before = fmx_host::HostCallCount();
  {
    ScriptedUser user;
    user.Replace(u"##").Press(IDOK);
    RunPreferencesMessage();
  }
  const uint64_t calls = fmx_host::HostCallCount() - before;
  for (uint64_t n = 1; n <= calls; ++n) {
    SCOPED_TRACE(n);
    SetPreference(u"#");
    ScriptedUser user;
    user.Replace(u"##").Press(IDOK);
    // Armed after the preference and the script are set up and cleared straight after the message,
    // so the fault falls on a call made by the message itself.
    fmx_host::InjectFault(n, FMX_ERROR_GENERAL);
    RunPreferencesMessage();
    fmx_host::InjectFault(0, 0);
    // Focus back on the host window shows that no failure left the dialog open. The preference is
    // not checked here, since it depends on which call failed.
    EXPECT_EQ(dialog_manager::FocusedWindow(), dialog_manager::HostWindow());
  }
}

}  // namespace
