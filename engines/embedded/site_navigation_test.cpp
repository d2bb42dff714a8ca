// Loading over HTTP and submitting forms, against the loopback test site, which records the raw
// requests: the exact query and body bytes of each encoding, pages in Shift_JIS and EUC-JP,
// redirects, cookies, error statuses.
#include <fstream>
#include <sstream>

#include "engines/embedded/engine_test_fixture.h"
#include "platform/system/win32.h"
#include "testing/site/test_site.h"

namespace engines::embedded::testing {
namespace {

class SiteNavigationTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // The site is given the folder and not a list of files, so the tests can write their pages
    // after it has started.
    ASSERT_TRUE(site_.start(folder().string())) << site_.error();
  }
  void TearDown() override {
    site_.stop();
    EngineTest::TearDown();
  }

  // A window showing the fixture `name` (written with `bytes`) from the site.
  ComPtr<IWebBrowser2> OpenSitePage(const std::string& name, std::string_view bytes,
                                    const std::string& query = "") {
    // The file is written before the window asks for it. A later call with the same name replaces
    // the bytes, which lets the loops below reuse one name for each case.
    WriteFile(name, bytes);
    ComPtr<IWebBrowser2> window = OpenWindow();
    EXPECT_EQ(Navigate(window.get(), site_.url("/" + name) + query), S_OK);
    return window;
  }

  // Gives the latest request to /echo, whatever its query. With none recorded it fails the test
  // and returns an empty record, because back() on an empty vector is undefined; the caller's
  // comparisons then run on blank fields.
  testsite::RecordedRequest LastEcho() {
    auto echoes = site_.requests_for("/echo");
    EXPECT_FALSE(echoes.empty());
    return echoes.empty() ? testsite::RecordedRequest{} : echoes.back();
  }

  // Submits through the form's own method, so no button counts as the submitter and none adds its
  // entry. A failed ASSERT leaves just this helper, and the calling test goes on.
  static void Submit(IWebBrowser2* window, const char16_t* form_id) {
    ComPtr<IHTMLFormElement> form;
    ASSERT_EQ(ById(window, form_id).As(&form), S_OK);
    ASSERT_EQ(form->submit(), S_OK);
  }

  testsite::TestSite site_;
};

// A printf pattern whose two %s take the method and the enctype, so any other percent sign added
// here must be doubled. The controls cover one rule each: characters that need escaping, a
// checkbox without a value (sent as "on"), unchecked and disabled controls (left out), an option
// without a value (sends its text), and a line break in a textarea (sent as CRLF).
constexpr const char* kForm = R"(<form id=f action=/echo method=%s enctype=%s>
<input name=user value="a b&c=d">
<input type=checkbox name=agree checked><input type=checkbox name=skip value=no>
<input type=radio name=r value=1><input type=radio name=r value=2 checked>
<select name=s multiple><option selected>x</option><option value=y selected>Y</option>
<optgroup disabled><option selected>in-disabled-group</option></optgroup></select>
<textarea name=note>line1
line2</textarea>
<input name=nameless-is-sent-with-a-name-only disabled value=no>
<input type=submit name=go value=Go>
</form>)";

std::string FormPage(const char* method, const char* enctype) {
  char page[2048];
  // snprintf cuts the page off without an error if it outgrows the buffer, so a much longer form
  // needs a larger one.
  snprintf(page, sizeof page, kForm, method, enctype);
  return page;
}

TEST_F(SiteNavigationTest, GetSubmissionReplacesTheQuery) {
  // text/plain is asked for on purpose, to show that a GET form ignores it.
  ComPtr<IWebBrowser2> window = OpenSitePage("get.html", FormPage("get", "text/plain"));
  Submit(window.get(), u"f");
  testsite::RecordedRequest echo = LastEcho();
  EXPECT_EQ(echo.method, "GET");
  // The value "a b&c=d" becomes "a+b%26c%3Dd": the space turns into a plus, and the two separators
  // are escaped so that they can't split the entry.
  EXPECT_EQ(echo.query, "user=a+b%26c%3Dd&agree=on&r=2&s=x&s=y&note=line1%0D%0Aline2")
      << "GET sends urlencoded entries whatever the enctype; no submitter, no button";
  EXPECT_EQ(Read([&](BSTR* s) { return window->get_LocationURL(s); }),
            site_.url("/echo?") + echo.query);
}

TEST_F(SiteNavigationTest, PostBodiesInEachEncoding) {
  struct Case {
    const char* enctype;
    const char* content_type;
    const char* body;
  };
  // The first case escapes the values and joins them with "&". The second writes them raw, one
  // entry to a line, each ended by CRLF; its upper-case enctype also shows that the attribute is
  // matched without regard to case.
  const Case cases[] = {
      {"application/x-www-form-urlencoded", "application/x-www-form-urlencoded",
       "user=a+b%26c%3Dd&agree=on&r=2&s=x&s=y&note=line1%0D%0Aline2&go=Go"},
      {"TEXT/PLAIN", "text/plain",
       "user=a b&c=d\r\nagree=on\r\nr=2\r\ns=x\r\ns=y\r\nnote=line1\r\nline2\r\ngo=Go\r\n"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.enctype);
    ComPtr<IWebBrowser2> window = OpenSitePage("post.html", FormPage("POST", test.enctype));
    ComPtr<IHTMLFormElement> form;
    ASSERT_EQ(ById(window.get(), u"f").As(&form), S_OK);
    ComPtr<IDispatch> go;
    // Fetches the button by its name from the form's controls. Clicking it, rather than calling
    // submit(), makes it the submitter, which is why both expected bodies end with its go=Go
    // entry.
    ASSERT_EQ(form->item(*Variant::String(BStr(u"go")).get(), OmittedArgumentValue(), go.put()),
              S_OK);
    ComPtr<IHTMLElement> button;
    ASSERT_EQ(go.As(&button), S_OK);
    ASSERT_EQ(button->click(), S_OK);
    testsite::RecordedRequest echo = LastEcho();
    EXPECT_EQ(echo.method, "POST");
    // A post carries its entries in the body alone, so nothing may appear in the query.
    EXPECT_EQ(echo.query, "");
    EXPECT_EQ(echo.Header("Content-Type"), test.content_type);
    EXPECT_EQ(echo.body, test.body);
    window->Quit();
  }
}

// The boundary isn't known beforehand, so it is read from the Content-Type header and the expected
// body is built around it.
TEST_F(SiteNavigationTest, MultipartBody) {
  ComPtr<IWebBrowser2> window = OpenSitePage(
      "multi.html",
      "<form id=f action=/echo method=post enctype=multipart/form-data>"
      "<input name=user value=me><input type=file name=upload><textarea name=t>a\nb</textarea>"
      "</form>");
  Submit(window.get(), u"f");
  testsite::RecordedRequest echo = LastEcho();
  std::string type = echo.Header("Content-Type");
  const std::string prefix = "multipart/form-data; boundary=";
  // rfind with position 0 can match at the very start only, so 0 means that the header begins with
  // the prefix.
  ASSERT_EQ(type.rfind(prefix, 0), 0u) << type;
  std::string boundary = type.substr(prefix.size());
  // A file control with nothing chosen still sends a part, with an empty filename, the
  // octet-stream type and no content. The textarea's single line feed goes out as CRLF, and the
  // closing boundary has two extra hyphens.
  EXPECT_EQ(echo.body, "--" + boundary +
                           "\r\nContent-Disposition: form-data; name=\"user\"\r\n\r\nme\r\n" +
                           "--" + boundary +
                           "\r\nContent-Disposition: form-data; name=\"upload\"; filename=\"\"\r\n"
                           "Content-Type: application/octet-stream\r\n\r\n\r\n" +
                           "--" + boundary +
                           "\r\nContent-Disposition: form-data; name=\"t\"\r\n\r\na\r\nb\r\n" +
                           "--" + boundary + "--\r\n");
}

// Japanese text typed into a page of a legacy encoding goes out in that encoding, and what the
// page holds comes back decoded.
TEST_F(SiteNavigationTest, JapaneseRoundTripsThroughLegacyEncodings) {
  struct Case {
    const char* charset;
    const char* nihongo;   // 日本語 in that encoding
    const char* expected;  // the query for q=日本語 and t=テスト€
  };
  // In Shift_JIS テ is the bytes 0x83 0x65. The second one is the letter "e", which needs no
  // escape, hence "%83e", while 0x7B in 本 is a brace and becomes "%7B". Neither encoding has the
  // euro sign, so it is sent as the character reference "&#8364;", itself escaped to
  // "%26%238364%3B".
  const Case cases[] = {
      {"Shift_JIS", "\x93\xfa\x96\x7b\x8c\xea", "q=%93%FA%96%7B%8C%EA&t=%83e%83X%83g%26%238364%3B"},
      {"EUC-JP", "\xc6\xfc\xcb\xdc\xb8\xec",
       "q=%C6%FC%CB%DC%B8%EC&t=%A5%C6%A5%B9%A5%C8%26%238364%3B"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.charset);
    // The page names no charset in its markup; the charset goes in the query of its address
    // instead. The form has no method, so it submits by GET and the entries can be read from the
    // query.
    std::string page = std::string("<form id=f action=/echo><input id=q name=q value=\"") +
                       test.nihongo + "\"><input id=t name=t></form>";
    ComPtr<IWebBrowser2> window =
        OpenSitePage("jp.html", page, std::string("?charset=") + test.charset);
    ComPtr<IHTMLInputElement> q, t;
    ASSERT_EQ(ById(window.get(), u"q").As(&q), S_OK);
    ASSERT_EQ(ById(window.get(), u"t").As(&t), S_OK);
    // Read gives UTF-8, so the same three characters are expected in both cases, whatever bytes
    // the page held.
    EXPECT_EQ(Read([&](BSTR* s) { return q->get_value(s); }),
              "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e");
    ASSERT_EQ(t->put_value(BStr(u"\u30c6\u30b9\u30c8\u20ac").get()), S_OK);
    ComPtr<IHTMLDocument2> document = DocumentOf<IHTMLDocument2>(window.get());
    // Compared without regard to case, so the test does not depend on how the engine spells the
    // charset's name.
    EXPECT_TRUE(web::infra::EqualsIgnoringAsciiCase(
        Read([&](BSTR* s) { return document->get_charset(s); }), test.charset));
    Submit(window.get(), u"f");
    EXPECT_EQ(LastEcho().query, test.expected);
    window->Quit();
  }
}

// The addresses a page of a legacy encoding holds put their queries in that encoding, as the
// URL parser does with the document's encoding: a link, a frame, an image (− is 0x81 0x7C in
// Shift_JIS); an address given to Navigate stays UTF-8.
TEST_F(SiteNavigationTest, AddressesOfALegacyPageEncodeTheirQueryInItsEncoding) {
  // The byte 0x81 is escaped as "%81", but 0x7C is the "|" character, which the URL parser leaves
  // alone in a query. The expected queries therefore end in "%81|". Form encoding would escape
  // that character too.
  const std::string minus = "\x81\x7c";  // U+2212 in Shift_JIS
  std::string page = "<a id=go href='/echo?link" + minus + "'>next</a><iframe src='/frame?f" +
                     minus + "'></iframe><img id=pic src='/pic.png?i" + minus + "'>";
  ComPtr<IWebBrowser2> window = OpenSitePage("sjis.html", page, "?charset=Shift_JIS");
  // The frame is loaded as part of showing the page, so its request is already recorded when
  // OpenSitePage returns. The ASSERT also guards the back() that follows.
  ASSERT_FALSE(site_.requests_for("/frame").empty());
  EXPECT_EQ(site_.requests_for("/frame").back().query, "f%81|");
  ComPtr<IHTMLImgElement> picture;
  ASSERT_EQ(ById(window.get(), u"pic").As(&picture), S_OK);
  // The resolved address is read from the element, so this check does not depend on the picture
  // being fetched.
  EXPECT_EQ(Read([&](BSTR* s) { return picture->get_src(s); }), site_.url("/pic.png?i%81|"));
  ASSERT_EQ(ById(window.get(), u"go")->click(), S_OK);
  EXPECT_EQ(LastEcho().query, "link%81|");
  std::string typed = site_.url("/echo?typed");
  // Widening char by char is right for ASCII only, which the site's address is. The minus sign is
  // added as UTF-16, and its UTF-8 bytes E2 88 92 appear in the expected query.
  std::u16string address = std::u16string(typed.begin(), typed.end()) + u"\u2212";
  Variant target = Variant::String(BStr(address.c_str()));
  VARIANT omitted = OmittedArgumentValue();
  ASSERT_EQ(window->Navigate2(target.get(), &omitted, &omitted, &omitted, &omitted), S_OK);
  EXPECT_EQ(LastEcho().query, "typed%E2%88%92");
  window->Quit();
}

// Logs in through the site's login form in `window`.
void LogIn(IWebBrowser2* window, const testsite::TestSite& site) {
  // A free function, so it reaches the fixture's helpers through the class name. A failed ASSERT
  // returns from here alone and the calling test continues.
  ASSERT_EQ(EngineTest::Navigate(window, site.url("/login")), S_OK);
  ComPtr<IHTMLInputElement> user, password;
  ASSERT_EQ(EngineTest::ById(window, u"user").As(&user), S_OK);
  ASSERT_EQ(EngineTest::ById(window, u"password").As(&password), S_OK);
  user->put_value(BStr(u"demo").get());
  password->put_value(BStr(u"larkspur").get());
  ASSERT_EQ(EngineTest::ById(window, u"go")->click(), S_OK);
  // The welcome element is the sign that the login was accepted; without this check a refused
  // login would show up later as a puzzling download failure.
  ASSERT_TRUE(EngineTest::ById(window, u"welcome"));
}

// A download sends the cookies the engine would send to that address, and keeps those the
// answer sets, as the platform's download service shares the browser's cookie store.
TEST_F(SiteNavigationTest, ADownloadCarriesTheSessionOfTheEngine) {
  // A fetcher whose cookies start empty, whatever earlier tests left.
  struct FreshFetcher {
    // The setting lasts beyond one test, so the destructor puts the default back. Being a local
    // object, it does so even when a failed ASSERT leaves the test early.
    FreshFetcher() { TestHook_UseFetchLimits(net::FetchLimits::FromSettings()); }
    ~FreshFetcher() { TestHook_UseDefaultFetchLimits(); }
  } fresh;
  WriteFile("report.csv", "month,total\nmay,42\n");
  const std::string target = (folder() / "saved.csv").string();
  const std::string report = site_.url("/members/report.csv");
  // The refusal before the login gives the later success its meaning: the same call works after
  // LogIn because the window's session cookie goes with it.
  EXPECT_EQ(URLDownloadToFileA(nullptr, report.c_str(), target.c_str(), 0, nullptr),
            INET_E_DOWNLOAD_FAILURE)
      << "the file is for members only";

  ComPtr<IWebBrowser2> window = OpenWindow();
  LogIn(window.get(), site_);
  ASSERT_EQ(URLDownloadToFileA(nullptr, report.c_str(), target.c_str(), 0, nullptr), S_OK);
  std::stringstream saved;
  saved << std::ifstream(target).rdbuf();
  EXPECT_EQ(saved.str(), "month,total\nmay,42\n");

  // Now the other direction: a cookie set by the answer to a download must reach a page that the
  // window loads.
  const std::string set_cookie = site_.url("/set-cookie?from=download");
  ASSERT_EQ(URLDownloadToFileA(nullptr, set_cookie.c_str(), target.c_str(), 0, nullptr), S_OK);
  ASSERT_EQ(Navigate(window.get(), site_.url("/show-cookies")), S_OK);
  ComPtr<IHTMLElement> body;
  ASSERT_EQ(DocumentOf<IHTMLDocument2>(window.get())->get_body(body.put()), S_OK);
  const std::string cookies = Read([&](BSTR* s) { return body->get_innerText(s); });
  // Both cookies must be there, so the download's cookie was added without pushing out the one
  // from the login.
  EXPECT_NE(cookies.find("session=ok"), std::string::npos) << cookies;
  EXPECT_NE(cookies.find("from=download"), std::string::npos) << cookies;
}

TEST_F(SiteNavigationTest, LoginFlowWithCookies) {
  ComPtr<IWebBrowser2> window = OpenWindow();
  ASSERT_EQ(Navigate(window.get(), site_.url("/login")), S_OK);
  ComPtr<IHTMLInputElement> user, password;
  ASSERT_EQ(ById(window.get(), u"user").As(&user), S_OK);
  ASSERT_EQ(ById(window.get(), u"password").As(&password), S_OK);
  user->put_value(BStr(u"demo").get());
  password->put_value(BStr(u"larkspur").get());
  ComPtr<DispIHTMLInputButtonElement> go;
  ASSERT_EQ(ById(window.get(), u"go").As(&go), S_OK);
  DISPPARAMS none{nullptr, nullptr, 0, 0};
  // The click goes through IDispatch by its member number, as a late-bound caller would do it,
  // instead of through the interface method that LogIn uses.
  ASSERT_EQ(go->Invoke(DISPID_IHTMLELEMENT_CLICK, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD,
                       &none, nullptr, nullptr, nullptr),
            S_OK);
  ComPtr<IHTMLElement> welcome = ById(window.get(), u"welcome");
  ASSERT_TRUE(welcome);
  EXPECT_EQ(Read([&](BSTR* s) { return welcome->get_innerText(s); }), "Welcome, demo");
  // The latest request is the post; the one before it fetched the login page. The clicked button
  // is the submitter, so its own entry comes last, with the space in its label sent as a plus.
  EXPECT_EQ(site_.requests_for("/login").back().body, "user=demo&password=larkspur&go=Log+in");

  // The cookie lives for the engine, in every window.
  ComPtr<IWebBrowser2> other = OpenWindow();
  ASSERT_EQ(Navigate(other.get(), site_.url("/show-cookies")), S_OK);
  ComPtr<IHTMLElement> body;
  ASSERT_EQ(DocumentOf<IHTMLDocument2>(other.get())->get_body(body.put()), S_OK);
  EXPECT_NE(Read([&](BSTR* s) { return body->get_innerText(s); }).find("session=ok"),
            std::string::npos);
}

TEST_F(SiteNavigationTest, RedirectsErrorStatusesAndFailures) {
  ComPtr<IWebBrowser2> window = OpenWindow();
  // The "?" and "=" of the target are escaped, so the whole of "/echo?x=1" is the value of "to"
  // and not a second query.
  ASSERT_EQ(Navigate(window.get(), site_.url("/redirect?to=/echo%3Fx%3D1")), S_OK);
  EXPECT_EQ(Read([&](BSTR* s) { return window->get_LocationURL(s); }), site_.url("/echo?x=1"))
      << "the address is the final one";

  // A server's error page is shown as it came.
  ASSERT_EQ(Navigate(window.get(), site_.url("/status?code=404")), S_OK);
  EXPECT_EQ(Read([&](BSTR* s) { return window->get_LocationURL(s); }),
            site_.url("/status?code=404"));
  // The engine's own error page has this title. A different title shows that the 404 page sent by
  // the site was kept.
  EXPECT_NE(Read([&](BSTR* s) { return window->get_LocationName(s); }), "Page could not be loaded");

  // A redirect loop and a truncated answer give the error page, complete.
  for (const char* path : {"/redirect-loop", "/truncated"}) {
    // Navigate reports S_OK even for these failures, so the title is what tells an error page from
    // a loaded one.
    ASSERT_EQ(Navigate(window.get(), site_.url(path)), S_OK);
    READYSTATE state = READYSTATE_UNINITIALIZED;
    EXPECT_EQ(window->get_ReadyState(&state), S_OK);
    EXPECT_EQ(state, READYSTATE_COMPLETE);
    EXPECT_EQ(Read([&](BSTR* s) { return window->get_LocationName(s); }),
              "Page could not be loaded")
        << path;
  }
}

// Browsers refuse a load of a file: address that a page which is not itself a local file asks
// for; only the user (Lksp_Navigate) and local pages open local files.
TEST_F(SiteNavigationTest, APageFromTheNetworkCannotOpenLocalFiles) {
  const std::string secret = WriteFile("secret.html", "<p id=secret>the secret</p>");
  // The refresh and the frame try to open the file while the page loads, and their "go" is a plain
  // paragraph whose click does nothing. The form and the link try when "go" is clicked. One
  // sequence of steps can therefore serve all four.
  const struct {
    const char* how;
    std::string page;
  } cases[] = {
      {"meta refresh", "<meta http-equiv=refresh content='0; url=" + secret + "'><p id=go>"},
      {"iframe", "<iframe src='" + secret + "'></iframe><p id=go>"},
      {"form action", "<form action='" + secret + "'><button id=go>Go</button></form>"},
      {"link", "<a id=go href='" + secret + "'>secret</a>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    ComPtr<IWebBrowser2> window = OpenSitePage("remote.html", c.page);
    ComPtr<IHTMLElement> go = ById(window.get(), u"go");
    // Had the refresh been followed, the window would show the other page, which has no "go"
    // element.
    ASSERT_TRUE(go) << "the page was left";
    ASSERT_EQ(go->click(), S_OK);
    EXPECT_EQ(Read([&](BSTR* s) { return window->get_LocationURL(s); }), site_.url("/remote.html"));
    ComPtr<IHTMLFramesCollection2> frames;
    ASSERT_EQ(DocumentOf<IHTMLDocument2>(window.get())->get_frames(frames.put()), S_OK);
    LONG count = 0;
    frames->get_length(&count);
    // Only the iframe case has a frame to look at; in the others the count is 0 and the loop is
    // skipped. A refused frame must still hold its blank document.
    for (LONG i = 0; i < count; ++i) {
      Variant index = Variant::Int32(i);
      Variant item;
      ASSERT_EQ(frames->item(index.get(), item.put()), S_OK);
      ComPtr<IHTMLWindow2> frame;
      ASSERT_EQ(ComPtr<IDispatch>(item.get()->pdispVal).As(&frame), S_OK);
      ComPtr<IHTMLDocument2> frame_document;
      ASSERT_EQ(frame->get_document(frame_document.put()), S_OK);
      EXPECT_EQ(Read([&](BSTR* s) { return frame_document->get_URL(s); }), "about:blank");
    }
    window->Quit();
  }
  // A local page opens it, and so does the user.
  ComPtr<IWebBrowser2> local = OpenPage("<a id=go href='" + secret + "'>secret</a>", "local.html");
  // The same address opens from here, so the refusals above come from where the page was loaded
  // and not from a bad path.
  ASSERT_EQ(ById(local.get(), u"go")->click(), S_OK);
  EXPECT_TRUE(ById(local.get(), u"secret"));
  ComPtr<IWebBrowser2> typed = OpenWindow();
  ASSERT_EQ(Navigate(typed.get(), secret), S_OK);
  EXPECT_TRUE(ById(typed.get(), u"secret"));
}

}  // namespace
}  // namespace engines::embedded::testing
