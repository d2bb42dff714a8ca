// The browser functions on the embedded engine: real windows, pages, frames and downloads.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "testing/fakes/engine_page_fixture.h"

namespace {

using fake::CallHandler;
using fmx_host::DataKind;

// Pages are files written by WriteFile, which returns the address to navigate to. Resetting
// SharedBrowser() drops the shared reference but leaves the window open, which is how a test gets
// several windows.
class EngineBrowserTest : public fake::EnginePageTest {};

TEST_F(EngineBrowserTest, NavigateShowsThePageAndGetUrlReportsIt) {
  const std::string url = WriteFile("a.html", "<title>A</title><p>a</p>");
  Go(url);
  auto outcome = CallHandler(Lksp_GetURL, {});
  fake::ExpectCleanCall(outcome);
  EXPECT_EQ(outcome.text, Widen(url));
  EXPECT_EQ(CallHandler(Lksp_GetHTMLItem, {u"p", u"0", u"1"}).text, u"a");
}

TEST_F(EngineBrowserTest, NavigateAfterTheUserClosedTheWindowOpensANewOne) {
  Open("<p>first</p>", "first.html");
  ComPtr<IWebBrowser2> closed = SharedBrowser();
  ASSERT_TRUE(engines::embedded::TestHook_CloseWindow(closed.get()));
  Go(WriteFile("second.html", "<p>second</p>"));
  EXPECT_NE(SharedBrowser().get(), closed.get());
  EXPECT_EQ(CallHandler(Lksp_GetHTMLItem, {u"p", u"0", u"1"}).text, u"second");
}

TEST_F(EngineBrowserTest, GetActiveTakesTheLastHtmlWindow) {
  Open("<p>one</p>", "one.html");
  ComPtr<IWebBrowser2> first = SharedBrowser();
  SharedBrowser().reset();
  Go(WriteFile("two.html", "<p>two</p>"));
  ComPtr<IWebBrowser2> second = SharedBrowser();
  SharedBrowser().reset();
  // A window showing an image has no HTML document and is passed over.
  Go(WriteFile("picture.png", "\x89PNG\r\n\x1a\n"));
  // Without this reset the shared window would still be the picture's, and the test could not tell
  // a window found by Lksp_GetActive from one left over.
  SharedBrowser().reset();

  fake::ExpectCleanCall(CallHandler(Lksp_GetActive, {}));
  EXPECT_EQ(SharedBrowser().get(), second.get());
  EXPECT_EQ(CallHandler(Lksp_GetHTMLItem, {u"p", u"0", u"1"}).text, u"two");
}

TEST_F(EngineBrowserTest, IeQuitClosesTheWindow) {
  Open("<p>x</p>");
  // A reference of the test's own outlives the handler's reset. The failing get_Busy then shows
  // that the window itself is gone, not merely the shared pointer.
  ComPtr<IWebBrowser2> window = SharedBrowser();
  fake::ExpectCleanCall(CallHandler(Lksp_ieQuit, {}));
  EXPECT_FALSE(SharedBrowser());
  VARIANT_BOOL busy = VARIANT_FALSE;
  EXPECT_TRUE(FAILED(window->get_Busy(&busy)));
  EXPECT_EQ(CallHandler(Lksp_GetURL, {}).kind, DataKind::kUnset);
}

TEST_F(EngineBrowserTest, TargetFrameSwitchesEveryElementFunctionToTheFrame) {
  // The frame files have to exist before Open loads the page that names them.
  WriteFile("left.html", "<h1>Left</h1>");
  WriteFile("right.html", "<h1>Right</h1><input name=q>");
  Open("<h1>Top</h1><iframe src=left.html></iframe><iframe src=right.html></iframe>");
  struct Case {
    const char16_t* choice;
    const char16_t* heading;  // null: no result
  };
  // Choices are positions, not names: "right" has no leading digits, counts as 0 and gives the
  // left frame. "2" is one past the last frame, so the element function sets no result.
  const Case cases[] = {
      {u"", u"Top"}, {u"0", u"Left"}, {u"1", u"Right"}, {u"right", u"Left"}, {u"2", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(fake::Narrow(c.choice));
    CallHandler(Lksp_TargetFrame, {c.choice});
    auto outcome = CallHandler(Lksp_GetHTMLItem, {u"h1", u"0", u"1"});
    fake::ExpectCleanCall(outcome);
    if (c.heading) {
      EXPECT_EQ(outcome.text, c.heading);
    } else {
      EXPECT_EQ(outcome.kind, DataKind::kUnset);
    }
  }
  // The input exists only in right.html, so reading the text back needs both the writing and the
  // reading function to work in frame 1.
  CallHandler(Lksp_TargetFrame, {u"1"});
  CallHandler(Lksp_InputText, {u"", u"q", u"in the frame"});
  EXPECT_EQ(CallHandler(Lksp_GetInputTagText, {u"", u"q"}).text, u"in the frame");
  // The address stays the window's own; navigating forgets the frame.
  EXPECT_THAT(fake::Narrow(CallHandler(Lksp_GetURL, {}).text), ::testing::EndsWith("page.html"));
  Go(WriteFile("next.html", "<h1>Next</h1>"));
  EXPECT_TRUE(FrameSelector().empty());
  EXPECT_EQ(CallHandler(Lksp_GetHTMLItem, {u"h1", u"0", u"1"}).text, u"Next");
}

TEST_F(EngineBrowserTest, DownloadSavesTheFileOrReportsTheFailure) {
  WriteFile("report.csv", "a,b\n1,2\n");
  const std::string target = PathOf("saved.csv");
  auto saved =
      CallHandler(Lksp_URLDownloadToFile, {Widen(Site().url("/report.csv")), Widen(target)});
  fake::ExpectCleanCall(saved);
  EXPECT_EQ(saved.kind, DataKind::kNumber);
  // The number is the status of the download, and S_OK is 0. A failing HRESULT has its top bit
  // set, so as a signed 32-bit number it is negative, which the checks for a leading minus sign
  // below rely on.
  EXPECT_EQ(saved.text, u"0");
  EXPECT_EQ(fake::ReadWholeFile(target), "a,b\n1,2\n");

  // A failure gives the status as a negative number and keeps the file already there.
  const char16_t* failing[] = {u"/status?code=404", u"/truncated"};
  // The download above left a good copy at `target`, so both failures have a file to lose; its
  // content must be the same afterwards.
  for (const char16_t* path : failing) {
    SCOPED_TRACE(fake::Narrow(path));
    auto failed =
        CallHandler(Lksp_URLDownloadToFile, {Widen(Site().url(fake::Narrow(path))), Widen(target)});
    fake::ExpectCleanCall(failed);
    EXPECT_EQ(failed.kind, DataKind::kNumber);
    EXPECT_EQ(failed.text.substr(0, 1), u"-");
    EXPECT_EQ(fake::ReadWholeFile(target), "a,b\n1,2\n");
  }
  // An empty address fails like the others, with a negative number, and must not leave a new file
  // behind.
  auto refused = CallHandler(Lksp_URLDownloadToFile, {u"", Widen(PathOf("never.csv"))});
  EXPECT_EQ(refused.text.substr(0, 1), u"-");
  EXPECT_FALSE(std::filesystem::exists(PathOf("never.csv")));
}

}  // namespace
