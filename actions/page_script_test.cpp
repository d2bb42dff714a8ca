// Lksp_ExecScript: the embedded engine runs no script; the scripted browser stands for an engine
// that does (values, exceptions, promises that do not settle, the chosen frame).
#include <gtest/gtest.h>

#include "testing/fakes/engine_page_fixture.h"
#include "testing/fakes/page_fixture.h"
#include "testing/support/test_support.h"

namespace {

using fake::CallHandler;
using fmx_host::DataKind;

// Runs Lksp_ExecScript in two settings. On the embedded engine the call must end in error 9. On a
// fake page that claims to run scripts, the tests set script_status and script_value and check
// which text, error code or debug line the handler makes of them. Where LARKSPUR_DEBUG_LOG names a
// file, the whole log is compared, so a stray extra line fails the test too.
std::string DebugLogOf(const std::filesystem::path& log) { return fake::ReadWholeFile(log); }

class EnginePageScriptTest : public fake::EnginePageTest {};

TEST_F(EnginePageScriptTest, NoScriptIsAnErrorOfItsOwn) {
  const std::filesystem::path log = folder_ / "debug.log";
  test_support::ScopedEnvironmentVariable debug("LARKSPUR_DEBUG_LOG", log.string());
  Open("<p>x</p>");
  fake::HostCall call({u"document.title"});
  auto outcome = call.Run(Lksp_ExecScript);
  EXPECT_EQ(outcome.code, 9);
  EXPECT_EQ(outcome.kind, DataKind::kUnset);
  EXPECT_EQ(outcome.com_change, 0);
  EXPECT_EQ(DebugLogOf(log),
            "Lksp_ExecScript: the embedded engine runs no script: use --browser chromium\n");
  auto scene = [this] {
    SharedBrowser().reset();
    engines::embedded::TestHook_QuitAllWindows();
    Open("<p>x</p>");
  };
  // The last argument is the code expected of this call, which is an error even when the host
  // behaves.
  fake::ExpectHostFaultsContained(Lksp_ExecScript, {u"1"}, scene, 9);
}

class ScriptedPageScriptTest : public fake::PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    page->runs_script = true;
  }
  void TearDown() override {
    std::filesystem::remove(log_);
    PageTest::TearDown();
  }
  // The process id keeps test processes running side by side from sharing a log.
  std::filesystem::path log_ = std::filesystem::temp_directory_path() /
                               ("larkspur-functions-script-" + std::to_string(::getpid()));
};

TEST_F(ScriptedPageScriptTest, TheCompletionValueAsText) {
  page->script_value = u"42";
  auto number = CallHandler(Lksp_ExecScript, {u"6 * 7"});
  fake::ExpectCleanCall(number);
  EXPECT_EQ(number.kind, DataKind::kText);
  EXPECT_EQ(number.text, u"42");
  EXPECT_EQ(page->scripts_run, std::vector<std::u16string>{u"6 * 7"});
  // The handler still sets a result here, so the outcome is an empty text and not an unset one.
  page->script_value = nullptr;  // null or undefined
  auto nothing = CallHandler(Lksp_ExecScript, {u"undefined"});
  fake::ExpectCleanCall(nothing);
  EXPECT_EQ(nothing.kind, DataKind::kText);
  EXPECT_EQ(nothing.text, u"");
}

TEST_F(ScriptedPageScriptTest, AThrownExceptionAndAPromiseThatDoesNotSettle) {
  test_support::ScopedEnvironmentVariable debug("LARKSPUR_DEBUG_LOG", log_.string());
  struct Case {
    HRESULT status;
    const char16_t* value;
    int16_t code;
    const char* line;
  };
  // With DISP_E_EXCEPTION the value carries the exception's message, which the handler appends to
  // "the script threw: ". The other two statuses come without a value, and their messages are
  // fixed.
  const Case cases[] = {
      {DISP_E_EXCEPTION, u"ReferenceError: nope is not defined", 30,
       "Lksp_ExecScript: the script threw: ReferenceError: nope is not defined\n"},
      {E_ABORT, nullptr, 23,
       "Lksp_ExecScript: the script's promise did not settle within the wait limit\n"},
      {E_NOTIMPL, nullptr, 9,
       "Lksp_ExecScript: the embedded engine runs no script: use --browser chromium\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // Without this, the line logged by the case before could still be in the file and break the
    // exact comparison.
    std::filesystem::remove(log_);
    page->script_status = c.status;
    page->script_value = c.value;
    fake::HostCall call({u"nope"});
    auto outcome = call.Run(Lksp_ExecScript);
    EXPECT_EQ(outcome.code, c.code);
    EXPECT_EQ(outcome.kind, DataKind::kUnset);
    EXPECT_EQ(outcome.com_change, 0);
    EXPECT_EQ(DebugLogOf(log_), c.line);
  }
  std::filesystem::remove(log_);
  // The handler tests for none of this status by name, so it falls through to the general Check.
  page->script_status = RPC_E_DISCONNECTED;  // any other failure: quietly empty
  fake::ExpectCleanCall(CallHandler(Lksp_ExecScript, {u"1"}));
}

TEST_F(ScriptedPageScriptTest, TheChosenFrameRunsIt) {
  auto frame = fake::Document::Make();
  // SetUp set this flag on the main page only, so the frame needs its own.
  frame->runs_script = true;
  frame->script_value = u"framed";
  page->AddFrame(frame);
  fake::ChooseFrame("0");
  EXPECT_EQ(CallHandler(Lksp_ExecScript, {u"location.href"}).text, u"framed");
  // Shows that the script went to the frame alone, not to the page as well.
  EXPECT_TRUE(page->scripts_run.empty());
  EXPECT_EQ(frame->scripts_run.size(), 1u);
}

TEST_F(ScriptedPageScriptTest, HostFaults) {
  page->script_value = u"x";
  fake::ExpectHostFaultsContained(Lksp_ExecScript, {u"'x'"}, [] {});
}

}  // namespace
