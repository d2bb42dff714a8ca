// Elements through IHTMLElement and the interfaces each kind answers: golden markup and text,
// the setters, identity, and the interface refusal hook.
#include "engines/embedded/engine_test_fixture.h"
#include "testing/fakes/engine_wrapper.h"

namespace engines::embedded::testing {
namespace {

using ElementTest = EngineTest;

// One page and what its element x must answer. The markup goes in as an author might write it; the
// expected values are what the parser and the serializer make of it, so quotes, end tags and
// repaired nesting appear only there.
struct GoldenCase {
  const char* name;
  const char* page;   // holds an element with id "x"
  const char* outer;  // expected outerHTML of #x
  const char* inner;  // expected innerHTML
  const char* text;   // expected innerText
};

// Rules the rows pin down: a table gains the tbody its author left out, and its text puts tabs
// between cells and line ends between rows. The first line end inside pre is dropped. Script and
// hidden content stay in the markup but not in the text, and a paragraph is set off by an empty
// line. The no-break space stays U+00A0, the bytes C2 A0, and its literal is split before the "d",
// which would otherwise be read as one more hex digit of the escape.
const GoldenCase kGolden[] = {
    {"paragraph with entities", "<p id=x>a &amp; b &lt;c&gt; &nbsp;d</p>",
     "<p id=\"x\">a &amp; b &lt;c&gt; &nbsp;d</p>", "a &amp; b &lt;c&gt; &nbsp;d",
     "a & b <c> \xC2\xA0"
     "d"},
    {"void elements and br", "<div id=x>one<br>two<img src=a.png><input value=v></div>",
     "<div id=\"x\">one<br>two<img src=\"a.png\"><input value=\"v\"></div>",
     "one<br>two<img src=\"a.png\"><input value=\"v\">", "one\ntwo"},
    {"table cells and rows",
     "<table id=x><tr><td>a</td><td>b</td></tr><tr><td>c</td><td>d</td></tr></table>",
     "<table id=\"x\"><tbody><tr><td>a</td><td>b</td></tr><tr><td>c</td><td>d</td></tr></tbody>"
     "</table>",
     "<tbody><tr><td>a</td><td>b</td></tr><tr><td>c</td><td>d</td></tr></tbody>", "a\tb\nc\td"},
    {"pre keeps white space", "<pre id=x>\n  two  spaces\n\tand tab</pre>",
     "<pre id=\"x\">  two  spaces\n\tand tab</pre>", "  two  spaces\n\tand tab",
     "  two  spaces\n\tand tab"},
    {"blocks and hidden content",
     "<div id=x><p>one</p><script>var s;</script><p hidden>no</p><div>two</div></div>",
     "<div id=\"x\"><p>one</p><script>var s;</script><p hidden=\"\">no</p><div>two</div></div>",
     "<p>one</p><script>var s;</script><p hidden=\"\">no</p><div>two</div>", "one\n\ntwo"},
    {"malformed markup is repaired", "<div id=x><b>bold<i>both</b>italic</i></div>",
     "<div id=\"x\"><b>bold<i>both</i></b><i>italic</i></div>",
     "<b>bold<i>both</i></b><i>italic</i>", "boldbothitalic"},
    {"white space collapses", "<span id=x>  a \n\n b  </span>",
     "<span id=\"x\">  a \n\n b  </span>", "  a \n\n b  ", "a b"},
};

TEST_F(ElementTest, GoldenPages) {
  for (const GoldenCase& test : kGolden) {
    SCOPED_TRACE(test.name);
    ComPtr<IWebBrowser2> window = OpenPage(test.page);
    ComPtr<IHTMLElement> x = ById(window.get(), u"x");
    // An assertion rather than an expectation, because the lines below call through the pointer.
    ASSERT_TRUE(x);
    EXPECT_EQ(Read([&](BSTR* s) { return x->get_outerHTML(s); }), test.outer);
    EXPECT_EQ(Read([&](BSTR* s) { return x->get_innerHTML(s); }), test.inner);
    EXPECT_EQ(Read([&](BSTR* s) { return x->get_innerText(s); }), test.text);
    window->Quit();
  }
}

// Covers how new content is read: as markup by innerHTML and outerHTML, as plain text by
// innerText. The steps build on each other, since the div changed by innerText is the one that
// outerHTML then replaces.
TEST_F(ElementTest, SettersParseInTheElementsContext) {
  ComPtr<IWebBrowser2> window =
      OpenPage("<table><tbody id=t><tr><td>old</td></tr></tbody></table><div id=d>x</div>");
  ComPtr<IHTMLElement> tbody = ById(window.get(), u"t");
  // The row survives only because the markup is parsed as the content of a tbody; parsed as the
  // content of a div, the tr and td tags would be dropped.
  ASSERT_EQ(tbody->put_innerHTML(Wide("<tr><td>new</td></tr>").get()), S_OK);
  EXPECT_EQ(Read([&](BSTR* s) { return tbody->get_innerHTML(s); }), "<tr><td>new</td></tr>");

  ComPtr<IHTMLElement> div = ById(window.get(), u"d");
  // The text is not parsed: its angle brackets come back escaped, and its line end becomes a br
  // element.
  ASSERT_EQ(div->put_innerText(Wide("a<b>\nc").get()), S_OK);
  EXPECT_EQ(Read([&](BSTR* s) { return div->get_innerHTML(s); }), "a&lt;b&gt;<br>c");

  // outerHTML replaces the element; the old object stays usable and keeps its markup.
  ASSERT_EQ(div->put_outerHTML(Wide("<span id=s>in</span>").get()), S_OK);
  EXPECT_TRUE(ById(window.get(), u"s"));
  EXPECT_FALSE(ById(window.get(), u"d"));
  // The detached element still answers through the pointer held here, although look-up by id no
  // longer finds it.
  EXPECT_EQ(Read([&](BSTR* s) { return div->get_tagName(s); }), "DIV");
  ComPtr<IHTMLElement> parent;
  // Having no parent is a success with a null result, so both the code and the pointer are
  // checked.
  EXPECT_EQ(div->get_parentElement(parent.put()), S_OK);
  EXPECT_FALSE(parent) << "a removed element has no parent";

  // The root element cannot be replaced.
  ComPtr<IHTMLDocument3> document = DocumentOf<IHTMLDocument3>(window.get());
  ComPtr<IHTMLElement> root;
  ASSERT_EQ(document->get_documentElement(root.put()), S_OK);
  // Only failure is demanded; the exact code is left open.
  EXPECT_TRUE(FAILED(root->put_outerHTML(Wide("<p>x</p>").get())));
}

TEST_F(ElementTest, NamesAttributesAndParents) {
  ComPtr<IWebBrowser2> window = OpenPage(
      "<div id=outer Title='T'><svg><foreignObject id=f></foreignObject></svg>"
      "<p id=x data-k=v>t</p></div>");
  ComPtr<IHTMLElement> p = ById(window.get(), u"x");
  // An HTML element gives its tag name in capitals, while the SVG element below keeps its mixed
  // case.
  EXPECT_EQ(Read([&](BSTR* s) { return p->get_tagName(s); }), "P");
  EXPECT_EQ(Read([&](BSTR* s) { return p->get_id(s); }), "x");
  ComPtr<IHTMLElement> foreign = ById(window.get(), u"f");
  EXPECT_EQ(Read([&](BSTR* s) { return foreign->get_tagName(s); }), "foreignObject");

  ComPtr<IHTMLElement> parent;
  ASSERT_EQ(p->get_parentElement(parent.put()), S_OK);
  Variant title;
  // The page writes Title and the test asks for TITLE: attribute names of HTML elements are
  // matched without regard to case.
  ASSERT_EQ(parent->getAttribute(BStr(u"TITLE").get(), 0, title.put()), S_OK);
  // Must hold before bstrVal is read, as a VARIANT is a union and another type would make the
  // pointer meaningless.
  ASSERT_EQ(title.type(), VT_BSTR);
  EXPECT_EQ(Utf8FromBstr(title.get()->bstrVal), "T");
  Variant absent;
  ASSERT_EQ(parent->getAttribute(BStr(u"nothing").get(), 0, absent.put()), S_OK);
  // A missing attribute is a success with VT_NULL, which tells it apart from an attribute that is
  // present but empty.
  EXPECT_EQ(absent.type(), VT_NULL);

  // One object per node: the same element found twice is the same object.
  ComPtr<IHTMLElement> outer = ById(window.get(), u"outer");
  // Comparing pointers proves something because `parent` is still held: a second object for the
  // same node would need another address.
  EXPECT_EQ(outer.get(), parent.get());
}

// Each flag says whether element x must answer one interface. DispHTMLInputElement has no flag,
// since every row must answer it.
struct InterfaceCase {
  const char* markup;  // an element with id "x"
  bool input, button, option_button, text_area, select, image, form;
};

// The four button types of input answer the button interface as well as the input one, and
// checkbox and radio the option-button one; a button element answers only the button interface.
// The row with IMAGE in capitals shows that the type is compared without regard to case.
const InterfaceCase kInterfaces[] = {
    {"<div id=x></div>", false, false, false, false, false, false, false},
    {"<input id=x>", true, false, false, false, false, false, false},
    {"<input id=x type=submit>", true, true, false, false, false, false, false},
    {"<input id=x type=IMAGE>", true, true, false, false, false, false, false},
    {"<input id=x type=reset>", true, true, false, false, false, false, false},
    {"<input id=x type=button>", true, true, false, false, false, false, false},
    {"<button id=x>b</button>", false, true, false, false, false, false, false},
    {"<input id=x type=checkbox>", true, false, true, false, false, false, false},
    {"<input id=x type=radio>", true, false, true, false, false, false, false},
    {"<textarea id=x></textarea>", false, false, false, true, false, false, false},
    {"<select id=x></select>", false, false, false, false, true, false, false},
    {"<img id=x>", false, false, false, false, false, true, false},
    {"<form id=x></form>", false, false, false, false, false, false, true},
};

TEST_F(ElementTest, EachKindAnswersItsInterfaces) {
  for (const InterfaceCase& test : kInterfaces) {
    SCOPED_TRACE(test.markup);
    ComPtr<IWebBrowser2> window = OpenPage(test.markup);
    ComPtr<IHTMLElement> x = ById(window.get(), u"x");
    ASSERT_TRUE(x);
    // Reduces QueryInterface to yes or no, but first fails the test for any code other than S_OK
    // and E_NOINTERFACE, which would otherwise pass as a plain no.
    auto answers = [&](const IID& iid) {
      ComPtr<IUnknown> other;
      HRESULT hr = x->QueryInterface(iid, other.put_void());
      EXPECT_TRUE(hr == S_OK || hr == E_NOINTERFACE);
      return hr == S_OK;
    };
    EXPECT_TRUE(answers(DIID_DispHTMLInputElement)) << "every element answers it";
    EXPECT_EQ(answers(IID_IHTMLInputElement), test.input);
    EXPECT_EQ(answers(DIID_DispIHTMLInputButtonElement), test.button);
    EXPECT_EQ(answers(DIID_DispIHTMLOptionButtonElement), test.option_button);
    EXPECT_EQ(answers(IID_IHTMLTextAreaElement), test.text_area);
    EXPECT_EQ(answers(IID_IHTMLSelectElement), test.select);
    EXPECT_EQ(answers(IID_IHTMLImgElement), test.image);
    EXPECT_EQ(answers(IID_IHTMLFormElement), test.form);
    // COM identity: every interface leads back to the same IUnknown.
    ComPtr<IUnknown> a, b;
    // The two IUnknown pointers are asked for through different interfaces. COM lets other
    // interface pointers of one object differ, but this one has to be the same.
    x->QueryInterface(IID_IUnknown, a.put_void());
    ComPtr<DispHTMLInputElement> disp;
    ASSERT_EQ(x.As(&disp), S_OK);
    disp->QueryInterface(IID_IUnknown, b.put_void());
    EXPECT_EQ(a.get(), b.get());
    window->Quit();
  }
}

// Drives elements through IDispatch::Invoke alone, then reads the outcome through the typed
// interface.
TEST_F(ElementTest, InvokeAnswersOnlyTheMembersItHas) {
  ComPtr<IWebBrowser2> window = OpenPage("<div id=d>x</div><input type=checkbox id=c>");
  ComPtr<IHTMLElement> div = ById(window.get(), u"d"), box = ById(window.get(), u"c");
  Variant yes = Variant::Bool(true);
  // A property put names its one argument DISPID_PROPERTYPUT. The parameters below hold pointers
  // to `put` and to `yes`, so both must outlive the calls.
  DISPID put = DISPID_PROPERTYPUT;
  DISPPARAMS none{nullptr, nullptr, 0, 0};
  DISPPARAMS one{yes.get(), &put, 1, 1};
  struct Case {
    const char* what;
    IHTMLElement* target;
    DISPID member;
    WORD flags;
    DISPPARAMS* params;
    HRESULT expected;
  };
  // The order matters: the rows share two elements, and the successful put comes last, so that the
  // state read after the loop is its work. The failing rows separate a member nobody has, a member
  // this kind of element lacks, and a put without its value.
  const Case cases[] = {
      {"focus", div.get(), DISPID_IHTMLELEMENT2_FOCUS, DISPATCH_METHOD, &none, S_OK},
      {"click", div.get(), DISPID_IHTMLELEMENT_CLICK, DISPATCH_METHOD, &none, S_OK},
      {"unknown member", div.get(), 12345, DISPATCH_METHOD, &none, DISP_E_MEMBERNOTFOUND},
      {"checked of a div", div.get(), DISPID_IHTMLOPTIONBUTTON_CHECKED, DISPATCH_PROPERTYPUT, &one,
       DISP_E_MEMBERNOTFOUND},
      {"checked put without a value", box.get(), DISPID_IHTMLOPTIONBUTTON_CHECKED,
       DISPATCH_PROPERTYPUT, &none, DISP_E_BADPARAMCOUNT},
      {"checked put", box.get(), DISPID_IHTMLOPTIONBUTTON_CHECKED, DISPATCH_PROPERTYPUT, &one,
       S_OK},
  };
  for (const Case& test : cases) {
    // Result, exception and argument-error pointers are all null, so Invoke has to work for a
    // caller that wants none of them.
    EXPECT_EQ(test.target->Invoke(test.member, IID_NULL, LOCALE_USER_DEFAULT, test.flags,
                                  test.params, nullptr, nullptr, nullptr),
              test.expected)
        << test.what;
  }
  ComPtr<IHTMLInputElement> input;
  ASSERT_EQ(box.As(&input), S_OK);
  VARIANT_BOOL checked = VARIANT_FALSE;
  // Shows that the put reached the element's state; the S_OK in the table alone would not.
  ASSERT_EQ(input->get_checked(&checked), S_OK);
  EXPECT_EQ(checked, VARIANT_TRUE);
}

// The engine wrapper of the tests: the real engine behind it, an element refusing what the test
// lists, one wrapper per object (identities compare as they do unwrapped), everything released.
TEST_F(ElementTest, TheEngineWrapperMakesAnElementRefuseAnInterface) {
  // Declared outside the inner block, so the window opened under the wrapper is still held when
  // the wrapper goes out of scope.
  ComPtr<IWebBrowser2> window;
  {
    fake::ScopedEngineWrapper wrapper;
    wrapper.RefuseInterface("x", DIID_DispHTMLInputElement);
    window = OpenPage("<p id=x>a</p><p id=y>b</p>");
    ComPtr<DispHTMLInputElement> refused, answered;
    EXPECT_EQ(ById(window.get(), u"x").As(&refused), E_NOINTERFACE);
    EXPECT_FALSE(refused);
    ComPtr<IHTMLElement> y = ById(window.get(), u"y");
    EXPECT_EQ(y.As(&answered), S_OK);
    // Found a second time, y must come back as the same pointer; a wrapper made anew for each
    // look-up would fail here.
    EXPECT_EQ(ById(window.get(), u"y").get(), y.get());
    EXPECT_EQ(Read([&](BSTR* out) { return y->get_outerHTML(out); }), "<p id=\"y\">b</p>");
    ComPtr<IHTMLElement> parent;
    ASSERT_EQ(y->get_parentElement(parent.put()), S_OK);
    // `refused` can be filled here because the failed call above left it empty.
    EXPECT_EQ(parent.As(&refused), S_OK) << "only the listed element refuses";
  }
  // Made after the wrapper went, the window is the engine's own again.
  ComPtr<DispHTMLInputElement> answered;
  // The id is the one refused earlier, so a refusal that outlived the wrapper would show. The
  // unnamed window lives until the end of this statement, long enough for the query.
  EXPECT_EQ(ById(OpenPage("<p id=x>a</p>").get(), u"x").As(&answered), S_OK);
}

TEST_F(ElementTest, ImagesReportTheirResolvedAddressAndFileName) {
  ComPtr<IWebBrowser2> window = OpenPage(
      "<img id=a src='pics/cat%20one.png?x=1'><img id=b><img id=c src='http://h/d/e.gif'>"
      "<img id=empty src=''>");
  // Uses an expectation, as an ASSERT macro returns without a value and cannot stand in a lambda
  // that returns one.
  auto image = [&](const char16_t* id) {
    ComPtr<IHTMLImgElement> img;
    EXPECT_EQ(ById(window.get(), id).As(&img), S_OK);
    return img;
  };
  std::string page = Read([&](BSTR* s) { return window->get_LocationURL(s); });
  std::string folder_url = page.substr(0, page.rfind('/') + 1);
  EXPECT_EQ(Read([&](BSTR* s) { return image(u"a")->get_src(s); }),
            folder_url + "pics/cat%20one.png?x=1");
  // Where src keeps the query and the escape, the name drops ?x=1 and decodes %20 to a space.
  EXPECT_EQ(Read([&](BSTR* s) { return image(u"a")->get_nameProp(s); }), "cat one.png");
  // No src attribute at all gives empty text, unlike the empty src below.
  EXPECT_EQ(Read([&](BSTR* s) { return image(u"b")->get_src(s); }), "");
  // An empty src is the document's base URL, as img.src reflects it.
  EXPECT_EQ(Read([&](BSTR* s) { return image(u"empty")->get_src(s); }), page);
  EXPECT_EQ(Read([&](BSTR* s) { return image(u"c")->get_nameProp(s); }), "e.gif");
}

}  // namespace
}  // namespace engines::embedded::testing

namespace engines::embedded::testing {
namespace {

// A table's own rows (head first, foot last, none of a nested table), a row's cells, and the
// spans as the HTML standard reads them.
TEST_F(ElementTest, TablesRowsAndCells) {
  // The markup gives the foot first, then the body, the head and a loose row, so source order and
  // the expected order differ. The parser puts the loose row into a tbody, which is why r2 comes
  // between r1 and foot.
  ComPtr<IWebBrowser2> window = OpenPage(
      "<table id=t><tfoot><tr id=foot><td>f</td></tr></tfoot>"
      "<tbody><tr id=r1><th colspan=2>h</th><td rowspan=3x>a</td></tr></tbody>"
      "<thead><tr id=head><td colspan=0>x</td><td colspan=2000 rowspan=70000>y</td></tr></thead>"
      "<tr id=r2><td><table><tr id=inner><td>n</td></tr></table></td></tr></table>");
  ComPtr<IHTMLTableElement> table;
  ASSERT_EQ(ById(window.get(), u"t").As(&table), S_OK);
  ComPtr<IHTMLElementCollection> rows;
  ASSERT_EQ(table->get_rows(rows.put()), S_OK);
  LONG length = 0;
  ASSERT_EQ(rows->get_length(&length), S_OK);
  std::vector<std::string> ids;
  for (LONG i = 0; i < length; ++i) {
    ComPtr<IDispatch> row;
    // The temporary Variant lives until the call returns, so passing what it points to is valid;
    // the omitted index leaves the position to decide alone.
    ASSERT_EQ(rows->item(*Variant::Int32(i).get(), OmittedArgumentValue(), row.put()), S_OK);
    ComPtr<IHTMLElement> element;
    ASSERT_EQ(row.As(&element), S_OK);
    ids.push_back(Read([&](BSTR* s) { return element->get_id(s); }));
  }
  EXPECT_EQ(ids, (std::vector<std::string>{"head", "r1", "r2", "foot"}));

  struct Spans {
    LONG columns, rows;
  };
  auto spans_of_row = [&](const char16_t* id) {
    ComPtr<IHTMLTableRow> row;
    EXPECT_EQ(ById(window.get(), id).As(&row), S_OK);
    ComPtr<IHTMLElementCollection> cells;
    EXPECT_EQ(row->get_cells(cells.put()), S_OK);
    LONG count = 0;
    EXPECT_EQ(cells->get_length(&count), S_OK);
    std::vector<std::pair<LONG, LONG>> spans;
    for (LONG i = 0; i < count; ++i) {
      ComPtr<IDispatch> item;
      EXPECT_EQ(cells->item(*Variant::Int32(i).get(), OmittedArgumentValue(), item.put()), S_OK);
      ComPtr<IHTMLTableCell> cell;
      EXPECT_EQ(item.As(&cell), S_OK);
      // Zeroed first, so a getter that fails without writing shows up as 0, which is no valid
      // span.
      Spans s{};
      EXPECT_EQ(cell->get_colSpan(&s.columns), S_OK);
      EXPECT_EQ(cell->get_rowSpan(&s.rows), S_OK);
      spans.emplace_back(s.columns, s.rows);
    }
    return spans;
  };
  using SpanList = std::vector<std::pair<LONG, LONG>>;
  // A missing span counts as 1, and "3x" is read as 3, its leading digits.
  EXPECT_EQ(spans_of_row(u"r1"), (SpanList{{2, 1}, {1, 3}}));
  // A colspan of 0 falls back to 1, 2000 is cut to 1000, and a rowspan of 70000 to 65534.
  EXPECT_EQ(spans_of_row(u"head"), (SpanList{{1, 1}, {1000, 65534}}));
  EXPECT_EQ(spans_of_row(u"r2"), (SpanList{{1, 1}})) << "a nested table's cells are its own";
  ComPtr<IHTMLTableRow> not_a_row;
  EXPECT_EQ(ById(window.get(), u"t").As(&not_a_row), E_NOINTERFACE);
}

}  // namespace
}  // namespace engines::embedded::testing
