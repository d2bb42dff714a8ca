// Lksp_Screenshot and Lksp_Dialog: the embedded engine draws nothing and opens no dialogs; the
// scripted browser stands for one that does.
#include <gtest/gtest.h>

#include "testing/fakes/engine_page_fixture.h"
#include "testing/fakes/page_fixture.h"
#include "testing/support/test_support.h"

namespace {

using fake::CallHandler;
using fmx_host::DataKind;

class EngineScreenshotDialogTest : public fake::EnginePageTest {};

TEST_F(EngineScreenshotDialogTest, NoRenderingAndNoDialogs) {
  const std::filesystem::path log = folder_ / "debug.log";
  test_support::ScopedEnvironmentVariable debug("LARKSPUR_DEBUG_LOG", log.string());
  Open("<p>x</p>");
  fake::HostCall call({Widen(PathOf("shot.png")), u"1"});
  auto shot = call.Run(Lksp_Screenshot);
  EXPECT_EQ(shot.code, 9);
  EXPECT_EQ(shot.kind, DataKind::kUnset);
  EXPECT_EQ(shot.com_change, 0);
  EXPECT_EQ(fake::ReadWholeFile(log.string()),
            "Lksp_Screenshot: the embedded engine draws no pictures: use --browser chromium\n");
  EXPECT_FALSE(std::filesystem::exists(PathOf("shot.png")));

  auto dialog = CallHandler(Lksp_Dialog, {});
  fake::ExpectCleanCall(dialog);
  EXPECT_EQ(dialog.kind, DataKind::kText);
  EXPECT_EQ(dialog.text, u"");

  auto scene = [this] {
    SharedBrowser().reset();
    engines::embedded::TestHook_QuitAllWindows();
    Open("<p>x</p>");
  };
  fake::ExpectHostFaultsContained(Lksp_Screenshot, {Widen(PathOf("s.png")), u"0"}, scene, 9);
  fake::ExpectHostFaultsContained(Lksp_Dialog, {}, scene);
}

class ScriptedScreenshotDialogTest : public fake::PageTest {};

TEST_F(ScriptedScreenshotDialogTest, TheFileOrTheFailureAsANumber) {
  browser->screenshot_answer = S_OK;
  auto whole = CallHandler(Lksp_Screenshot, {u"/tmp/page.png", u"1"});
  fake::ExpectCleanCall(whole);
  EXPECT_EQ(whole.text, u"0");
  CallHandler(Lksp_Screenshot, {u"/tmp/view.png", u"0"});
  using Shots = std::vector<std::pair<std::u16string, bool>>;
  EXPECT_EQ(browser->screenshots, (Shots{{u"/tmp/page.png", true}, {u"/tmp/view.png", false}}));
  browser->screenshot_answer = E_ACCESSDENIED;
  EXPECT_EQ(CallHandler(Lksp_Screenshot, {u"/root/x.png", u"0"}).text, u"-2147024891");
  for (auto arguments :
       {std::vector<std::u16string>{u"", u"0"}, std::vector<std::u16string>{u"/tmp/x.png", u"2"},
        std::vector<std::u16string>{u"/tmp/x.png", u"-1"}}) {
    auto outcome = CallHandler(Lksp_Screenshot, {arguments[0], arguments[1]});
    EXPECT_EQ(outcome.code, 17);
    EXPECT_EQ(outcome.kind, DataKind::kUnset);
  }
  EXPECT_EQ(browser->screenshots.size(), 3u) << "a meaningless call draws nothing";
}

TEST_F(ScriptedScreenshotDialogTest, TheLastDialogAndItsAnswer) {
  browser->dialog_kind = u"confirm";
  browser->dialog_message = u"Delete 3 rows?";
  browser->dialog_answer = u"accepted";
  auto outcome = CallHandler(Lksp_Dialog, {});
  fake::ExpectCleanCall(outcome);
  EXPECT_EQ(outcome.text, u"confirm: Delete 3 rows? -> accepted");
  browser->dialog_kind = u"prompt";
  browser->dialog_message = u"Your name?";
  browser->dialog_answer = u"accepted: Ada";
  EXPECT_EQ(CallHandler(Lksp_Dialog, {}).text, u"prompt: Your name? -> accepted: Ada");
  SharedBrowser().reset();
  EXPECT_EQ(CallHandler(Lksp_Dialog, {}).kind, DataKind::kUnset);
}

}  // namespace
