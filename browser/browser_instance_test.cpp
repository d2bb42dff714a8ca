// Lksp_Navigate, Lksp_GetActive, Lksp_ieQuit and Lksp_Version against the scripted browser.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <regex>

#include "browser/shared_browser.h"
#include "plugin/handlers.h"
#include "testing/fakes/handler_call.h"
#include "testing/fakes/page_fixture.h"
#include "testing/fakes/scripted_browser.h"
#include "testing/support/test_support.h"

namespace {

using fake::CallHandler;
using fake::Calls;
using fake::CurrentScene;
using fmx_host::DataKind;

// Each test starts and ends with no shared window and no frame choice. Both outlive a single
// handler call, so whatever one test left there would change what the next one sees. Tests set up
// the scripted scene, call a handler through CallHandler, then check the scene, the shared
// reference and the debug log.
class BrowserInstanceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SharedBrowser().reset();
    FrameSelector() = ArgumentBuffer{};
    Calls().Clear();
    std::filesystem::remove(log_path_);
  }
  void TearDown() override {
    // Runs before the members are destroyed, so the window reference is released while the
    // scripted browser is still installed.
    SharedBrowser().reset();
    FrameSelector() = ArgumentBuffer{};
    std::filesystem::remove(log_path_);
  }
  std::string DebugLog() const { return fake::ReadWholeFile(log_path_); }
  // The cast yields the interface pointer that SharedBrowser().get() returns, so the two compare
  // directly. An index past the created windows throws from at().
  IWebBrowser2* Window(std::size_t i) const {
    return static_cast<IWebBrowser2*>(CurrentScene().created.at(i).get());
  }

  // A random number in the name keeps test processes that run at the same time from sharing a log.
  static std::string UniqueLogPath() {
    std::random_device random;
    return (std::filesystem::temp_directory_path() /
            ("larkspur-functions-debug-" + std::to_string(random()) + ".log"))
        .string();
  }

  fake::ScopedScriptedBrowser installed_;
  // Must stay declared before debug_log_, whose initializer reads it: members are initialized in
  // declaration order.
  std::string log_path_ = UniqueLogPath();
  test_support::ScopedEnvironmentVariable debug_log_{"LARKSPUR_DEBUG_LOG", log_path_};
};

TEST_F(BrowserInstanceTest, NavigateCreatesAShownWindowAndForgetsTheFrameChoice) {
  // Set first, so that the empty selector checked below proves the handler cleared it.
  fake::ChooseFrame("1");
  auto outcome = CallHandler(Lksp_Navigate, {u"http://127.0.0.1/a.html"});
  EXPECT_EQ(outcome.code, 0);
  // Navigate never writes to its result.
  EXPECT_EQ(outcome.kind, DataKind::kUnset);
  EXPECT_EQ(outcome.host_change, 0);
  ASSERT_EQ(CurrentScene().created.size(), 1u);
  EXPECT_EQ(SharedBrowser().get(), Window(0));
  EXPECT_TRUE(CurrentScene().created[0]->visible);
  EXPECT_THAT(CurrentScene().created[0]->navigations,
              ::testing::ElementsAre(u"http://127.0.0.1/a.html"));
  EXPECT_TRUE(FrameSelector().empty());
  // A second call uses the same window.
  CallHandler(Lksp_Navigate, {u""});
  EXPECT_EQ(CurrentScene().created.size(), 1u);
  EXPECT_THAT(CurrentScene().created[0]->navigations,
              ::testing::ElementsAre(u"http://127.0.0.1/a.html", u""));
}

TEST_F(BrowserInstanceTest, NavigateRecoversOnceWithANewWindow) {
  struct Case {
    const char* name;
    bool disconnect;
    const char* failing_call;
  };
  const Case cases[] = {
      {"window closed by the user", true, nullptr},
      {"put_Visible fails", false, "IWebBrowser2::put_Visible"},
      {"Navigate2 fails", false, "IWebBrowser2::Navigate2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SharedBrowser().reset();
    CurrentScene() = fake::Scene{};
    Calls().Clear();
    CallHandler(Lksp_Navigate, {u"about:blank"});
    ASSERT_EQ(CurrentScene().created.size(), 1u);
    if (c.disconnect) CurrentScene().created[0]->disconnected = true;
    if (c.failing_call) Calls().FailAt(c.failing_call, 1, E_FAIL);

    auto outcome = CallHandler(Lksp_Navigate, {u"http://127.0.0.1/next"});
    EXPECT_EQ(outcome.code, 0);
    ASSERT_EQ(CurrentScene().created.size(), 2u);
    EXPECT_EQ(SharedBrowser().get(), Window(1));
    EXPECT_THAT(CurrentScene().created[1]->navigations,
                ::testing::ElementsAre(u"http://127.0.0.1/next"));
    EXPECT_THAT(DebugLog(), ::testing::HasSubstr("Lksp_Navigate: the browser"));
    std::filesystem::remove(log_path_);
  }
}

TEST_F(BrowserInstanceTest, NavigateWithoutAnyBrowserClassDoesNothing) {
  CurrentScene().browser_create_status = REGDB_E_CLASSNOTREG;
  auto outcome = CallHandler(Lksp_Navigate, {u"about:blank"});
  EXPECT_EQ(outcome.code, 0);
  EXPECT_FALSE(SharedBrowser());
  EXPECT_EQ(outcome.com_change, 0);
  EXPECT_EQ(outcome.host_change, 0);
  // The debug lines name the cause, not the empty reference it left.
  EXPECT_THAT(DebugLog(),
              ::testing::HasSubstr("Lksp_Navigate: no browser engine is there to open a window"));
  EXPECT_THAT(DebugLog(), ::testing::Not(::testing::HasSubstr("no browser window is open")));
  // The status and the interface, for whoever debugs the engine.
  test_support::ScopedEnvironmentVariable detail("LARKSPUR_DEBUG_LOG_LEVEL", "trace");
  CallHandler(Lksp_Navigate, {u"about:blank"});
  EXPECT_THAT(DebugLog(), ::testing::HasSubstr("(browser error 0x80040154 on IWebBrowser2)"));
}

TEST_F(BrowserInstanceTest, NavigateWhenTheRecoveryFailsTooKeepsNoWindow) {
  CallHandler(Lksp_Navigate, {u"about:blank"});
  CurrentScene().created[0]->disconnected = true;
  // Set only now, so the first window exists and just its replacement fails. The handler drops the
  // dead window before it asks for a new one, hence the empty reference at the end.
  CurrentScene().browser_create_status = E_OUTOFMEMORY;
  auto outcome = CallHandler(Lksp_Navigate, {u"about:blank"});
  EXPECT_EQ(outcome.code, 0);
  EXPECT_FALSE(SharedBrowser());
}

TEST_F(BrowserInstanceTest, GetActivePicksTheLastHtmlWindowAndLogsEveryBrowserWindow) {
  fake::ChooseFrame("2");
  auto& windows = CurrentScene().windows;
  fake::Browser* first = CurrentScene().OpenWindow(fake::Document::Make());
  windows.push_back(fake::PlainObject::Make());  // no browser at all: no line
  fake::Browser* files = CurrentScene().OpenWindow(nullptr);
  files->document = fake::PlainObject::Make();  // a file-system window
  fake::Browser* last = CurrentScene().OpenWindow(fake::Document::Make());
  last->window_handle = 0xab;
  windows.emplace_back();              // an empty entry
  CurrentScene().OpenWindow(nullptr);  // no document at all

  first->location = u"http://127.0.0.1/first";
  files->location = u"file:///tmp/";
  last->location = u"http://127.0.0.1/last";
  // The user's lines: which page each browser window shows.
  CallHandler(Lksp_GetActive, {});
  EXPECT_EQ(DebugLog(),
            "Lksp_GetActive: window 0 shows an HTML page: http://127.0.0.1/first\n"
            "Lksp_GetActive: window 2 shows no HTML page: file:///tmp/\n"
            "Lksp_GetActive: window 3 shows an HTML page: http://127.0.0.1/last\n"
            "Lksp_GetActive: window 5 shows no HTML page: \n");
  std::filesystem::remove(log_path_);

  // At the trace level, the lines of the window search with handles and object identities.
  test_support::ScopedEnvironmentVariable detail("LARKSPUR_DEBUG_LOG_LEVEL", "trace");
  const int64_t com_before = LiveComObjects();
  auto outcome = CallHandler(Lksp_GetActive, {});
  EXPECT_EQ(outcome.code, 0);
  EXPECT_EQ(SharedBrowser().get(), static_cast<IWebBrowser2*>(last));
  EXPECT_TRUE(last->visible);
  EXPECT_FALSE(first->visible);
  EXPECT_EQ(LiveComObjects(), com_before);
  EXPECT_STREQ(FrameSelector().c_str(), "2");

  const std::string log = DebugLog();
  const std::regex expected(
      "ListIE\\[ 0\\]\\[001234\\]:\\S+, /usr/bin/scripted-browser \\(\\S+\\)\n"
      "ListIE\\[ 2\\]\\[001234\\]:\\S+, /usr/bin/scripted-browser\n"
      "ListIE\\[ 3\\]\\[0000ab\\]:\\S+, /usr/bin/scripted-browser \\(\\S+\\)\n"
      "ListIE\\[ 5\\]\\[001234\\]:\\S+, /usr/bin/scripted-browser\n");
  EXPECT_TRUE(std::regex_match(log, expected)) << log;
}

TEST_F(BrowserInstanceTest, GetActiveWithoutHtmlWindowsEndsEmpty) {
  CallHandler(Lksp_Navigate, {u"about:blank"});  // held before: dropped first
  CurrentScene().windows.clear();
  fake::Browser* files = CurrentScene().OpenWindow(nullptr);
  files->document = fake::PlainObject::Make();
  auto outcome = CallHandler(Lksp_GetActive, {});
  EXPECT_EQ(outcome.code, 0);
  EXPECT_FALSE(SharedBrowser());
}

TEST_F(BrowserInstanceTest, GetActiveReportsAWindowListThatCannotBeMade) {
  CurrentScene().shell_create_status = REGDB_E_CLASSNOTREG;
  auto outcome = CallHandler(Lksp_GetActive, {});
  EXPECT_EQ(outcome.code, 0);
  EXPECT_EQ(DebugLog(), "Lksp_GetActive: the list of browser windows cannot be made\n");
  std::filesystem::remove(log_path_);
  test_support::ScopedEnvironmentVariable detail("LARKSPUR_DEBUG_LOG_LEVEL", "trace");
  CallHandler(Lksp_GetActive, {});
  EXPECT_EQ(DebugLog(), "ListIE#CreateInstance error:80040154");
}

TEST_F(BrowserInstanceTest, GetActiveKeepsTheWindowPickedBeforeAFailure) {
  fake::Browser* first = CurrentScene().OpenWindow(fake::Document::Make());
  CurrentScene().OpenWindow(fake::Document::Make());
  // The first window's document is read and the window picked; the second read raises and ends the
  // walk.
  Calls().FailAt("IWebBrowser2::get_Document", 2, E_FAIL);
  auto outcome = CallHandler(Lksp_GetActive, {});
  EXPECT_EQ(outcome.code, 0);
  EXPECT_EQ(SharedBrowser().get(), static_cast<IWebBrowser2*>(first));
  EXPECT_FALSE(first->visible);  // the search ended before the window was shown
}

TEST_F(BrowserInstanceTest, IeQuitClosesTheWindowOnlyWhenQuitSucceeds) {
  // No window: nothing happens, twice in a row.
  EXPECT_EQ(CallHandler(Lksp_ieQuit, {}).code, 0);
  EXPECT_EQ(CallHandler(Lksp_ieQuit, {}).code, 0);

  CallHandler(Lksp_Navigate, {u"about:blank"});
  // Chosen after navigating, because Navigate clears the frame choice.
  fake::ChooseFrame("1");
  Calls().FailAt("IWebBrowser2::Quit", 1, E_FAIL);
  CallHandler(Lksp_ieQuit, {});
  // A failed Quit raises before the reference is reset, so the window stays available for the
  // second try below.
  EXPECT_EQ(SharedBrowser().get(), Window(0));

  auto outcome = CallHandler(Lksp_ieQuit, {});
  EXPECT_EQ(outcome.code, 0);
  EXPECT_FALSE(SharedBrowser());
  EXPECT_TRUE(CurrentScene().created[0]->disconnected);
  EXPECT_STREQ(FrameSelector().c_str(), "1");
}

TEST_F(BrowserInstanceTest, VersionNeedsNoBrowser) {
  auto outcome = CallHandler(Lksp_Version, {});
  EXPECT_EQ(outcome.code, 0);
  EXPECT_EQ(outcome.kind, DataKind::kText);
  EXPECT_EQ(outcome.text, u"BATA 1");
  EXPECT_EQ(outcome.host_change, 0);
  EXPECT_TRUE(Calls().Log().empty());
}

TEST_F(BrowserInstanceTest, HostFaultsNeverEscape) {
  struct Case {
    const char* name;
    FMX_ExternalFunctionHandler handler;
    // The list only refers to an array that lives as long as `cases`; a Case copied out of this
    // scope would be left with a dangling list.
    std::initializer_list<std::u16string_view> arguments;
  };
  const Case cases[] = {
      {"Lksp_Navigate", Lksp_Navigate, {u"about:blank"}},
      {"Lksp_Version", Lksp_Version, {}},
      {"Lksp_GetActive", Lksp_GetActive, {}},
      {"Lksp_URLDownloadToFile", Lksp_URLDownloadToFile, {u"", u"/nonexistent/larkspur.out"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto outcomes = fake::CallWithEveryHostFault(c.handler, c.arguments, [] {
      CurrentScene().windows.clear();
      CurrentScene().created.clear();
    });
    for (const auto& outcome : outcomes) {
      // A fault may strike at different points of a call, so the test accepts any of these codes
      // instead of expecting a particular one.
      EXPECT_TRUE(outcome.code == 0 || outcome.code == 1 || outcome.code == 2) << outcome.code;
    }
    SharedBrowser().reset();
  }
}

}  // namespace
