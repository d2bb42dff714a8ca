// Lksp_WaitFor: on the embedded engine, whose pages change only by what the caller does, and on
// a scripted page that changes by itself between polls.
#include <gtest/gtest.h>

#include "testing/fakes/engine_page_fixture.h"
#include "testing/fakes/page_fixture.h"

namespace {

using fake::CallHandler;
using fmx_host::DataKind;

class WaitForTest : public fake::EnginePageTest {};

TEST_F(WaitForTest, AnswersOnceThePageHasLoaded) {
  Open("<p class=ready>x</p>");
  struct Case {
    const char16_t* selector;
    const char16_t* seconds;
    const char16_t* answer;
  };
  const Case cases[] = {{u"p.ready", u"5", u"1"}, {u"p.ready", u"0", u"1"}, {u"div", u"0", u"0"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(fake::Narrow(c.selector));
    auto outcome = CallHandler(Lksp_WaitFor, {c.selector, c.seconds});
    fake::ExpectCleanCall(outcome);
    EXPECT_EQ(outcome.kind, DataKind::kNumber);
    EXPECT_EQ(outcome.text, c.answer);
  }
  EXPECT_EQ(CallHandler(Lksp_WaitFor, {u"p", u"-1"}).code, 17);
  EXPECT_EQ(CallHandler(Lksp_WaitFor, {u"p[", u"1"}).code, 12);
  SharedBrowser().reset();
  EXPECT_EQ(CallHandler(Lksp_WaitFor, {u"p", u"1"}).kind, DataKind::kUnset);
}

TEST_F(WaitForTest, LeaksAndHostFaults) {
  auto scene = [this] {
    SharedBrowser().reset();
    engines::embedded::TestHook_QuitAllWindows();
    Open("<p>x</p>");
  };
  scene();
  fake::ExpectHostFaultsContained(Lksp_WaitFor, {u"p", u"3"}, scene);
  fake::ExpectHostFaultsContained(Lksp_WaitFor, {u"div", u"3"}, scene);
}

class ScriptedWaitForTest : public fake::PageTest {
 protected:
  // The element turns up at the third look-up.
  void AppearAtThirdLookUp() {
    fake::Element* late = page->Add(u"p");
    page->select = [this, late](const std::u16string&) {
      ++look_ups;
      std::vector<ComPtr<fake::Element>> found;
      if (look_ups >= 3) found.push_back(ComPtr<fake::Element>(late));
      return found;
    };
  }
  int look_ups = 0;
};

TEST_F(ScriptedWaitForTest, APageThatRunsScriptIsAskedAgainUntilTheElementIsThere) {
  AppearAtThirdLookUp();
  page->runs_script = true;
  auto outcome = CallHandler(Lksp_WaitFor, {u"p", u"30"});
  fake::ExpectCleanCall(outcome);
  EXPECT_EQ(outcome.text, u"1");
  EXPECT_EQ(look_ups, 3);
}

TEST_F(ScriptedWaitForTest, APageThatRunsNoScriptIsAskedOnce) {
  AppearAtThirdLookUp();
  auto outcome = CallHandler(Lksp_WaitFor, {u"p", u"30"});
  fake::ExpectCleanCall(outcome);
  EXPECT_EQ(outcome.text, u"0");
  EXPECT_EQ(look_ups, 1);
}

TEST_F(ScriptedWaitForTest, NoTimeLeftMeansOneLookUp) {
  AppearAtThirdLookUp();
  page->runs_script = true;
  EXPECT_EQ(CallHandler(Lksp_WaitFor, {u"p", u"0"}).text, u"0");
  EXPECT_EQ(look_ups, 1);
}

}  // namespace
