// The dialog answer setting: accepted unless it says dismiss, and a word it does not know said;
// the viewport: WIDTHxHEIGHT or the default with a line saying why.
#include "platform/system/settings.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "testing/support/test_support.h"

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

TEST(SettingsTest, ViewportIsWidthByHeightOrTheDefault) {
  test_support::TemporaryFolder folder;
  const std::string log = (folder.path() / "debug.log").string();
  test_support::ScopedEnvironmentVariable debug("LARKSPUR_DEBUG_LOG", log.c_str());
  struct Case {
    const char* value;  // null: unset
    int width, height;
    bool said;  // a debug line tells that the value was not taken
  };
  const Case cases[] = {
      {nullptr, 1280, 720, false},   {"800x600", 800, 600, false},  {"1x10000", 1, 10000, false},
      {"800", 1280, 720, true},      {"0x600", 1280, 720, true},    {"800x600x2", 1280, 720, true},
      {"800X600", 1280, 720, true},  {"-800x600", 1280, 720, true}, {"10001x600", 1280, 720, true},
      {" 800x600", 1280, 720, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value ? c.value : "unset");
    std::filesystem::remove(log);
    test_support::ScopedEnvironmentVariable viewport("LARKSPUR_VIEWPORT", c.value);
    const settings::Viewport size = settings::PageViewport();
    EXPECT_EQ(size.width, c.width);
    EXPECT_EQ(size.height, c.height);
    EXPECT_EQ(std::filesystem::exists(log), c.said);
  }
}

}  // namespace
