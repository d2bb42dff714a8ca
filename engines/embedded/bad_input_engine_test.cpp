// Hostile pages and servers through the window: deep nesting, oversized and truncated answers, a
// stalled server, frames that include each other, invalid bytes in every encoding. Each ends in
// a complete page (an error page where the load failed), within bounded time, without a crash.
#include "engines/embedded/browsing_context.h"
#include "engines/embedded/engine_test_fixture.h"
#include "testing/site/test_site.h"

namespace engines::embedded::testing {
namespace {

// Serves the fixture's own folder from a local test server, so a page written with WriteFile is
// reached through site_.url, next to server routes such as /big and /stall.
class EngineBadInputTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // A fatal failure here makes GoogleTest skip the test body but still run TearDown, so stop()
    // is also called on a server that did not start.
    ASSERT_TRUE(site_.start(folder().string())) << site_.error();
  }
  void TearDown() override {
    // Runs after each test of the class, so the tiny limits one test sets cannot reach the tests
    // after it.
    TestHook_UseDefaultFetchLimits();
    site_.stop();
    EngineTest::TearDown();
  }

  static void ExpectComplete(IWebBrowser2* window) {
    READYSTATE state = READYSTATE_UNINITIALIZED;
    VARIANT_BOOL busy = VARIANT_TRUE;
    EXPECT_EQ(window->get_ReadyState(&state), S_OK);
    EXPECT_EQ(window->get_Busy(&busy), S_OK);
    EXPECT_EQ(state, READYSTATE_COMPLETE);
    EXPECT_EQ(busy, VARIANT_FALSE);
  }

  static std::string Title(IWebBrowser2* window) {
    return Read([&](BSTR* s) { return window->get_LocationName(s); });
  }

  testsite::TestSite site_;
};

TEST_F(EngineBadInputTest, HundredThousandNestedElements) {
  std::string page;
  // No div is closed, so each opens inside the one before: 100,000 levels asked for by about 500
  // KB of text.
  for (int i = 0; i < 100000; ++i) page += "<div>";
  page += "<span id=deep>x</span>";
  ComPtr<IWebBrowser2> window = OpenPage(page);
  ExpectComplete(window.get());
  // Where the deepest content lands is the tree's nesting rule (tested with the tree); here the
  // page must load, walk and serialize without exhausting the stack.
  ComPtr<IHTMLElementCollection> divs;
  ASSERT_EQ(DocumentOf<IHTMLDocument3>(window.get())
                ->getElementsByTagName(BStr(u"div").get(), divs.put()),
            S_OK);
  LONG count = 0;
  ASSERT_EQ(divs->get_length(&count), S_OK);
  EXPECT_GT(count, 0);
  ComPtr<IHTMLElement> body;
  ASSERT_EQ(DocumentOf<IHTMLDocument2>(window.get())->get_body(body.put()), S_OK);
  EXPECT_FALSE(Read([&](BSTR* s) { return body->get_outerHTML(s); }).empty());
}

// Pages whose parse once grew with the square of their size (100,000 attributes took 36 s, far
// past any wait limit): each loads whole, and the element keeps its first 8,192 attributes.
TEST_F(EngineBadInputTest, PagesThatWereQuadraticToParseLoad) {
  // The id comes first so that it stays among the attributes kept, and ById can find the element.
  std::string attributes = "<div id=many";
  for (int i = 0; i < 100000; ++i) attributes += " a" + std::to_string(i) + "=" + std::to_string(i);
  attributes += ">x</div>";
  std::string long_value = "<div id=many title='" + std::string(20'000'000, 'v') + "'>x</div>";
  // Each round adds a text and a comment, 400,000 siblings in all; the comment keeps neighbouring
  // texts from joining into one node.
  std::string siblings = "<div id=many>";
  for (int i = 0; i < 200000; ++i) siblings += "t<!---->";
  std::string forms = "<div id=many></div>";
  for (int i = 0; i < 100000; ++i) forms += "<form><input name=q" + std::to_string(i) + "></form>";
  for (const std::string& page : {attributes, long_value, siblings, forms}) {
    ComPtr<IWebBrowser2> window = OpenPage(page);
    ExpectComplete(window.get());
    ComPtr<IHTMLElement> many = ById(window.get(), u"many");
    // Forty characters are enough to tell the four pages apart without printing 20 million of
    // them.
    ASSERT_TRUE(many) << page.substr(0, 40);
  }
  ComPtr<IWebBrowser2> window = OpenPage(attributes);
  ComPtr<IHTMLElement> many = ById(window.get(), u"many");
  ASSERT_TRUE(many);
  Variant kept, dropped;
  // The id is the first attribute and a0 the second, so a8190 is number 8,192, the last one kept;
  // a99999 is number 100,001 and must be gone.
  ASSERT_EQ(many->getAttribute(BStr(u"a8190").get(), 0, kept.put()), S_OK);
  EXPECT_EQ(kept.type(), VT_BSTR);
  ASSERT_EQ(many->getAttribute(BStr(u"a99999").get(), 0, dropped.put()), S_OK);
  EXPECT_NE(dropped.type(), VT_BSTR);
}

TEST_F(EngineBadInputTest, OversizedTruncatedAndStalledAnswersGiveErrorPages) {
  net::FetchLimits limits;
  // 1 << 20 is 1,048,576 bytes, so the 2,000,000 asked of /big are too many while the 1,000 at the
  // end fit. The 400 ms timeouts bound the wait for /stall.
  limits.max_bytes = 1 << 20;
  limits.total_timeout_ms = 400;
  limits.connect_timeout_ms = 400;
  TestHook_UseFetchLimits(limits);
  ComPtr<IWebBrowser2> window = OpenWindow();
  for (std::string path : {"/big?bytes=2000000", "/truncated", "/stall", "/redirect-loop"}) {
    SCOPED_TRACE(path);
    ASSERT_EQ(Navigate(window.get(), site_.url(path)), S_OK);
    ExpectComplete(window.get());
    EXPECT_EQ(Title(window.get()), "Page could not be loaded");
    // The four error pages share one title and one window, so only the address proves that this
    // round's page replaced the last one.
    EXPECT_EQ(Read([&](BSTR* s) { return window->get_LocationURL(s); }), site_.url(path));
  }
  // Within the limit the same route loads.
  ASSERT_EQ(Navigate(window.get(), site_.url("/big?bytes=1000")), S_OK);
  EXPECT_NE(Title(window.get()), "Page could not be loaded");
}

TEST_F(EngineBadInputTest, AHundredMegabytePageStopsAtTheDefaultSizeLimit) {
  ComPtr<IWebBrowser2> window = OpenWindow();
  // This asks for 104,857,600 bytes. The test sets no limits, so the fetcher's defaults decide.
  std::string url = site_.url("/big?bytes=" + std::to_string(100 << 20));
  ASSERT_EQ(Navigate(window.get(), url), S_OK);
  ExpectComplete(window.get());
  EXPECT_EQ(Title(window.get()), "Page could not be loaded");
}

TEST_F(EngineBadInputTest, FramesThatIncludeEachOtherStop) {
  WriteFile("a.html", "<p>a</p><iframe src=b.html></iframe>");
  // This page names the page around it and itself. ShowsAddressInChain finds both addresses
  // already on show, so LoadFrames fetches neither again.
  WriteFile("b.html", "<p>b</p><iframe src=a.html></iframe><frame src=b.html>");
  ComPtr<IWebBrowser2> window = OpenWindow();
  ASSERT_EQ(Navigate(window.get(), site_.url("/a.html")), S_OK);
  ExpectComplete(window.get());
  EXPECT_EQ(site_.requests_for("/a.html").size(), 1u);
  EXPECT_EQ(site_.requests_for("/b.html").size(), 1u);
}

TEST_F(EngineBadInputTest, ManyFramesLoadUpToTheBound) {
  WriteFile("small.html", "<p>small</p>");
  std::string page;
  for (int i = 0; i < 20000; ++i)
    page += "<iframe src=small.html?" + std::to_string(i) + "></iframe>";
  WriteFile("many.html", page);
  ComPtr<IWebBrowser2> window = OpenWindow();
  ASSERT_EQ(Navigate(window.get(), site_.url("/many.html")), S_OK);
  ExpectComplete(window.get());
  // One FrameBudget serves the whole navigation, and LoadFrames stops once it is spent. The
  // addresses differ only in their query, which this count by path ignores.
  EXPECT_EQ(site_.requests_for("/small.html").size(), size_t{kMaxFramesPerNavigation});
  ComPtr<IHTMLFramesCollection2> frames;
  ASSERT_EQ(DocumentOf<IHTMLDocument2>(window.get())->get_frames(frames.put()), S_OK);
  LONG length = 0;
  ASSERT_EQ(frames->get_length(&length), S_OK);
  EXPECT_EQ(length, 20000);
  // A frame past the bound is there, empty.
  Variant index = Variant::Int32(19999), frame;
  ASSERT_EQ(frames->item(index.get(), frame.put()), S_OK);
  ComPtr<IHTMLWindow2> frame_window;
  ASSERT_EQ(ComPtr<IDispatch>(frame.get()->pdispVal).As(&frame_window), S_OK);
  ComPtr<IHTMLDocument2> blank;
  ASSERT_EQ(frame_window->get_document(blank.put()), S_OK);
  EXPECT_EQ(Read([&](BSTR* s) { return blank->get_URL(s); }), "about:blank");
}

TEST_F(EngineBadInputTest, InvalidBytesInEveryEncoding) {
  const char* encodings[] = {"UTF-8",  "windows-1252", "ISO-8859-2", "KOI8-R",          "Shift_JIS",
                             "EUC-JP", "ISO-2022-JP",  "GBK",        "gb18030",         "Big5",
                             "EUC-KR", "UTF-16LE",     "UTF-16BE",   "no-such-encoding"};
  // The explicit length is needed because the text holds a zero byte, where a plain C string would
  // end.
  const std::string bytes(
      "<p id=p>\xff\xfe\x80\x81\x82\xa0\xe0\x1b$B\x1b(J\xc3\x28\xed\xa0\x80\x00z"
      "<form id=f action=/echo><input name=q value='\x81\xff'></form>",
      80);
  WriteFile("bad.html", bytes);
  ComPtr<IWebBrowser2> window = OpenWindow();
  for (const char* encoding : encodings) {
    SCOPED_TRACE(encoding);
    ASSERT_EQ(Navigate(window.get(), site_.url("/bad.html?charset=") + encoding), S_OK);
    ExpectComplete(window.get());
    ComPtr<IHTMLElement> body;
    ASSERT_EQ(DocumentOf<IHTMLDocument2>(window.get())->get_body(body.put()), S_OK);
    ASSERT_TRUE(body);
    // The results are not compared, since the same bytes may decode differently from one encoding
    // to the next.
    Read([&](BSTR* s) { return body->get_innerText(s); });
    Read([&](BSTR* s) { return body->get_outerHTML(s); });
    // Submitting what was decoded encodes it again without failing.
    if (ComPtr<IHTMLElement> form = ById(window.get(), u"f")) {
      // The form may be absent: read as UTF-16, the ASCII markup pairs up into other characters
      // and gives no such element.
      ComPtr<IHTMLFormElement> f;
      ASSERT_EQ(form.As(&f), S_OK);
      EXPECT_EQ(f->submit(), S_OK);
    }
  }
}

}  // namespace
}  // namespace engines::embedded::testing
