// Typed addresses, data: and about: pages, and the page a response makes.
#include "engines/embedded/navigation.h"

#include <gtest/gtest.h>

#include "engines/embedded/engine_test_fixture.h"
#include "web/html/html_parser.h"
#include "web/html/serializer.h"

namespace engines::embedded::testing {
namespace {

TEST(AddressFromUserInput, ReadsAddressesAsAnAddressBarDoes) {
  const std::pair<const char*, const char*> cases[] = {
      {"", "about:blank"},
      {"   ", "about:blank"},
      {"  http://Example.COM:80/a b ", "http://example.com/a%20b"},
      {"/tmp/page one.html", "file:///tmp/page%20one.html"},
      {"example.com", "http://example.com/"},
      {"localhost:8080/x?y", "http://localhost:8080/x?y"},
      {"file:///tmp/a.html?q=1", "file:///tmp/a.html?q=1"},
      {"data:text/html,hi", "data:text/html,hi"},
      {"mailto:someone@example.com", "mailto:someone@example.com"},
  };
  for (const auto& [typed, expected] : cases) {
    std::optional<web::url::Url> url = AddressFromUserInput(typed);
    // Stops the test here when nothing came out, since the next line dereferences the optional.
    ASSERT_TRUE(url) << typed;
    EXPECT_EQ(url->Serialize(), expected) << typed;
  }
  // A bracket opens an IPv6 host, so one that is never closed is a failure to parse, and no
  // fallback may turn it into an address.
  EXPECT_FALSE(AddressFromUserInput("http://[bad"));
}

// A stated type settles the matter: "<p>x" is markup as text/html but escaped text in a pre as
// text/plain. With an empty type the body decides, so "<p>sniffed" gives HTML, while a "%PDF-"
// start or a NUL byte gives a page that is not HTML.
TEST(PageFromResponse, TypesDecideWhatThePageIs) {
  struct Case {
    const char* mime;
    std::string body;
    bool is_html;
    const char* body_html;  // the body element's children, for HTML pages
  };
  // The body with a NUL is built with an explicit length of 7 (three letters, the NUL, three
  // letters); from the bare literal the string would end at "bin" and hold no binary byte.
  const Case cases[] = {
      {"text/html", "<p>x", true, "<p>x</p>"},
      {"application/xhtml+xml", "<p>x", true, "<p>x</p>"},
      {"text/plain", "<p>x", true, "<pre>&lt;p&gt;x</pre>"},
      {"application/json", "{\"a\":1}", true, "<pre>{\"a\":1}</pre>"},
      {"image/png", "\x89PNG", false, ""},
      {"application/pdf", "%PDF-1.4", false, ""},
      {"", "<p>sniffed", true, "<p>sniffed</p>"},
      {"", "%PDF-1.7 ...", false, ""},
      {"", std::string("bin\0ary", 7), false, ""},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.mime + std::string(" ") + test.body);
    net::FetchResponse response;
    response.status = S_OK;
    response.final_url = "http://h/p";
    response.mime_type = test.mime;
    response.body = test.body;
    std::shared_ptr<Page> page = PageFromResponse(response);
    EXPECT_EQ(page->is_html, test.is_html);
    // Checked for both kinds: a page for an image or a PDF still has a document, and that carries
    // the response's final address.
    EXPECT_EQ(page->document->url, "http://h/p");
    if (test.is_html) {
      ASSERT_TRUE(page->document->body());
      EXPECT_EQ(web::html::SerializeInner(*page->document->body()), test.body_html);
    }
  }
}

// An empty expectation means no target. "0.5" and "00" both count as no delay, a comma separates
// as well as a semicolon, and quotes around the address are dropped. Refused are a delay of 5, a
// bare "0" that would only reload, a javascript: address, a delay that is no number, and a meta
// that has name instead of http-equiv.
TEST(ImmediateRefreshTarget, FollowsOnlyRefreshesWithoutDelay) {
  const std::pair<const char*, const char*> cases[] = {
      {"<meta http-equiv=refresh content=\"0; url=next.html\">", "http://h/d/next.html"},
      {"<meta http-equiv=REFRESH content=\"0;URL='/b c'\">", "http://h/b%20c"},
      {"<meta http-equiv=refresh content=\"0.5, other.html\">", "http://h/d/other.html"},
      {"<meta http-equiv=refresh content='00 ; url = \"q.html\"'>", "http://h/d/q.html"},
      {"<meta http-equiv=refresh content=\"5; url=later.html\">", ""},
      {"<meta http-equiv=refresh content=\"0\">", ""},
      {"<meta http-equiv=refresh content=\"0; url=javascript:go()\">", ""},
      {"<meta http-equiv=refresh content=\"soon\">", ""},
      {"<meta name=refresh content=\"0; url=x.html\">", ""},
  };
  for (const auto& [markup, expected] : cases) {
    auto document = web::html::ParseDocument(markup);
    document->url = "http://h/d/page.html";
    std::optional<web::url::Url> target = ImmediateRefreshTarget(*document);
    EXPECT_EQ(target ? target->Serialize() : "", expected) << markup;
  }
}

using NavigationTest = EngineTest;

TEST_F(NavigationTest, ImmediateRefreshesAreFollowedAFewTimes) {
  std::string last = WriteFile("last.html", "<p id=last>arrived</p>");
  // The target is relative, so it also shows that a refresh resolves against the file's own
  // address.
  WriteFile("first.html", "<meta http-equiv=refresh content='0; url=last.html'><p>moving</p>");
  // Refreshes to itself for good, so a load of it ends only if the engine stops following at some
  // point.
  WriteFile("loop.html", "<meta http-equiv=refresh content='0; url=loop.html?again'>");
  ComPtr<IWebBrowser2> window = OpenWindow();
  ASSERT_EQ(Navigate(window.get(), "file://" + (folder() / "first.html").string()), S_OK);
  // The window reports the address it ended at, not the one it was sent to.
  EXPECT_EQ(Read([&](BSTR* s) { return window->get_LocationURL(s); }), last);
  EXPECT_TRUE(ById(window.get(), u"last"));
  ASSERT_EQ(Navigate(window.get(), "file://" + (folder() / "loop.html").string()), S_OK);
  // Starts from a value other than the expected one, so a call that left it untouched would be
  // noticed.
  READYSTATE state = READYSTATE_UNINITIALIZED;
  EXPECT_EQ(window->get_ReadyState(&state), S_OK);
  EXPECT_EQ(state, READYSTATE_COMPLETE);
}

TEST_F(NavigationTest, DataAndAboutAddresses) {
  ComPtr<IWebBrowser2> window = OpenWindow();
  // The percent escapes decode to "<p id=x>hi there" before parsing; the missing end tag is
  // supplied by the HTML parser.
  ASSERT_EQ(Navigate(window.get(), "data:text/html,%3Cp%20id%3Dx%3Ehi%20there"), S_OK);
  ComPtr<IHTMLElement> x = ById(window.get(), u"x");
  ASSERT_TRUE(x);
  EXPECT_EQ(Read([&](BSTR* s) { return x->get_innerText(s); }), "hi there");
  // The same window goes on to the blank page, which must replace the earlier content and still
  // have a body, though an empty one.
  ASSERT_EQ(Navigate(window.get(), ""), S_OK);
  EXPECT_EQ(Read([&](BSTR* s) { return window->get_LocationURL(s); }), "about:blank");
  ComPtr<IHTMLElement> body;
  ASSERT_EQ(DocumentOf<IHTMLDocument2>(window.get())->get_body(body.put()), S_OK);
  EXPECT_EQ(Read([&](BSTR* s) { return body->get_innerHTML(s); }), "");
}

}  // namespace
}  // namespace engines::embedded::testing
