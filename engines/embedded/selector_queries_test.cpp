// querySelector and querySelectorAll of documents and elements: static lists, the element's own
// descendants, errors, and the cache that keeps a loop over the matches from walking the page
// again.
#include "engines/embedded/selector_queries.h"

#include "engines/embedded/engine_test_fixture.h"

namespace engines::embedded::testing {
namespace {

using SelectorQueriesTest = EngineTest;

// Starts at -1, so a call that fails to set the length is not mistaken for an empty list.
LONG Length(const ComPtr<IHTMLDOMChildrenCollection>& list) {
  LONG length = -1;
  EXPECT_EQ(list->get_length(&length), S_OK);
  return length;
}

// "(none)" stands for no element at that index, as opposed to "", which an element without an id
// gives.
std::string IdAt(const ComPtr<IHTMLDOMChildrenCollection>& list, LONG index) {
  ComPtr<IDispatch> item;
  EXPECT_EQ(list->item(index, item.put()), S_OK);
  ComPtr<IHTMLElement> element;
  if (!item || FAILED(item.As(&element))) return "(none)";
  return EngineTest::Read([&](BSTR* s) { return element->get_id(s); });
}

// Four elements have class x, but the one inside the template is not part of the tree, so three
// are expected, in the order a, b, c.
TEST_F(SelectorQueriesTest, DocumentsAndElementsAnswerInTreeOrder) {
  ComPtr<IWebBrowser2> window = OpenPage(
      "<div id=a class=x><p id=b class=x></p></div><p id=c class=x></p>"
      "<template><p class=x id=t></p></template>");
  auto document = DocumentOf<IDocumentSelector>(window.get());
  ASSERT_TRUE(document);
  ComPtr<IHTMLDOMChildrenCollection> all;
  ASSERT_EQ(document->querySelectorAll(Wide(".x").get(), all.put()), S_OK);
  ASSERT_EQ(Length(all), 3);
  EXPECT_EQ(IdAt(all, 0) + IdAt(all, 1) + IdAt(all, 2), "abc");
  // Just past the end and below zero, the call still succeeds (IdAt checks that) and gives no
  // element.
  EXPECT_EQ(IdAt(all, 3), "(none)");
  EXPECT_EQ(IdAt(all, -1), "(none)");

  ComPtr<IElementSelector> a;
  ASSERT_EQ(ById(window.get(), u"a").As(&a), S_OK);
  ComPtr<IHTMLDOMChildrenCollection> inside;
  ASSERT_EQ(a->querySelectorAll(Wide(".x").get(), inside.put()), S_OK);
  EXPECT_EQ(Length(inside), 1) << "the element's descendants only";
  ComPtr<IHTMLElement> first;
  // :scope is the element the query was asked of, so this finds b as a child of a.
  ASSERT_EQ(a->querySelector(Wide(":scope > p").get(), first.put()), S_OK);
  // Compares pointers: both ways of reaching b must give the same object.
  EXPECT_EQ(first.get(), ById(window.get(), u"b").get());
  // `first` still held b before this call, so the check below also shows that a query without a
  // match leaves null there.
  ASSERT_EQ(document->querySelector(Wide("table").get(), first.put()), S_OK);
  EXPECT_FALSE(first);

  for (const char* bad : {"", "p[", "p::", ":nope"}) {
    SCOPED_TRACE(bad);
    ComPtr<IHTMLDOMChildrenCollection> none;
    // The status sets a bad selector apart from one that matches nothing, which gives S_OK. The
    // empty string counts as bad.
    EXPECT_EQ(document->querySelectorAll(Wide(bad).get(), none.put()), E_SELECTOR_SYNTAX);
    EXPECT_FALSE(none);
    EXPECT_EQ(a->querySelector(Wide(bad).get(), first.put()), E_SELECTOR_SYNTAX);
  }
}

TEST_F(SelectorQueriesTest, AListStaysAsItWasAndTheNextQuerySeesTheChange) {
  ComPtr<IWebBrowser2> window =
      OpenPage("<p id=a>one</p><input type=checkbox id=c><p id=b>two</p>");
  auto document = DocumentOf<IDocumentSelector>(window.get());
  ComPtr<IHTMLDOMChildrenCollection> before, checked_before;
  // Both lists are taken before the page changes; the same selectors are asked again afterwards.
  ASSERT_EQ(document->querySelectorAll(Wide("p").get(), before.put()), S_OK);
  ASSERT_EQ(document->querySelectorAll(Wide(":checked").get(), checked_before.put()), S_OK);
  // Puts two paragraphs in the place of one, so the old list keeps its length of 2 while a new
  // query finds 3.
  ASSERT_EQ(ById(window.get(), u"a")->put_outerHTML(Wide("<p>x</p><p>y</p>").get()), S_OK);
  ComPtr<IHTMLInputElement> box;
  ASSERT_EQ(ById(window.get(), u"c").As(&box), S_OK);
  // Checks the box through its state, without writing a checked attribute into the markup.
  ASSERT_EQ(box->put_checked(VARIANT_TRUE), S_OK);

  EXPECT_EQ(Length(before), 2);
  EXPECT_EQ(Length(checked_before), 0);
  ComPtr<IHTMLDOMChildrenCollection> after, checked_after;
  ASSERT_EQ(document->querySelectorAll(Wide("p").get(), after.put()), S_OK);
  ASSERT_EQ(document->querySelectorAll(Wide(":checked").get(), checked_after.put()), S_OK);
  EXPECT_EQ(Length(after), 3);
  EXPECT_EQ(Length(checked_after), 1) << "a control's state is part of what a query sees";
}

TEST_F(SelectorQueriesTest, ALoopOverTheMatchesWalksThePageOnce) {
  std::string page;
  for (int i = 0; i < 300; ++i) page += "<div class=item>" + std::to_string(i) + "</div>";
  ComPtr<IWebBrowser2> window = OpenPage(page);
  auto document = DocumentOf<IDocumentSelector>(window.get());
  // The counter runs for the whole process, so only the difference from here on says anything
  // about this loop.
  const uint64_t walks = SelectorTreeWalks();
  for (LONG i = 0; i < 300; ++i) {
    ComPtr<IHTMLDOMChildrenCollection> matches;
    // A new list is asked for on each of the 300 rounds, as a script's loop does; the first round
    // walks the tree and the other 299 are answered from the cache.
    ASSERT_EQ(document->querySelectorAll(Wide("div.item").get(), matches.put()), S_OK);
    // The divs have no id, so "" means the i-th element was there; a missing one would give
    // "(none)".
    ASSERT_EQ(IdAt(matches, i), "");
  }
  EXPECT_EQ(SelectorTreeWalks() - walks, 1u);
}

}  // namespace
}  // namespace engines::embedded::testing
