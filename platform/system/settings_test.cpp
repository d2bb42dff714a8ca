// The dialog answer setting: accepted unless it says dismiss, and a word it does not know said.
#include "settings.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "tests/support/test_support.h"

namespace {

TEST(SettingsTest, DialogsAreAcceptedUnlessDismissed) {
  test_support::TemporaryFolder folder;
  const std::string log = (folder.path() / "debug.log").string();
  test_support::ScopedEnvironmentVariable debug("LARKSPUR_DEBUG_LOG", log.c_str());
  struct Case {
    const char* value;  // null: unset
    bool accept;
    const char* line;
  };
  // The comparison is case-sensitive: "Dismiss" is an unknown word, so dialogs stay accepted and
  // the debug line is written.
  const Case cases[] = {
      {nullptr, true, ""},
      {"accept", true, ""},
      {"dismiss", false, ""},
      {"Dismiss", true,
       "LARKSPUR_DIALOGS: 'Dismiss' is neither accept nor dismiss; dialogs are "
       "accepted\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value ? c.value : "unset");
    // Each case starts without a log, so a line from an earlier case cannot pass for its own.
    std::filesystem::remove(log);
    test_support::ScopedEnvironmentVariable dialogs("LARKSPUR_DIALOGS", c.value);
    EXPECT_EQ(settings::AcceptDialogs(), c.accept);
    std::ostringstream written;
    // With no line written there is no file: nothing is inserted and str() stays empty, as the
    // first three cases expect.
    written << std::ifstream(log).rdbuf();
    EXPECT_EQ(written.str(), c.line);
  }
}

}  // namespace
