// The browser window and the window list through the interfaces the plug-in uses.
#include <functional>

#include "engines/embedded/engine_test_fixture.h"

namespace engines::embedded::testing {
namespace {

using BrowserWindowTest = EngineTest;

// Checks the state straight after Navigate returns, with no waiting loop, because the load has to
// be over by then.
TEST_F(BrowserWindowTest, NavigateLoadsThePageBeforeItReturns) {
  std::string url = WriteFile("hello.html", "<title> Hello\n  page </title><p id=p>Hi</p>");
  ComPtr<IWebBrowser2> window = OpenWindow();
  ASSERT_EQ(window->put_Visible(VARIANT_TRUE), S_OK);
  ASSERT_EQ(Navigate(window.get(), url), S_OK);

  // Both values start as the opposite of what is expected, so a getter that wrote nothing would
  // fail the checks.
  VARIANT_BOOL busy = VARIANT_TRUE;
  READYSTATE state = READYSTATE_UNINITIALIZED;
  EXPECT_EQ(window->get_Busy(&busy), S_OK);
  EXPECT_EQ(busy, VARIANT_FALSE);
  EXPECT_EQ(window->get_ReadyState(&state), S_OK);
  EXPECT_EQ(state, READYSTATE_COMPLETE);
  EXPECT_EQ(Read([&](BSTR* s) { return window->get_LocationURL(s); }), url);
  // The title is written with outer spaces and a line break; the window must give it trimmed, with
  // each inner run of whitespace as one space.
  EXPECT_EQ(Read([&](BSTR* s) { return window->get_LocationName(s); }), "Hello page");
  // The path comes from the running executable, so this depends on the test program having
  // embedded_tests in its path.
  EXPECT_NE(Read([&](BSTR* s) { return window->get_FullName(s); }).find("embedded_tests"),
            std::string::npos);
  ComPtr<IHTMLElement> p = ById(window.get(), u"p");
  ASSERT_TRUE(p);
  EXPECT_EQ(Read([&](BSTR* s) { return p->get_innerText(s); }), "Hi");
}

TEST_F(BrowserWindowTest, FileUrlWithQueryLoadsTheFileAndKeepsTheQuery) {
  // The file on disk is plain q.html. Finding the paragraph proves the query was left out of the
  // file's path, while the address must still show it.
  std::string url = WriteFile("q.html", "<p id=p>file</p>") + "?a=1&b=2";
  ComPtr<IWebBrowser2> window = OpenWindow();
  ASSERT_EQ(Navigate(window.get(), url), S_OK);
  EXPECT_EQ(Read([&](BSTR* s) { return window->get_LocationURL(s); }), url);
  EXPECT_TRUE(ById(window.get(), u"p"));
}

TEST_F(BrowserWindowTest, FailedLoadShowsAnErrorPageAndCompletes) {
  // The address is built by hand because WriteFile would create the file.
  std::string missing = "file://" + (folder() / "missing.html").string();
  ComPtr<IWebBrowser2> window = OpenPage("<p id=old>old page</p>");
  // The load fails, yet the call succeeds: callers learn of the failure from the page shown, not
  // from the result.
  ASSERT_EQ(Navigate(window.get(), missing), S_OK);
  READYSTATE state = READYSTATE_UNINITIALIZED;
  EXPECT_EQ(window->get_ReadyState(&state), S_OK);
  EXPECT_EQ(state, READYSTATE_COMPLETE);
  EXPECT_EQ(Read([&](BSTR* s) { return window->get_LocationURL(s); }), missing);
  EXPECT_FALSE(ById(window.get(), u"old")) << "the old page must not stay";
  ComPtr<IHTMLDocument2> document = DocumentOf<IHTMLDocument2>(window.get());
  ASSERT_TRUE(document);
  EXPECT_EQ(Read([&](BSTR* s) { return document->get_title(s); }), "Page could not be loaded");
}

TEST_F(BrowserWindowTest, ScriptAddressesDoNothing) {
  std::string url = WriteFile("stay.html", "<p id=p>stay</p>");
  ComPtr<IWebBrowser2> window = OpenWindow();
  ASSERT_EQ(Navigate(window.get(), url), S_OK);
  // Navigate2 returns before it makes a request, so page, address and history stay as they were.
  ASSERT_EQ(Navigate(window.get(), "javascript:alert(1)"), S_OK);
  EXPECT_EQ(Read([&](BSTR* s) { return window->get_LocationURL(s); }), url);
  EXPECT_TRUE(ById(window.get(), u"p"));
}

TEST_F(BrowserWindowTest, ResourcesThatAreNoHtmlPage) {
  ComPtr<IWebBrowser2> window = OpenWindow();
  ASSERT_EQ(Navigate(window.get(), WriteFile("image.png", "\x89PNG\r\n\x1a\nrest")), S_OK);
  ComPtr<IDispatch> document;
  ASSERT_EQ(window->get_Document(document.put()), S_OK);
  ASSERT_TRUE(document) << "the window still has a document object";
  ComPtr<IHTMLDocument2> html2;
  ComPtr<IHTMLDocument3> html3;
  // The refused interfaces are how a caller can tell that the document is no HTML page.
  EXPECT_EQ(document.As(&html2), E_NOINTERFACE);
  EXPECT_EQ(document.As(&html3), E_NOINTERFACE);

  // Text is shown as an HTML page holding a pre.
  ASSERT_EQ(Navigate(window.get(), WriteFile("notes.txt", "a <b> & c\nline 2")), S_OK);
  ComPtr<IHTMLDocument2> text_page = DocumentOf<IHTMLDocument2>(window.get());
  ASSERT_TRUE(text_page);
  ComPtr<IHTMLElement> body;
  ASSERT_EQ(text_page->get_body(body.put()), S_OK);
  // The escaped text shows that the file's <b> was kept as characters and not parsed as a tag; the
  // line break survives inside the pre.
  EXPECT_EQ(Read([&](BSTR* s) { return body->get_innerHTML(s); }),
            "<pre>a &lt;b&gt; &amp; c\nline 2</pre>");
}

TEST_F(BrowserWindowTest, Navigate2RefusesAnAddressThatIsNoString) {
  ComPtr<IWebBrowser2> window = OpenWindow();
  Variant number = Variant::Int32(5);
  EXPECT_EQ(window->Navigate2(number.get(), nullptr, nullptr, nullptr, nullptr), E_INVALIDARG);
  // A null pointer must be caught before its type is read.
  EXPECT_EQ(window->Navigate2(nullptr, nullptr, nullptr, nullptr, nullptr), E_INVALIDARG);
}

TEST_F(BrowserWindowTest, WindowListKeepsWindowsInOpeningOrderUntilQuit) {
  SHANDLE_PTR first_handle = 0, second_handle = 0;
  {
    ComPtr<IWebBrowser2> first = OpenWindow();
    ComPtr<IWebBrowser2> second = OpenWindow();
    // The handles are taken while the pointers still exist, since they are what identifies the two
    // windows later on.
    first->get_HWND(&first_handle);
    second->get_HWND(&second_handle);
  }  // every reference dropped: the windows stay open
  EXPECT_NE(first_handle, 0);
  EXPECT_NE(first_handle, second_handle);

  ComPtr<IShellWindows> list;
  ASSERT_EQ(
      CoCreateInstance(CLSID_ShellWindows, nullptr, CLSCTX_ALL, IID_IShellWindows, list.put_void()),
      S_OK);
  LONG count = 0;
  ASSERT_EQ(list->get_Count(&count), S_OK);
  ASSERT_EQ(count, 2);
  // Reads the handle of the window at a list position. It uses EXPECT because a fatal ASSERT
  // returns no value, which a lambda returning a handle does not allow.
  auto handle_at = [&](int i) {
    ComPtr<IDispatch> item;
    EXPECT_EQ(list->Item(*Variant::Int32(i).get(), item.put()), S_OK);
    ComPtr<IWebBrowser2> window;
    EXPECT_EQ(item.As(&window), S_OK);
    SHANDLE_PTR handle = 0;
    window->get_HWND(&handle);
    return handle;
  };
  EXPECT_EQ(handle_at(0), first_handle);
  EXPECT_EQ(handle_at(1), second_handle);
  ComPtr<IDispatch> past_end;
  // With two windows the valid positions are 0 and 1. Position 2 gives S_FALSE and no object,
  // which SUCCEEDED would still accept, so callers must test the pointer.
  EXPECT_EQ(list->Item(*Variant::Int32(2).get(), past_end.put()), S_FALSE);
  EXPECT_FALSE(past_end);

  // Quitting the first leaves the second at position 0.
  ComPtr<IDispatch> item;
  ASSERT_EQ(list->Item(*Variant::Int32(0).get(), item.put()), S_OK);
  // The first window is fetched from the list because the pointers from its opening are gone.
  ComPtr<IWebBrowser2> first;
  ASSERT_EQ(item.As(&first), S_OK);
  EXPECT_EQ(first->Quit(), S_OK);
  ASSERT_EQ(list->get_Count(&count), S_OK);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(handle_at(0), second_handle);
}

// Every call of a window that was quit or closed fails, as do those of its documents and
// elements taken before.
void ExpectDisconnected(IWebBrowser2* window, IHTMLDocument3* document, IHTMLElement* element) {
  // These are left unset because only the results of the calls are compared, never what the calls
  // write.
  VARIANT_BOOL flag;
  READYSTATE state;
  SHANDLE_PTR handle;
  BStr text;
  ComPtr<IDispatch> dispatch;
  ComPtr<IHTMLElementCollection> collection;
  // The address is a valid one, so the closed window is the only reason left for Navigate2 to
  // fail.
  Variant url = Variant::String(BStr(u"about:blank"));
  // Each entry pairs a name for the failure message with a call to make. The lambdas hold
  // references to the locals above, so they must run before this function returns. Quit is among
  // them: on a closed window it must fail like the rest and not close it twice.
  const std::vector<std::pair<const char*, std::function<HRESULT()>>> calls = {
      {"put_Visible", [&] { return window->put_Visible(VARIANT_TRUE); }},
      {"get_Visible", [&] { return window->get_Visible(&flag); }},
      {"Navigate2",
       [&] { return window->Navigate2(url.get(), nullptr, nullptr, nullptr, nullptr); }},
      {"get_Busy", [&] { return window->get_Busy(&flag); }},
      {"get_ReadyState", [&] { return window->get_ReadyState(&state); }},
      {"get_Document", [&] { return window->get_Document(dispatch.put()); }},
      {"get_LocationURL", [&] { return window->get_LocationURL(text.put()); }},
      {"get_FullName", [&] { return window->get_FullName(text.put()); }},
      {"get_HWND", [&] { return window->get_HWND(&handle); }},
      {"Quit", [&] { return window->Quit(); }},
      {"getElementsByTagName",
       [&] { return document->getElementsByTagName(BStr(u"p").get(), collection.put()); }},
      {"get_outerHTML", [&] { return element->get_outerHTML(text.put()); }},
      {"click", [&] { return element->click(); }},
  };
  for (const auto& [name, call] : calls) EXPECT_EQ(call(), RPC_E_DISCONNECTED) << name;
}

TEST_F(BrowserWindowTest, QuitWindowAnswersEveryCallWithAFailure) {
  ComPtr<IWebBrowser2> window = OpenPage("<p id=p>x</p>");
  // Document and element are taken before Quit, since a closed window no longer hands them out.
  // Page::Disconnected turns true once the page's context is closed or gone.
  ComPtr<IHTMLDocument3> document = DocumentOf<IHTMLDocument3>(window.get());
  ComPtr<IHTMLElement> element = ById(window.get(), u"p");
  ASSERT_EQ(window->Quit(), S_OK);
  ExpectDisconnected(window.get(), document.get(), element.get());
  // The list is empty although this test still holds a reference: closing removes a window,
  // whoever keeps a pointer to it.
  EXPECT_TRUE(TestHook_ListWindows().empty());
}

TEST_F(BrowserWindowTest, WindowClosedByItsUserAnswersEveryCallWithAFailure) {
  ComPtr<IWebBrowser2> window = OpenPage("<p id=p>x</p>");
  // A second window stays open to show that closing one leaves the others in the list.
  ComPtr<IWebBrowser2> other = OpenWindow();
  ComPtr<IHTMLDocument3> document = DocumentOf<IHTMLDocument3>(window.get());
  ComPtr<IHTMLElement> element = ById(window.get(), u"p");
  ASSERT_TRUE(TestHook_CloseWindow(window.get()));
  ExpectDisconnected(window.get(), document.get(), element.get());
  auto open = TestHook_ListWindows();
  ASSERT_EQ(open.size(), 1u);
  EXPECT_EQ(open[0].get(), other.get());
  // The window object still exists here, so the hook has to report that it is no longer open.
  EXPECT_FALSE(TestHook_CloseWindow(window.get())) << "already closed";
}

}  // namespace
}  // namespace engines::embedded::testing
