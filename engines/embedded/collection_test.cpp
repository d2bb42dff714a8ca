// Live collections: the document's lookups, item by position and by name, and a form's controls.
#include "engines/embedded/collection_cache.h"
#include "engines/embedded/engine_test_fixture.h"

namespace engines::embedded::testing {
namespace {

using CollectionTest = EngineTest;

// The tests below count on this markup. It has six inputs, in tree order one, a, b, Case, two and
// three, of which the last stands outside both forms but names f1. Four elements bear the name
// user, and only three of them are HTML elements. Adding an element here changes the totals those
// tests expect.
constexpr const char* kPage = R"(
<form name=login id=f1>
  <input name=user id=u value=one>
  <input name=pick type=radio value=a><input name=pick type=radio value=b>
  <INPUT name=Case>
</form>
<form id=f2><input name=user value=two></form>
<input name=outside form=f1 value=three>
<div name=user>not a control</div>
<svg><a name=user></a></svg>)";

// Starts at -1 so that a call that writes nothing is not mistaken for an empty collection.
LONG LengthOf(IHTMLElementCollection* collection) {
  LONG length = -1;
  EXPECT_EQ(collection->get_length(&length), S_OK);
  return length;
}

// Asks the document anew on each call, so two calls with one tag go through the page's kept lists
// rather than through one COM object.
ComPtr<IHTMLElementCollection> ByTag(IWebBrowser2* window, const char16_t* tag) {
  ComPtr<IHTMLElementCollection> collection;
  EXPECT_EQ(EngineTest::DocumentOf<IHTMLDocument3>(window)->getElementsByTagName(BStr(tag).get(),
                                                                                 collection.put()),
            S_OK);
  return collection;
}

// What item answered: "null", "collection of N", or the element's tag and value attribute.
std::string Describe(IDispatch* found) {
  // Null comes first because item reports no match as success with a null object, which is an
  // answer to describe and not an error.
  if (!found) return "null";
  ComPtr<IDispatch> object(found);
  ComPtr<IHTMLElementCollection> several;
  // The collection interface is tried before the element interface, so an object that answered
  // both would be described as a collection.
  if (object.As(&several) == S_OK)
    return "collection of " + std::to_string(LengthOf(several.get()));
  ComPtr<IHTMLElement> element;
  if (object.As(&element) != S_OK) return "other";
  std::string tag = EngineTest::Read([&](BSTR* s) { return element->get_tagName(s); });
  Variant value;
  element->getAttribute(BStr(u"value").get(), 0, value.put());
  // The value is added only when the attribute comes back as a string. The input named Case has
  // none and reads "INPUT", while the first reads "INPUT one".
  return value.type() == VT_BSTR ? tag + " " + Utf8FromBstr(value.get()->bstrVal) : tag;
}

std::string ItemOf(IHTMLElementCollection* collection, const Variant& name, const Variant& index) {
  ComPtr<IDispatch> found;
  HRESULT hr = collection->item(*name.get(), *index.get(), found.put());
  // Keeps a refused argument apart from a missing item: the first gives "failed", the second
  // succeeds and gives "null".
  if (hr != S_OK) return "failed";
  return Describe(found.get());
}

// Wraps the omitted-argument value in a Variant so that the case table can hold it like any other
// argument.
Variant Omitted() {
  Variant v;
  *v.put() = OmittedArgumentValue();
  return v;
}

TEST_F(CollectionTest, ItemByPositionNameAndOmittedArguments) {
  ComPtr<IWebBrowser2> window = OpenPage(kPage);
  ComPtr<IHTMLElementCollection> inputs = ByTag(window.get(), u"input");
  ASSERT_EQ(LengthOf(inputs.get()), 6);
  struct Case {
    const char* what;
    Variant name, index;
    const char* expected;
  };
  // With one argument, a number picks by position and a string by id or name. The index matters
  // once a name has several matches: user matches one and two, so index 1 gives two. Position 5 is
  // the last of six, which makes 6 the first past the end.
  Case cases[] = {
      {"first position", Variant::Int32(0), Omitted(), "INPUT one"},
      {"VT_INT position", Variant::Int(5), Omitted(), "INPUT three"},
      {"past the end", Variant::Int32(6), Omitted(), "null"},
      {"negative", Variant::Int32(-1), Omitted(), "null"},
      {"both omitted", Omitted(), Omitted(), "INPUT one"},
      {"one match by id", Variant::String(BStr(u"u")), Omitted(), "INPUT one"},
      {"several matches", Variant::String(BStr(u"user")), Omitted(), "collection of 2"},
      {"second of several", Variant::String(BStr(u"user")), Variant::Int32(1), "INPUT two"},
      {"no match", Variant::String(BStr(u"nobody")), Omitted(), "null"},
      {"names are case-sensitive", Variant::String(BStr(u"case")), Omitted(), "null"},
      {"an argument of another type", Variant::Bool(true), Omitted(), "failed"},
  };
  for (const Case& test : cases)
    EXPECT_EQ(ItemOf(inputs.get(), test.name, test.index), test.expected) << test.what;
}

TEST_F(CollectionTest, DocumentLookups) {
  ComPtr<IWebBrowser2> window = OpenPage(kPage);
  ComPtr<IHTMLDocument2> document2 = DocumentOf<IHTMLDocument2>(window.get());
  ComPtr<IHTMLDocument3> document3 = DocumentOf<IHTMLDocument3>(window.get());
  ComPtr<IHTMLElementCollection> all, forms, named, any, upper;
  ASSERT_EQ(document2->get_all(all.put()), S_OK);
  ASSERT_EQ(document2->get_forms(forms.put()), S_OK);
  ASSERT_EQ(document3->getElementsByName(BStr(u"user").get(), named.put()), S_OK);
  // The star must give the same 14 elements as get_all, since getElementsByTagName turns it into
  // the same kind of look-up.
  any = ByTag(window.get(), u"*");
  upper = ByTag(window.get(), u"INPUT");
  // html, head, body, 2 forms, 6 inputs, div, svg, a.
  EXPECT_EQ(LengthOf(all.get()), 14);
  EXPECT_EQ(LengthOf(any.get()), 14);
  EXPECT_EQ(LengthOf(upper.get()), 6) << "HTML tag names match in any case";
  EXPECT_EQ(LengthOf(forms.get()), 2);
  // The two form look-ups match in different ways, login by the name attribute and f2 by the id.
  // Neither form has a value attribute, so the tag stands alone.
  EXPECT_EQ(ItemOf(forms.get(), Variant::String(BStr(u"login")), Omitted()), "FORM");
  EXPECT_EQ(ItemOf(forms.get(), Variant::String(BStr(u"f2")), Omitted()), "FORM");
  // getElementsByName: the name attribute of HTML elements, not ids, not foreign elements.
  EXPECT_EQ(LengthOf(named.get()), 3);
  // The first input has u as its id and nobody has it as a name. Item on a collection finds that
  // input by u, but getElementsByName must not.
  ComPtr<IHTMLElementCollection> by_id_only;
  ASSERT_EQ(document3->getElementsByName(BStr(u"u").get(), by_id_only.put()), S_OK);
  EXPECT_EQ(LengthOf(by_id_only.get()), 0);
  // A tag nobody has gives an empty collection, not a failure.
  EXPECT_EQ(LengthOf(ByTag(window.get(), u"blink").get()), 0);
}

TEST_F(CollectionTest, CollectionsAreLive) {
  ComPtr<IWebBrowser2> window = OpenPage("<div id=d><p>1</p></div>");
  // This one collection object is held through both changes below, so its later answers show
  // whether it notices that the tree has changed.
  ComPtr<IHTMLElementCollection> paragraphs = ByTag(window.get(), u"p");
  ASSERT_EQ(LengthOf(paragraphs.get()), 1);
  ComPtr<IHTMLElement> div = ById(window.get(), u"d");
  ASSERT_EQ(div->put_innerHTML(Wide("<p>1</p><p>2</p><p id=third>3</p>").get()), S_OK);
  EXPECT_EQ(LengthOf(paragraphs.get()), 3);
  // A new request must not be served a list whose elements were gathered before the change.
  EXPECT_EQ(LengthOf(ByTag(window.get(), u"p").get()), 3) << "a collection asked for afresh";
  EXPECT_EQ(ItemOf(paragraphs.get(), Variant::String(BStr(u"third")), Omitted()), "P");
  // Setting the inner text replaces the three paragraphs with a text node, so the held collection
  // has to shrink to nothing.
  ASSERT_EQ(div->put_innerText(Wide("gone").get()), S_OK);
  EXPECT_EQ(LengthOf(paragraphs.get()), 0);
  EXPECT_EQ(ItemOf(paragraphs.get(), Variant::Int32(0), Omitted()), "null");
}

// Three times the capacity is 48 names. Asking for them in a fixed cycle puts 47 others between
// two requests for one name, so its list has been pushed out of the 16 kept each time it comes
// round again.
TEST_F(CollectionTest, MoreLookupsThanThePageKeepsStayRight) {
  // Name i is borne by i % 3 + 1 elements; three passes over more names than the page keeps.
  const int names = 3 * static_cast<int>(CollectionCache::kCapacity);
  std::string html;
  // An open p is closed by the next p tag, so the paragraphs end up side by side. The counts run
  // 1, 2, 3, 1, 2, 3, so a list handed out under a neighbour's name would show a wrong length.
  for (int i = 0; i < names; ++i)
    for (int k = 0; k <= i % 3; ++k) html += "<p name=n" + std::to_string(i) + ">";
  ComPtr<IWebBrowser2> window = OpenPage(html);
  ComPtr<IHTMLDocument3> document = DocumentOf<IHTMLDocument3>(window.get());
  for (int pass = 0; pass < 3; ++pass) {
    for (int i = 0; i < names; ++i) {
      ComPtr<IHTMLElementCollection> named;
      ASSERT_EQ(document->getElementsByName(Wide("n" + std::to_string(i)).get(), named.put()),
                S_OK);
      ASSERT_EQ(LengthOf(named.get()), i % 3 + 1) << "name n" << i << ", pass " << pass;
    }
  }
}

TEST_F(CollectionTest, TemplateContentsAreInNoCollection) {
  // The parser puts a template's contents in a fragment of their own and not among its children,
  // so a walk of the document does not reach them. The template element itself is still counted.
  ComPtr<IWebBrowser2> window =
      OpenPage("<p>1</p><template><p>inert</p><input name=user></template><p>2</p>");
  EXPECT_EQ(LengthOf(ByTag(window.get(), u"p").get()), 2);
  EXPECT_EQ(LengthOf(ByTag(window.get(), u"template").get()), 1);
  ComPtr<IHTMLElementCollection> named;
  ASSERT_EQ(
      DocumentOf<IHTMLDocument3>(window.get())->getElementsByName(BStr(u"user").get(), named.put()),
      S_OK);
  EXPECT_EQ(LengthOf(named.get()), 0);
}

TEST_F(CollectionTest, FormItemFindsItsListedControlsOnly) {
  ComPtr<IWebBrowser2> window = OpenPage(kPage);
  ComPtr<IHTMLElementCollection> forms;
  ASSERT_EQ(DocumentOf<IHTMLDocument2>(window.get())->get_forms(forms.put()), S_OK);
  ComPtr<IDispatch> found;
  ASSERT_EQ(
      forms->item(*Variant::String(BStr(u"login")).get(), OmittedArgumentValue(), found.put()),
      S_OK);
  ComPtr<IHTMLFormElement> login;
  ASSERT_EQ(found.As(&login), S_OK);
  LONG length = 0;
  ASSERT_EQ(login->get_length(&length), S_OK);
  EXPECT_EQ(length, 5) << "four controls inside and one associated by form=";
  // Expects success even for a name that is missing, so a null object is the only sign that
  // nothing was found.
  auto item = [&](const Variant& name) {
    ComPtr<IDispatch> control;
    EXPECT_EQ(login->item(*name.get(), OmittedArgumentValue(), control.put()), S_OK);
    return Describe(control.get());
  };
  EXPECT_EQ(item(Variant::String(BStr(u"user"))), "INPUT one")
      << "the other form's user is not here";
  EXPECT_EQ(item(Variant::String(BStr(u"outside"))), "INPUT three");
  EXPECT_EQ(item(Variant::String(BStr(u"pick"))), "collection of 2");
  EXPECT_EQ(item(Variant::String(BStr(u"missing"))), "null");
  // Position 3 is the input named Case, after user and the two pick buttons. It has no value
  // attribute, hence the bare tag.
  EXPECT_EQ(item(Variant::Int32(3)), "INPUT");
  EXPECT_EQ(Read([&](BSTR* s) { return login->get_name(s); }), "login");
  // The form states neither method nor action, so these are the defaults: get, and the address of
  // the page itself.
  EXPECT_EQ(Read([&](BSTR* s) { return login->get_method(s); }), "get");
  EXPECT_EQ(Read([&](BSTR* s) { return login->get_action(s); }),
            Read([&](BSTR* s) { return window->get_LocationURL(s); }));
}

}  // namespace
}  // namespace engines::embedded::testing
