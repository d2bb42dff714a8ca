// Linked style sheets through the engine, from the loopback site: applied when they load (with
// their @import, their charset), ignored when they fail (a 404, a refused connection, a type that
// is not CSS); fetched only when the page's text is first read, and once for the page's life.
#include "engines/embedded/engine_test_fixture.h"
#include "testing/site/test_site.h"

namespace engines::embedded::testing {
namespace {

class StyleLoadingTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    ASSERT_TRUE(site_.start(folder().string())) << site_.error();
  }
  void TearDown() override {
    site_.stop();
    EngineTest::TearDown();
  }

  static std::string BodyText(IWebBrowser2* window) {
    ComPtr<IHTMLDocument2> document = DocumentOf<IHTMLDocument2>(window);
    ComPtr<IHTMLElement> body;
    EXPECT_EQ(document->get_body(body.put()), S_OK);
    return Read([&](BSTR* text) { return body->get_innerText(text); });
  }

  testsite::TestSite site_;
};

TEST_F(StyleLoadingTest, LinkedSheetsApplyAndFailedOnesAreIgnored) {
  WriteFile("site.css",
            "@import \"imported.css\";\n.a { display: none } .upper { text-transform: uppercase }");
  WriteFile("imported.css", ".b { display: none }");
  WriteFile("plain.css", ".c { display: none }");
  // A class name in windows-1252: the sheet's charset (from the transport) or the document's
  // encoding decides what it means.
  WriteFile("latin.css", ".caf\xE9 { display: none }");
  WriteFile("page.html",
            "<!DOCTYPE html><html><head>"
            "<link rel=stylesheet href=/site.css>"
            "<link rel=stylesheet href=/missing.css>"
            "<link rel=stylesheet href=\"/plain.css?type=text/plain\">"
            "<link rel=stylesheet href=\"/latin.css?charset=windows-1252\">"
            "<link rel=stylesheet href=\"http://127.0.0.1:1/refused.css\">"
            "</head><body><p class=a>A</p><p class=b>B</p><p class=c>C</p>"
            "<p class=caf\xC3\xA9>D</p><p class=upper>shown</p></body></html>");
  ComPtr<IWebBrowser2> window = OpenWindow();
  ASSERT_EQ(Navigate(window.get(), site_.url("/page.html")), S_OK);
  EXPECT_EQ(BodyText(window.get()), "C\n\nSHOWN");
  EXPECT_EQ(site_.requests_for("/missing.css").size(), 1u);
}

TEST_F(StyleLoadingTest, SheetsLoadWhenTextIsFirstReadAndOnce) {
  WriteFile("lazy.css", ".hide { display: none }");
  WriteFile("lazy.html",
            "<!DOCTYPE html><link rel=stylesheet href=lazy.css>"
            "<div id=d><p class=hide>hidden</p><p>seen</p></div>");
  ComPtr<IWebBrowser2> window = OpenWindow();
  ASSERT_EQ(Navigate(window.get(), site_.url("/lazy.html")), S_OK);
  // Reading markup needs no style.
  ComPtr<IHTMLElement> div = ById(window.get(), u"d");
  ASSERT_TRUE(div);
  Read([&](BSTR* html) { return div->get_outerHTML(html); });
  EXPECT_TRUE(site_.requests_for("/lazy.css").empty());
  // Text does; a change of the page computes the style again but fetches nothing again.
  EXPECT_EQ(BodyText(window.get()), "seen");
  ASSERT_EQ(div->put_innerHTML(Wide("<p class=hide>still hidden</p><p>new</p>").get()), S_OK);
  EXPECT_EQ(BodyText(window.get()), "new");
  EXPECT_EQ(site_.requests_for("/lazy.css").size(), 1u);
}

TEST_F(StyleLoadingTest, AnImportLoopEnds) {
  WriteFile("loop_a.css", "@import \"loop_b.css\"; .a { display: none }");
  WriteFile("loop_b.css", "@import \"loop_a.css\"; @import \"loop_b.css\"; .b { display: none }");
  WriteFile("loop.html",
            "<!DOCTYPE html><link rel=stylesheet href=loop_a.css><p class=a>A</p><p class=b>B</p>"
            "<p>C</p>");
  ComPtr<IWebBrowser2> window = OpenWindow();
  ASSERT_EQ(Navigate(window.get(), site_.url("/loop.html")), S_OK);
  EXPECT_EQ(BodyText(window.get()), "C");
  EXPECT_EQ(site_.requests_for("/loop_a.css").size(), 1u);
  EXPECT_EQ(site_.requests_for("/loop_b.css").size(), 1u);
}

}  // namespace
}  // namespace engines::embedded::testing
