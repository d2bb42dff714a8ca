// Lksp_GetTitle, Lksp_Back, Lksp_Forward, Lksp_Reload, Lksp_Windows and Lksp_SelectWindow on
// the embedded engine, and the failures only the scripted browser produces.
#include <gtest/gtest.h>

#include "testing/fakes/engine_page_fixture.h"
#include "testing/fakes/page_fixture.h"

namespace {

using fake::CallHandler;
using fmx_host::DataKind;

class HistoryWindowsTest : public fake::EnginePageTest {
 protected:
  // Two pages seen one after the other in the shared window, the second with a frame.
  void OpenTwoPages() {
    // The title is read back as "First page": outer blanks go and the inner run with the line
    // break becomes one space.
    Open("<title> First \n page </title>", "first.html");
    WriteFile("inner.html", "<title>Inner</title>");
    Open("<title>Second</title><iframe src=inner.html></iframe>", "second.html");
  }
  // Keeps only the text. A test that has to tell an unset result from an empty title calls the
  // handler itself and looks at the kind.
  static std::u16string Title() { return CallHandler(Lksp_GetTitle, {}).text; }
};

TEST_F(HistoryWindowsTest, TitleOfTheDocumentOrOfTheChosenFrame) {
  OpenTwoPages();
  auto outcome = CallHandler(Lksp_GetTitle, {});
  fake::ExpectCleanCall(outcome);
  EXPECT_EQ(outcome.kind, DataKind::kText);
  EXPECT_EQ(outcome.text, u"Second");
  CallHandler(Lksp_TargetFrame, {u"0"});
  EXPECT_EQ(Title(), u"Inner");
  // The page has a single frame, at position 0, so 3 finds none and the title is left unset
  // instead of falling back to the top document's.
  CallHandler(Lksp_TargetFrame, {u"3"});
  EXPECT_EQ(CallHandler(Lksp_GetTitle, {}).kind, DataKind::kUnset);
}

TEST_F(HistoryWindowsTest, BackForwardAndReloadSayWhetherTheyMoved) {
  OpenTwoPages();
  struct Step {
    FMX_ExternalFunctionHandler move;
    const char16_t* answer;
    const char16_t* title;
  };
  // The steps build on each other. The window starts at the second of two entries: back moves to
  // the first, back again has nowhere to go and answers 0, forward returns to the second, and
  // forward again answers 0. Reload stays on its entry yet answers 1, because the answer only
  // tells whether the call returned S_OK.
  const Step steps[] = {
      {Lksp_Back, u"1", u"First page"}, {Lksp_Back, u"0", u"First page"},
      {Lksp_Forward, u"1", u"Second"},  {Lksp_Forward, u"0", u"Second"},
      {Lksp_Reload, u"1", u"Second"},
  };
  for (const Step& step : steps) {
    auto outcome = CallHandler(step.move, {});
    fake::ExpectCleanCall(outcome);
    EXPECT_EQ(outcome.kind, DataKind::kNumber);
    EXPECT_EQ(outcome.text, step.answer);
    // Lksp_GetTitle waits for the page first, so the title is read after the move has finished
    // loading.
    EXPECT_EQ(Title(), step.title);
  }
  // The frame choice stays, as after a click.
  CallHandler(Lksp_TargetFrame, {u"0"});
  CallHandler(Lksp_Reload, {});
  EXPECT_EQ(Title(), u"Inner");
}

TEST_F(HistoryWindowsTest, WindowsListsEveryWindowAndSelectWindowChoosesOne) {
  Open("<title>One</title>", "one.html");
  SharedBrowser().reset();
  Go(WriteFile("picture.png", "\x89PNG\r\n\x1a\n"));  // no HTML document: no title
  SharedBrowser().reset();
  Open("<title>Three</title><iframe></iframe>", "three.html");
  auto listing = CallHandler(Lksp_Windows, {});
  fake::ExpectCleanCall(listing);
  EXPECT_EQ(listing.text, u"0\tOne\tfile://" + Widen(PathOf("one.html")) + u"\n1\t\tfile://" +
                              Widen(PathOf("picture.png")) + u"\n2\tThree\tfile://" +
                              Widen(PathOf("three.html")));

  CallHandler(Lksp_TargetFrame, {u"0"});
  auto chosen = CallHandler(Lksp_SelectWindow, {u"0"});
  fake::ExpectCleanCall(chosen);
  EXPECT_EQ(chosen.text, u"1");
  EXPECT_EQ(Title(), u"One") << "a frame chosen in another window's page is forgotten";
  for (const char16_t* nowhere : {u"3", u"-1"}) {
    auto outcome = CallHandler(Lksp_SelectWindow, {nowhere});
    fake::ExpectCleanCall(outcome);
    EXPECT_EQ(outcome.kind, DataKind::kUnset);
  }
  EXPECT_EQ(Title(), u"One");

  engines::embedded::TestHook_QuitAllWindows();
  auto none = CallHandler(Lksp_Windows, {});
  EXPECT_EQ(none.kind, DataKind::kText);
  EXPECT_EQ(none.text, u"");
}

// No page is opened, so there is no shared browser and each handler stops in WaitForPage, before
// its own browser call.
TEST_F(HistoryWindowsTest, WithoutABrowserNothingIsSet) {
  for (FMX_ExternalFunctionHandler handler :
       {Lksp_GetTitle, Lksp_Back, Lksp_Forward, Lksp_Reload}) {
    auto outcome = CallHandler(handler, {});
    fake::ExpectCleanCall(outcome);
    EXPECT_EQ(outcome.kind, DataKind::kUnset);
  }
}

TEST_F(HistoryWindowsTest, LeaksAndHostFaults) {
  auto scene = [this] {
    SharedBrowser().reset();
    FrameSelector() = ArgumentBuffer{};
    engines::embedded::TestHook_QuitAllWindows();
    OpenTwoPages();
  };
  struct Call {
    FMX_ExternalFunctionHandler handler;
    std::initializer_list<std::u16string_view> arguments;
  };
  const Call calls[] = {{Lksp_GetTitle, {}}, {Lksp_Back, {}},    {Lksp_Forward, {}},
                        {Lksp_Reload, {}},   {Lksp_Windows, {}}, {Lksp_SelectWindow, {u"0"}}};
  for (const Call& call : calls) {
    scene();
    fake::ExpectCleanCall(CallHandler(call.handler, call.arguments));
    fake::ExpectHostFaultsContained(call.handler, call.arguments, scene);
  }
}

class ScriptedHistoryWindowsTest : public fake::PageTest {};

// A failure leaves the result unset, which keeps it apart from 0, the answer when there is no
// entry to go to.
TEST_F(ScriptedHistoryWindowsTest, AFailedMoveSetsNothing) {
  fake::Calls().FailAlways("IWebBrowser2::GoBack", E_FAIL);
  auto outcome = CallHandler(Lksp_Back, {});
  fake::ExpectCleanCall(outcome);
  EXPECT_EQ(outcome.kind, DataKind::kUnset);
  browser->history_answer = S_OK;
  EXPECT_EQ(CallHandler(Lksp_Forward, {}).text, u"1");
}

TEST_F(ScriptedHistoryWindowsTest, EntriesThatAreNoBrowserWindowKeepTheirPositions) {
  // The fixture's own browser is not in this list, so the plain object takes position 0, the empty
  // entry 1 and the real window 2. Both are skipped in the listing without moving the window up.
  auto& windows = fake::CurrentScene().windows;
  windows.push_back(fake::PlainObject::Make());
  windows.emplace_back();
  fake::Browser* last = fake::CurrentScene().OpenWindow(fake::Document::Make());
  last->location = u"about:last";
  auto listing = CallHandler(Lksp_Windows, {});
  fake::ExpectCleanCall(listing);
  EXPECT_EQ(listing.text, u"2\t\tabout:last");
  EXPECT_EQ(CallHandler(Lksp_SelectWindow, {u"0"}).kind, DataKind::kUnset);
  EXPECT_EQ(SharedBrowser().get(), static_cast<IWebBrowser2*>(browser.get()));
  EXPECT_EQ(CallHandler(Lksp_SelectWindow, {u"2"}).text, u"1");
  EXPECT_EQ(SharedBrowser().get(), static_cast<IWebBrowser2*>(last));
  EXPECT_TRUE(last->visible);
}

}  // namespace
