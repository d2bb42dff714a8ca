// Frames and iframes: loaded with the page, reached through the frames collection and the frame
// window's document; self-inclusion and nesting are bounded.
#include "engines/embedded/browsing_context.h"
#include "engines/embedded/engine_test_fixture.h"

namespace engines::embedded::testing {
namespace {

using FramesTest = EngineTest;

// Asks for a new collection each time, so the helpers below see the page as it is at that moment.
ComPtr<IHTMLFramesCollection2> FramesOf(IHTMLDocument2* document) {
  ComPtr<IHTMLFramesCollection2> frames;
  EXPECT_EQ(document->get_frames(frames.put()), S_OK);
  return frames;
}

// The document of frame `n`, or null when the collection refuses the position.
ComPtr<IHTMLDocument2> FrameDocument(IHTMLDocument2* document, const Variant& n) {
  // Goes the way a caller does: collection, window, document. Just a refusal by item gives null
  // quietly; a failure in a later step is also reported as a test failure.
  ComPtr<IHTMLFramesCollection2> frames = FramesOf(document);
  Variant window;
  // item takes a pointer to a changeable VARIANT, so the const argument is copied first.
  Variant index = n;
  if (FAILED(frames->item(index.get(), window.put()))) return nullptr;
  EXPECT_EQ(window.type(), VT_DISPATCH);
  ComPtr<IHTMLWindow2> frame_window;
  EXPECT_EQ(ComPtr<IDispatch>(window.get()->pdispVal).As(&frame_window), S_OK);
  ComPtr<IHTMLDocument2> frame_document;
  EXPECT_EQ(frame_window->get_document(frame_document.put()), S_OK);
  return frame_document;
}

std::string BodyText(IHTMLDocument2* document) {
  ComPtr<IHTMLElement> body;
  EXPECT_EQ(document->get_body(body.put()), S_OK);
  // A document without a body reads as an empty text, so the comparison fails with a message and
  // no null is followed.
  return body ? EngineTest::Read([&](BSTR* s) { return body->get_innerText(s); }) : "";
}

LONG Length(IHTMLDocument2* document) {
  // Starts at -1 so that a call that writes nothing cannot pass for an empty collection.
  LONG length = -1;
  EXPECT_EQ(FramesOf(document)->get_length(&length), S_OK);
  return length;
}

// Covers three levels: the frameset, its two frames, and the iframe inside the left one. Frames
// are found by position and by name.
TEST_F(FramesTest, FramesetsAndIframesLoadWithThePage) {
  // The subpages are written before the top page is opened, because loading it loads them too.
  WriteFile("a.html", "<p>left</p><iframe src=c.html></iframe>");
  WriteFile("b.html", "<p>right</p>");
  WriteFile("c.html", "<p>inner</p>");
  ComPtr<IWebBrowser2> window =
      OpenPage("<frameset cols='50%,50%'><frame src=a.html name=left><frame src=b.html></frameset>",
               "top.html");
  ComPtr<IHTMLDocument2> top = DocumentOf<IHTMLDocument2>(window.get());
  ASSERT_EQ(Length(top.get()), 2);
  ComPtr<IHTMLDocument2> left = FrameDocument(top.get(), Variant::Int32(0));
  ComPtr<IHTMLDocument2> right = FrameDocument(top.get(), Variant::Int32(1));
  ASSERT_TRUE(left && right);
  EXPECT_EQ(BodyText(left.get()), "left");
  EXPECT_EQ(BodyText(right.get()), "right");
  ComPtr<IHTMLDocument2> by_name = FrameDocument(top.get(), Variant::String(BStr(u"left")));
  ASSERT_TRUE(by_name);
  // Finding the frame by name must give the very same document object as finding it by position,
  // not just an equal one.
  EXPECT_EQ(by_name.get(), left.get());
  ComPtr<IHTMLDocument2> inner = FrameDocument(left.get(), Variant::Int32(0));
  ASSERT_TRUE(inner);
  EXPECT_EQ(BodyText(inner.get()), "inner");

  // A position without a frame is a failure status.
  for (int position : {2, -1}) {
    // With two frames, 2 is the first position past the end and -1 lies before the start. The
    // output variant must stay empty in both cases.
    ComPtr<IHTMLFramesCollection2> frames = FramesOf(top.get());
    Variant out;
    Variant index = Variant::Int32(position);
    EXPECT_EQ(frames->item(index.get(), out.put()), E_INVALIDARG) << position;
    EXPECT_EQ(out.type(), VT_EMPTY);
  }
  // The window's address stays the top page's.
  EXPECT_NE(Read([&](BSTR* s) { return window->get_LocationURL(s); }).find("top.html"),
            std::string::npos);
}

// The second iframe differs from the page's address just in its fragment, which must not let it
// pass as another page. Both frames still exist and count, but show about:blank.
TEST_F(FramesTest, AFrameThatIncludesItselfStops) {
  ComPtr<IWebBrowser2> window =
      OpenPage("<p>me</p><iframe src=self.html></iframe><iframe src='self.html#again'></iframe>",
               "self.html");
  ComPtr<IHTMLDocument2> top = DocumentOf<IHTMLDocument2>(window.get());
  ASSERT_EQ(Length(top.get()), 2);
  for (int i = 0; i < 2; ++i) {
    ComPtr<IHTMLDocument2> frame = FrameDocument(top.get(), Variant::Int32(i));
    ASSERT_TRUE(frame);
    EXPECT_EQ(Read([&](BSTR* s) { return frame->get_URL(s); }), "about:blank");
  }
}

TEST_F(FramesTest, NestingIsBounded) {
  // Each page frames the next one, further than the engine nests.
  for (int i = 0; i < kMaxFrameDepth + 4; ++i)
    WriteFile("n" + std::to_string(i) + ".html",
              "<iframe src=n" + std::to_string(i + 1) + ".html></iframe>");
  ComPtr<IWebBrowser2> window = OpenWindow();
  ASSERT_EQ(Navigate(window.get(), "file://" + (folder() / "n0.html").string()), S_OK);
  ComPtr<IHTMLDocument2> document = DocumentOf<IHTMLDocument2>(window.get());
  int loaded_levels = 0;
  // Goes down one frame at a time until the engine shows about:blank. The top page n0 is not
  // counted, so with a limit of 3 the pages n1, n2 and n3 count and the fourth frame is blank.
  while (true) {
    ComPtr<IHTMLDocument2> frame = FrameDocument(document.get(), Variant::Int32(0));
    ASSERT_TRUE(frame);
    if (Read([&](BSTR* s) { return frame->get_URL(s); }) == "about:blank") break;
    ++loaded_levels;
    // The frame just read becomes the parent for the next round.
    document = frame;
  }
  EXPECT_EQ(loaded_levels, kMaxFrameDepth);
}

// An iframe put in by innerHTML after loading has no src. It must appear in the length at once and
// have an about:blank document of its own.
TEST_F(FramesTest, IframesAddedLaterAreEmptyFrames) {
  ComPtr<IWebBrowser2> window = OpenPage("<div id=d></div>");
  ComPtr<IHTMLDocument2> top = DocumentOf<IHTMLDocument2>(window.get());
  EXPECT_EQ(Length(top.get()), 0);
  ASSERT_EQ(ById(window.get(), u"d")->put_innerHTML(Wide("<iframe></iframe>").get()), S_OK);
  EXPECT_EQ(Length(top.get()), 1);
  ComPtr<IHTMLDocument2> frame = FrameDocument(top.get(), Variant::Int32(0));
  ASSERT_TRUE(frame);
  EXPECT_EQ(Read([&](BSTR* s) { return frame->get_URL(s); }), "about:blank");
}

// Keeps a window, an element and the top document from before a navigation and checks what each of
// them answers afterwards.
TEST_F(FramesTest, FramesOfAPageThatWasLeftAreGone) {
  WriteFile("inner.html", "<a id=a href=inner.html>again</a>");
  ComPtr<IWebBrowser2> window = OpenPage("<iframe src=inner.html></iframe>", "with-frame.html");
  ComPtr<IHTMLDocument2> top = DocumentOf<IHTMLDocument2>(window.get());
  ComPtr<IHTMLFramesCollection2> frames = FramesOf(top.get());
  // The window is taken while the page is still shown and kept in the variant, which holds a
  // reference across the navigation.
  Variant frame_window;
  Variant zero = Variant::Int32(0);
  ASSERT_EQ(frames->item(zero.get(), frame_window.put()), S_OK);
  ComPtr<IHTMLDocument2> inner = FrameDocument(top.get(), Variant::Int32(0));
  ComPtr<IHTMLDocument3> inner3;
  ASSERT_EQ(inner.As(&inner3), S_OK);
  ComPtr<IHTMLElement> link;
  ASSERT_EQ(inner3->getElementById(BStr(u"a").get(), link.put()), S_OK);

  ASSERT_EQ(Navigate(window.get(), WriteFile("plain.html", "<p>no frames</p>")), S_OK);
  // The frame went with its page: its window, document and elements answer a failure, and a
  // click cannot reach the page that is gone.
  ComPtr<IHTMLWindow2> gone;
  ASSERT_EQ(ComPtr<IDispatch>(frame_window.get()->pdispVal).As(&gone), S_OK);
  ComPtr<IHTMLDocument2> document;
  EXPECT_EQ(gone->get_document(document.put()), RPC_E_DISCONNECTED);
  EXPECT_EQ(link->click(), RPC_E_DISCONNECTED);
  // The frame count of the old top document is still 1, since its tree is unchanged; it is the
  // frame's context that closed.
  EXPECT_EQ(Length(top.get()), 1) << "the old page itself still answers";
}

// A link and then a form without a target must load into their own frame, leaving the window's
// address alone.
TEST_F(FramesTest, LinksAndFormsInAFrameNavigateThatFrame) {
  WriteFile("menu.html",
            "<a id=link href=next.html>next</a><form id=f action=next.html><input name=q "
            "value=1></form>");
  WriteFile("next.html", "<p>next page</p>");
  ComPtr<IWebBrowser2> window = OpenPage("<iframe src=menu.html></iframe>", "outer.html");
  std::string top_url = Read([&](BSTR* s) { return window->get_LocationURL(s); });
  ComPtr<IHTMLDocument2> top = DocumentOf<IHTMLDocument2>(window.get());
  ComPtr<IHTMLDocument2> menu = FrameDocument(top.get(), Variant::Int32(0));
  ComPtr<IHTMLDocument3> menu3;
  ASSERT_EQ(menu.As(&menu3), S_OK);
  ComPtr<IHTMLElement> link;
  ASSERT_EQ(menu3->getElementById(BStr(u"link").get(), link.put()), S_OK);
  ASSERT_EQ(link->click(), S_OK);
  EXPECT_EQ(Read([&](BSTR* s) { return window->get_LocationURL(s); }), top_url);
  // The frame is asked for again because menu still refers to the document that was replaced.
  ComPtr<IHTMLDocument2> now = FrameDocument(top.get(), Variant::Int32(0));
  EXPECT_EQ(BodyText(now.get()), "next page");
  std::string next_url = Read([&](BSTR* s) { return now->get_URL(s); });
  // Cutting at the last slash leaves the file name and query, so the test does not depend on the
  // folder the pages were written to.
  EXPECT_EQ(next_url.substr(next_url.rfind('/')), "/next.html");

  // The old frame document's form still submits into the frame.
  ComPtr<IHTMLElement> form_element;
  // menu3 belongs to the page the click has just replaced. Its elements still answer because the
  // frame's context is open, unlike in the test above.
  ASSERT_EQ(menu3->getElementById(BStr(u"f").get(), form_element.put()), S_OK);
  ComPtr<IHTMLFormElement> form;
  ASSERT_EQ(form_element.As(&form), S_OK);
  ASSERT_EQ(form->submit(), S_OK);
  std::string submitted =
      Read([&](BSTR* s) { return FrameDocument(top.get(), Variant::Int32(0))->get_URL(s); });
  // The form has no method, so it is a GET: its field q with value 1 becomes the query, on a file
  // address too.
  EXPECT_EQ(submitted.substr(submitted.rfind('/')), "/next.html?q=1");
  EXPECT_EQ(Read([&](BSTR* s) { return window->get_LocationURL(s); }), top_url);
}

// Links and forms load where their target says: a frame of that name, the parent, the top, or a
// new window that joins the window list.
TEST_F(FramesTest, TargetsChooseWhereLinksAndFormsLoad) {
  WriteFile("menu.html",
            "<a id=to-content href=page1.html target=content>1</a>"
            "<a id=to-top href=page1.html target=_top>top</a>"
            "<a id=to-new href=page2.html target=_blank>new</a>"
            "<a id=to-named href=page2.html target=reports>named</a>"
            "<form id=f action=page1.html target=content><input name=q value=v></form>");
  WriteFile("page1.html", "<p>one</p>");
  WriteFile("page2.html", "<p>two</p>");
  WriteFile("start.html", "<p>start</p>");
  ComPtr<IWebBrowser2> window = OpenPage(
      "<frameset cols='20%,80%'><frame src=menu.html name=menu><frame src=start.html "
      "name=content></frameset>",
      "frameset.html");
  ComPtr<IHTMLDocument2> top = DocumentOf<IHTMLDocument2>(window.get());
  // Kept for the whole test. This works because none of the clicks before the last one replaces
  // the menu frame.
  ComPtr<IHTMLDocument3> menu;
  ASSERT_EQ(FrameDocument(top.get(), Variant::Int32(0)).As(&menu), S_OK);
  // An ASSERT inside the lambda leaves just the lambda, so the test goes on after a failed click
  // and the checks that follow report it too.
  auto click = [&](const char16_t* id) {
    ComPtr<IHTMLElement> element;
    ASSERT_EQ(menu->getElementById(BStr(id).get(), element.put()), S_OK);
    ASSERT_TRUE(element);
    ASSERT_EQ(element->click(), S_OK);
  };
  // Reads frame 1 afresh on each call, since its document changes with every load.
  auto content_text = [&] { return BodyText(FrameDocument(top.get(), Variant::Int32(1)).get()); };

  click(u"to-content");
  EXPECT_EQ(content_text(), "one");
  // The text is that of the four links run together: 1, top, new and named.
  EXPECT_EQ(BodyText(FrameDocument(top.get(), Variant::Int32(0)).get()), "1topnewnamed")
      << "the menu stays";

  ComPtr<IHTMLFormElement> form;
  ComPtr<IHTMLElement> form_element;
  ASSERT_EQ(menu->getElementById(BStr(u"f").get(), form_element.put()), S_OK);
  ASSERT_EQ(form_element.As(&form), S_OK);
  ASSERT_EQ(form->submit(), S_OK);
  std::string submitted =
      Read([&](BSTR* s) { return FrameDocument(top.get(), Variant::Int32(1))->get_URL(s); });
  EXPECT_EQ(submitted.substr(submitted.rfind('/')), "/page1.html?q=v");

  // _blank and a name no frame bears open a window; the name is then found again.
  click(u"to-new");
  click(u"to-named");
  click(u"to-named");
  auto windows = TestHook_ListWindows();
  // Three windows: the first one, one for _blank and one for reports. The second click on the
  // named link has to reuse that last one, or there would be four.
  ASSERT_EQ(windows.size(), 3u);
  for (size_t i : {1u, 2u}) {
    std::string url = Read([&](BSTR* s) { return windows[i]->get_LocationURL(s); });
    EXPECT_EQ(url.substr(url.rfind('/')), "/page2.html");
  }

  // This click comes last because it replaces the frameset, and the menu that holds the links goes
  // with it.
  click(u"to-top");
  std::string url = Read([&](BSTR* s) { return window->get_LocationURL(s); });
  EXPECT_EQ(url.substr(url.rfind('/')), "/page1.html");
}

}  // namespace
}  // namespace engines::embedded::testing
