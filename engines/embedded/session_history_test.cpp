// A window's session history against the loopback test site, which records what is fetched:
// back and forward, a POST answer shown again without posting, reload, fragments, and the
// entries ahead dropped by a new navigation.
#include "engines/embedded/engine_test_fixture.h"
#include "testing/site/test_site.h"

namespace engines::embedded::testing {
namespace {

class SessionHistoryTest : public EngineTest {
 protected:
  void SetUp() override {
    // The base fixture is set up first because WriteFile and folder() are used right after it. The
    // pages are written before the site starts on that folder, and the window is opened last.
    EngineTest::SetUp();
    WriteFile("a.html",
              "<title>A</title><form id=f method=post action=/echo>"
              "<input name=q value=first></form><a id=frag href=#part>part</a>");
    WriteFile("b.html", "<title>B</title>");
    ASSERT_TRUE(site_.start(folder().string())) << site_.error();
    window_ = OpenWindow();
  }
  void TearDown() override {
    // The result is not checked because AClosedWindowAnswersDisconnected has already quit the
    // window by the time this runs. The window is released before the site stops, and the base
    // fixture goes last, in reverse of SetUp.
    window_->Quit();
    window_.reset();
    site_.stop();
    EngineTest::TearDown();
  }

  std::string Address() {
    return Read([&](BSTR* s) { return window_->get_LocationURL(s); });
  }
  // Takes the path alone, without a query. The count covers the whole test, so each expected
  // number below includes the fetches of earlier steps.
  size_t Fetches(const std::string& path) { return site_.requests_for(path).size(); }

  testsite::TestSite site_;
  ComPtr<IWebBrowser2> window_;
};

TEST_F(SessionHistoryTest, APostAnswerComesBackAsShownWithoutPostingAgain) {
  ASSERT_EQ(Navigate(window_.get(), site_.url("/a.html")), S_OK);
  ComPtr<IHTMLFormElement> form;
  ASSERT_EQ(ById(window_.get(), u"f").As(&form), S_OK);
  ASSERT_EQ(form->submit(), S_OK);
  ASSERT_EQ(Navigate(window_.get(), site_.url("/b.html")), S_OK);
  // Fixes the starting point: one post so far, from submit(). The same count after back and reload
  // proves that neither of them posted.
  ASSERT_EQ(Fetches("/echo"), 1u);

  EXPECT_EQ(window_->GoBack(), S_OK);
  EXPECT_EQ(Address(), site_.url("/echo"));
  ComPtr<IHTMLElement> body = ById(window_.get(), u"body");
  ASSERT_TRUE(body);
  EXPECT_EQ(Read([&](BSTR* s) { return body->get_innerText(s); }), "q=first");
  EXPECT_EQ(window_->Refresh(), S_OK);
  EXPECT_TRUE(ById(window_.get(), u"body"));
  EXPECT_EQ(Fetches("/echo"), 1u) << "neither back nor reload posts again";

  EXPECT_EQ(window_->GoBack(), S_OK);
  EXPECT_EQ(Address(), site_.url("/a.html"));
  // One fetch came from the first Navigate and the second from this GoBack, unlike the post
  // answer, which was shown without a request.
  EXPECT_EQ(Fetches("/a.html"), 2u) << "a page got by GET is loaded again";
  // S_FALSE means there is no entry to move to. The window then stays where it is, as the
  // unchanged address shows.
  EXPECT_EQ(window_->GoBack(), S_FALSE) << "the first about:blank is no entry";
  EXPECT_EQ(Address(), site_.url("/a.html"));

  // Two steps, from a.html over the post answer to b.html. Going back has not dropped the entries
  // ahead.
  EXPECT_EQ(window_->GoForward(), S_OK);
  EXPECT_EQ(window_->GoForward(), S_OK);
  EXPECT_EQ(Address(), site_.url("/b.html"));
  EXPECT_EQ(window_->GoForward(), S_FALSE);
  EXPECT_EQ(window_->Refresh(), S_OK);
  // The three fetches are the first Navigate, the second GoForward and the Refresh.
  EXPECT_EQ(Fetches("/b.html"), 3u);
}

TEST_F(SessionHistoryTest, ANewNavigationDropsTheEntriesAhead) {
  for (const char* path : {"/a.html", "/b.html", "/echo?third"})
    ASSERT_EQ(Navigate(window_.get(), site_.url(path)), S_OK);
  // Two steps back from the third entry stand on a.html, with b.html and the third address ahead.
  // Navigating from here must leave just a.html and the new address, so forward finds nothing and
  // back reaches a.html.
  ASSERT_EQ(window_->GoBack(), S_OK);
  ASSERT_EQ(window_->GoBack(), S_OK);
  ASSERT_EQ(Navigate(window_.get(), site_.url("/echo?new")), S_OK);
  EXPECT_EQ(window_->GoForward(), S_FALSE);
  ASSERT_EQ(window_->GoBack(), S_OK);
  EXPECT_EQ(Address(), site_.url("/a.html"));
}

TEST_F(SessionHistoryTest, FragmentsAreEntriesOfTheSameDocument) {
  ASSERT_EQ(Navigate(window_.get(), site_.url("/a.html")), S_OK);
  // The pointer is kept through all the moves, so that the last check can compare identity and
  // show that the document was not rebuilt.
  ComPtr<IHTMLElement> link = ById(window_.get(), u"frag");
  ASSERT_EQ(link->click(), S_OK);
  EXPECT_EQ(Address(), site_.url("/a.html#part"));
  EXPECT_EQ(window_->GoBack(), S_OK);
  EXPECT_EQ(Address(), site_.url("/a.html"));
  EXPECT_EQ(window_->GoForward(), S_OK);
  EXPECT_EQ(Address(), site_.url("/a.html#part"));
  EXPECT_EQ(Fetches("/a.html"), 1u) << "moving between fragments loads nothing";
  // The element taken before is still the page's own.
  EXPECT_EQ(ById(window_.get(), u"frag").get(), link.get());
}

TEST_F(SessionHistoryTest, AClosedWindowAnswersDisconnected) {
  ASSERT_EQ(Navigate(window_.get(), site_.url("/a.html")), S_OK);
  // window_ still holds its reference after Quit, so the object can be called although its window
  // is closed. The history methods and Refresh must then report the lost connection.
  ASSERT_EQ(window_->Quit(), S_OK);
  EXPECT_EQ(window_->GoBack(), RPC_E_DISCONNECTED);
  EXPECT_EQ(window_->GoForward(), RPC_E_DISCONNECTED);
  EXPECT_EQ(window_->Refresh(), RPC_E_DISCONNECTED);
}

}  // namespace
}  // namespace engines::embedded::testing
