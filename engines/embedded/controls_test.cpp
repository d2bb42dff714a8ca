// Form controls keep their state apart from their markup; click runs each kind's activation.
#include "engines/embedded/engine_test_fixture.h"

namespace engines::embedded::testing {
namespace {

using ControlsTest = EngineTest;

// Asks an element for another of its interfaces. A refusal is recorded as a test failure and the
// pointer returned is null.
template <class Interface>
ComPtr<Interface> As(const ComPtr<IHTMLElement>& element) {
  ComPtr<Interface> result;
  EXPECT_EQ(element.As(&result), S_OK);
  return result;
}

// Reaches the checked property by its dispatch id, as a late-bound client does. A null argument
// makes it a read with no parameters, any other a write with one.
HRESULT InvokeChecked(IDispatch* target, WORD flags, VARIANT* argument, VARIANT* result) {
  // COM wants the new value of a property put passed as a named argument with this id, so the put
  // below sends one argument and one name, and the get sends none.
  DISPID put = DISPID_PROPERTYPUT;
  DISPPARAMS params{argument, argument ? &put : nullptr, argument ? 1u : 0u, argument ? 1u : 0u};
  return target->Invoke(DISPID_IHTMLOPTIONBUTTON_CHECKED, IID_NULL, LOCALE_USER_DEFAULT, flags,
                        &params, result, nullptr, nullptr);
}

// Reads the control's current state and not its checked attribute. The element is looked up on
// each call, so the answer is fresh after a click or a reset.
bool Checked(IWebBrowser2* window, const char16_t* id) {
  VARIANT_BOOL checked = VARIANT_FALSE;
  EXPECT_EQ(As<IHTMLInputElement>(EngineTest::ById(window, id))->get_checked(&checked), S_OK);
  return checked == VARIANT_TRUE;
}

TEST_F(ControlsTest, ValuesLiveApartFromTheMarkup) {
  ComPtr<IWebBrowser2> window = OpenPage(
      "<form id=f><input id=t value=start><textarea id=a>\nfirst\r\nline</textarea>"
      "<input id=h type=hidden value=h1><input id=file type=file></form>");
  auto text = As<IHTMLInputElement>(ById(window.get(), u"t"));
  EXPECT_EQ(Read([&](BSTR* s) { return text->get_value(s); }), "start");
  // A single-line text field drops line breaks from a value it is given, so the two words run
  // together.
  ASSERT_EQ(text->put_value(Wide("typed\nno newline").get()), S_OK);
  EXPECT_EQ(Read([&](BSTR* s) { return text->get_value(s); }), "typedno newline");
  // Typing changes only the control's own value. The attribute keeps "start", which is what the
  // reset below goes back to.
  EXPECT_EQ(Read([&](BSTR* s) { return ById(window.get(), u"t")->get_outerHTML(s); }),
            "<input id=\"t\" value=\"start\">");

  auto area = As<IHTMLTextAreaElement>(ById(window.get(), u"a"));
  // The parser drops a line break that directly follows the textarea tag, so the value starts at
  // "first".
  EXPECT_EQ(Read([&](BSTR* s) { return area->get_value(s); }), "first\nline");
  // A textarea keeps its line breaks, but they are read back as a single LF.
  ASSERT_EQ(area->put_value(Wide("new\r\ntext").get()), S_OK);
  EXPECT_EQ(Read([&](BSTR* s) { return area->get_value(s); }), "new\ntext");
  EXPECT_EQ(Read([&](BSTR* s) { return ById(window.get(), u"a")->get_innerHTML(s); }),
            "first\nline")
      << "the parser turns CRLF into LF; the markup keeps what was parsed";

  // A hidden input's value is its attribute; a file input takes only the empty value.
  auto hidden = As<IHTMLInputElement>(ById(window.get(), u"h"));
  ASSERT_EQ(hidden->put_value(Wide("h2").get()), S_OK);
  EXPECT_EQ(Read([&](BSTR* s) { return ById(window.get(), u"h")->get_outerHTML(s); }),
            "<input id=\"h\" type=\"hidden\" value=\"h2\">");
  auto file = As<IHTMLInputElement>(ById(window.get(), u"file"));
  // A page must not be able to choose a local file by itself, so any path is refused; the empty
  // value only clears the choice.
  EXPECT_TRUE(FAILED(file->put_value(Wide("/etc/passwd").get())));
  EXPECT_EQ(file->put_value(Wide("").get()), S_OK);

  // Reset brings the markup's values back.
  ASSERT_EQ(As<IHTMLFormElement>(ById(window.get(), u"f"))->reset(), S_OK);
  EXPECT_EQ(Read([&](BSTR* s) { return text->get_value(s); }), "start");
  EXPECT_EQ(Read([&](BSTR* s) { return area->get_value(s); }), "first\nline");
}

TEST_F(ControlsTest, SelectionFollowsTheSelectednessRules) {
  ComPtr<IWebBrowser2> window = OpenPage(
      "<select id=plain><option>a</option><option value=bv>b</option><option>c</option></select>"
      "<select id=marked><option>a</option><option selected>b</option><option selected>c</option>"
      "</select><select id=box size=3><option>a</option></select>"
      "<select id=first-disabled><option disabled>a</option><optgroup><option>b</option></optgroup>"
      "</select>");
  // Starts at -2 because -1 is a real answer here, meaning that nothing is selected.
  auto index_of = [&](const char16_t* id) {
    LONG index = -2;
    EXPECT_EQ(As<IHTMLSelectElement>(ById(window.get(), id))->get_selectedIndex(&index), S_OK);
    return index;
  };
  EXPECT_EQ(index_of(u"plain"), 0) << "a drop-down list shows its first option";
  EXPECT_EQ(index_of(u"marked"), 2) << "the last option marked selected wins";
  EXPECT_EQ(index_of(u"box"), -1) << "a list box may have none";
  // The disabled option is passed over when the list picks its default. The next one sits in an
  // optgroup and still has index 1, so options are numbered through their groups.
  EXPECT_EQ(index_of(u"first-disabled"), 1);

  auto plain = As<IHTMLSelectElement>(ById(window.get(), u"plain"));
  ASSERT_EQ(plain->put_selectedIndex(1), S_OK);
  EXPECT_EQ(index_of(u"plain"), 1);
  EXPECT_EQ(Read([&](BSTR* s) { return plain->get_value(s); }), "bv");
  // With three options the valid positions are 0 to 2, so 3 is the first one outside. Each of
  // these calls succeeds and clears the selection, and the drop-down does not fall back to its
  // first option.
  for (LONG outside : {3, -1, 1000}) {
    ASSERT_EQ(plain->put_selectedIndex(outside), S_OK);
    EXPECT_EQ(index_of(u"plain"), -1) << outside;
    EXPECT_EQ(Read([&](BSTR* s) { return plain->get_value(s); }), "");
  }
  // Clearing the selection leaves the options themselves in place.
  LONG length = 0;
  ASSERT_EQ(plain->get_length(&length), S_OK);
  EXPECT_EQ(length, 3);
}

TEST_F(ControlsTest, CheckedByDispatchIdAndRadioGroups) {
  // r1 and r2 form one group. r3 differs by name and r4 by form, so each of the two must keep its
  // state when r2 is checked.
  ComPtr<IWebBrowser2> window = OpenPage(
      "<form><input type=radio name=g id=r1 checked><input type=radio name=g id=r2>"
      "<input type=radio name=other id=r3 checked><input type=checkbox id=c></form>"
      "<form><input type=radio name=g id=r4 checked></form>");
  EXPECT_TRUE(Checked(window.get(), u"r1"));
  // This interface is used through Invoke alone, which is why the test goes by dispatch id and not
  // by a typed setter.
  auto r2 = As<DispIHTMLOptionButtonElement>(ById(window.get(), u"r2"));
  Variant yes = Variant::Bool(true);
  ASSERT_EQ(InvokeChecked(r2.get(), DISPATCH_PROPERTYPUT, yes.get(), nullptr), S_OK);
  EXPECT_FALSE(Checked(window.get(), u"r1")) << "checking r2 unchecks its group";
  EXPECT_TRUE(Checked(window.get(), u"r2"));
  EXPECT_TRUE(Checked(window.get(), u"r3")) << "another name is another group";
  EXPECT_TRUE(Checked(window.get(), u"r4")) << "another form is another group";

  Variant result;
  // The same dispatch id reads the value back; the flag alone tells a get from a put.
  ASSERT_EQ(InvokeChecked(r2.get(), DISPATCH_PROPERTYGET, nullptr, result.put()), S_OK);
  EXPECT_EQ(result.type(), VT_BOOL);
  EXPECT_EQ(result.get()->boolVal, VARIANT_TRUE);
  // Setting the property to false can leave a radio group with nothing checked.
  Variant no = Variant::Bool(false);
  ASSERT_EQ(InvokeChecked(r2.get(), DISPATCH_PROPERTYPUT, no.get(), nullptr), S_OK);
  EXPECT_FALSE(Checked(window.get(), u"r2"));
  // The markup does not change.
  EXPECT_EQ(Read([&](BSTR* s) { return ById(window.get(), u"r2")->get_outerHTML(s); }),
            "<input type=\"radio\" name=\"g\" id=\"r2\">");
}

// The assertions here leave only this helper when they fail; the calling test goes on with its
// next line.
void Click(IWebBrowser2* window, const char16_t* id) {
  ComPtr<IHTMLElement> element = EngineTest::ById(window, id);
  ASSERT_TRUE(element) << "no element";
  ASSERT_EQ(element->click(), S_OK);
}

TEST_F(ControlsTest, ClickActivatesEachKind) {
  // The value returned is compared with the browser's location at the end of the test, so it is
  // the address of the file written.
  std::string target = WriteFile("target.html", "<p id=arrived>arrived</p>");
  ComPtr<IWebBrowser2> window = OpenPage(
      "<form id=f><input type=checkbox id=c><input type=checkbox id=off disabled>"
      "<input type=radio name=g id=r1 checked><input type=radio name=g id=r2>"
      "<input id=t value=v><input type=reset id=reset><label id=l>L <input type=checkbox id=lc>"
      "</label><label for=c id=lf>for c</label><button type=button id=plain>b</button></form>"
      "<a href='target.html' id=link><span id=inside>go</span></a>");
  // The clicks build on each other: a later expectation depends on the state the earlier ones
  // left, so their order matters.
  Click(window.get(), u"c");
  EXPECT_TRUE(Checked(window.get(), u"c"));
  Click(window.get(), u"c");
  EXPECT_FALSE(Checked(window.get(), u"c"));
  Click(window.get(), u"off");
  EXPECT_FALSE(Checked(window.get(), u"off")) << "a disabled control takes no click";
  Click(window.get(), u"r2");
  EXPECT_TRUE(Checked(window.get(), u"r2"));
  EXPECT_FALSE(Checked(window.get(), u"r1"));
  Click(window.get(), u"l");
  EXPECT_TRUE(Checked(window.get(), u"lc")) << "a label clicks the control inside it";
  // The second click above left c unchecked, so this single click through the label has to turn it
  // on.
  Click(window.get(), u"lf");
  EXPECT_TRUE(Checked(window.get(), u"c")) << "a label clicks the control it names";
  // A plain button has no action of its own. The steps that follow still find the form, which they
  // could not if this had submitted it.
  Click(window.get(), u"plain");

  // By now r2 and c are checked, and this changes the text as well, so the reset has three kinds
  // of state to undo. Only r1 is marked checked in the markup.
  As<IHTMLInputElement>(ById(window.get(), u"t"))->put_value(Wide("typed").get());
  Click(window.get(), u"reset");
  EXPECT_TRUE(Checked(window.get(), u"r1"));
  EXPECT_FALSE(Checked(window.get(), u"c"));
  EXPECT_EQ(
      Read([&](BSTR* s) { return As<IHTMLInputElement>(ById(window.get(), u"t"))->get_value(s); }),
      "v");

  // A click inside a link follows the link; the page is there when click returns.
  Click(window.get(), u"inside");
  EXPECT_EQ(Read([&](BSTR* s) { return window->get_LocationURL(s); }), target);
  EXPECT_TRUE(ById(window.get(), u"arrived"));
}

TEST_F(ControlsTest, FragmentLinksStayOnThePage) {
  ComPtr<IWebBrowser2> window = OpenPage("<a id=a href='#part'>a</a><p id=p>p</p>");
  std::string page = Read([&](BSTR* s) { return window->get_LocationURL(s); });
  // Holding the element across the click allows the pointer comparison below. A reloaded document
  // would have given a different object for the same id.
  ComPtr<IHTMLElement> paragraph = ById(window.get(), u"p");
  // No element is called part, yet the address still takes the fragment.
  Click(window.get(), u"a");
  EXPECT_EQ(Read([&](BSTR* s) { return window->get_LocationURL(s); }), page + "#part");
  EXPECT_EQ(ById(window.get(), u"p").get(), paragraph.get()) << "same document";
}

TEST_F(ControlsTest, SubmitButtonsSubmitWithThemselvesAsSubmitter) {
  // The form's action names this file, so it has to exist before a button is pressed.
  WriteFile("result.html", "<p id=result>result</p>");
  ComPtr<IWebBrowser2> window = OpenPage(
      "<form action=result.html><input name=user value=me><input type=submit name=go value=Send>"
      "<input type=submit name=other value=No><button id=b name=btn value=bv>B</button>"
      "<input type=image name=pic id=pic src=x.png></form>"
      "<input type=submit id=outside name=go value=out>");
  std::string page = Read([&](BSTR* s) { return window->get_LocationURL(s); });
  // Keeps everything up to and including the last slash, which is the base the relative action is
  // resolved against.
  std::string folder_url = page.substr(0, page.rfind('/') + 1);
  struct Case {
    const char16_t* id;
    const char* query;
  };
  // Only the button clicked adds its own pair, so go and other appear in neither query. The image
  // button sends a pair of coordinates instead of a value, and both are 0 for a click made by a
  // call.
  for (const Case& test :
       {Case{u"b", "?user=me&btn=bv"}, Case{u"pic", "?user=me&pic.x=0&pic.y=0"}}) {
    // Each submission leaves the page, so every case first returns to it.
    ASSERT_EQ(Navigate(window.get(), page), S_OK);
    Click(window.get(), test.id);
    EXPECT_EQ(Read([&](BSTR* s) { return window->get_LocationURL(s); }),
              folder_url + "result.html" + test.query);
  }
  // A submit button without a form does nothing.
  ASSERT_EQ(Navigate(window.get(), page), S_OK);
  // This button has the same type and name as one inside the form, so the missing form is the only
  // reason the address stays as it was.
  Click(window.get(), u"outside");
  EXPECT_EQ(Read([&](BSTR* s) { return window->get_LocationURL(s); }), page);
}

// Forms opened inside tables: the parser moves the form out of the table, or closes it with its
// cell, yet the controls that follow still belong to it, as in browsers.
TEST_F(ControlsTest, FormsOpenedInTablesKeepTheirControls) {
  // In the first table the form holds no input as a descendant, yet x must count as its control.
  // In the second the form ends with its cell, but b comes before the closing form tag and still
  // belongs to it, while the input named after comes later and does not.
  ComPtr<IWebBrowser2> window = OpenPage(
      "<table><form id=moved><tr><td><input name=x></td></tr></form></table>"
      "<table><tr><td><form id=split><input name=a></td><td><input name=b></td></tr></table>"
      "</form><input name=after>");
  // Starts at -1 so that a call that writes nothing cannot pass for an empty form.
  auto length_of = [&](const char16_t* id) {
    ComPtr<IHTMLFormElement> form;
    EXPECT_EQ(ById(window.get(), id).As(&form), S_OK);
    LONG length = -1;
    EXPECT_EQ(form->get_length(&length), S_OK);
    return length;
  };
  EXPECT_EQ(length_of(u"moved"), 1);
  EXPECT_EQ(length_of(u"split"), 2);
  ComPtr<IHTMLFormElement> split;
  ASSERT_EQ(ById(window.get(), u"split").As(&split), S_OK);
  ComPtr<IDispatch> b, after;
  // The length alone would not tell which controls were counted. Looking up b and after by name
  // shows that the right two were.
  EXPECT_EQ(split->item(*Variant::String(BStr(u"b")).get(), OmittedArgumentValue(), b.put()), S_OK);
  EXPECT_TRUE(b);
  EXPECT_EQ(
      split->item(*Variant::String(BStr(u"after")).get(), OmittedArgumentValue(), after.put()),
      S_OK);
  EXPECT_FALSE(after);
}

}  // namespace
}  // namespace engines::embedded::testing

namespace engines::embedded::testing {
namespace {

// A select's options through item, and each option's text, value, label, index and selection.
TEST_F(ControlsTest, OptionsOfAList) {
  // The markup covers the awkward cases: white space to collapse, a script inside an option, an
  // option within a group, and a value that is present but empty. The second list leaves its
  // options unclosed, and each ends where the next begins.
  ComPtr<IWebBrowser2> window = OpenPage(
      "<select id=s><option>  First\n one </option><optgroup><option value=v2 label=Two>"
      "2<script>x</script></option></optgroup><option value=''>none</option></select>"
      "<select id=m multiple><option selected>a<option>b</select>");
  auto list = As<IHTMLSelectElement>(ById(window.get(), u"s"));
  LONG length = 0;
  ASSERT_EQ(list->get_length(&length), S_OK);
  ASSERT_EQ(length, 3);
  struct Expected {
    const char* text;
    const char* value;
    const char* label;
  };
  // Without attributes, value and label both fall back to the collapsed text. The second option
  // shows that the script's content is not part of its text. In the third the empty value is kept
  // as it is, while the label, which has no attribute, is taken from the text.
  const Expected expected[] = {
      {"First one", "First one", "First one"}, {"2", "v2", "Two"}, {"none", "", "none"}};
  std::vector<ComPtr<IHTMLOptionElement>> options;
  for (LONG i = 0; i < length; ++i) {
    SCOPED_TRACE(i);
    ComPtr<IDispatch> item;
    ASSERT_EQ(list->item(*Variant::Int32(i).get(), OmittedArgumentValue(), item.put()), S_OK);
    ComPtr<IHTMLOptionElement> option;
    ASSERT_EQ(item.As(&option), S_OK);
    EXPECT_EQ(Read([&](BSTR* s) { return option->get_text(s); }), expected[i].text);
    EXPECT_EQ(Read([&](BSTR* s) { return option->get_value(s); }), expected[i].value);
    EXPECT_EQ(Read([&](BSTR* s) { return option->get_label(s); }), expected[i].label);
    // The index counts across the whole list, so the option inside the group has index 1 and not
    // 0.
    LONG index = -1;
    EXPECT_EQ(option->get_index(&index), S_OK);
    EXPECT_EQ(index, i);
    // Kept so that the selection steps below act on these same option objects.
    options.push_back(option);
  }
  // The list has positions 0 to 2. Asking for 3 succeeds and gives no object.
  ComPtr<IDispatch> outside;
  EXPECT_EQ(list->item(*Variant::Int32(3).get(), OmittedArgumentValue(), outside.put()), S_OK);
  EXPECT_FALSE(outside);

  // A drop-down shows its first option until one is chosen; choosing one drops the others.
  VARIANT_BOOL selected = VARIANT_FALSE;
  // Nothing in the markup is marked selected, so this is the default a drop-down gives itself.
  ASSERT_EQ(options[0]->get_selected(&selected), S_OK);
  EXPECT_EQ(selected, VARIANT_TRUE);
  ASSERT_EQ(options[2]->put_selected(VARIANT_TRUE), S_OK);
  LONG chosen = -1;
  ASSERT_EQ(list->get_selectedIndex(&chosen), S_OK);
  EXPECT_EQ(chosen, 2);
  // The flag was true after the first check, so false here is a new answer: choosing the third
  // option took the selection from the first.
  ASSERT_EQ(options[0]->get_selected(&selected), S_OK);
  EXPECT_EQ(selected, VARIANT_FALSE);

  // A list box of several choices adds to what is selected.
  auto multiple = As<IHTMLSelectElement>(ById(window.get(), u"m"));
  ComPtr<IDispatch> second;
  ASSERT_EQ(multiple->item(*Variant::Int32(1).get(), OmittedArgumentValue(), second.put()), S_OK);
  ComPtr<IHTMLOptionElement> b;
  ASSERT_EQ(second.As(&b), S_OK);
  ASSERT_EQ(b->put_selected(VARIANT_TRUE), S_OK);
  // With both options selected, the index reported is that of the first one. It was 2 from the
  // other list, so 0 cannot be a leftover.
  ASSERT_EQ(multiple->get_selectedIndex(&chosen), S_OK);
  EXPECT_EQ(chosen, 0);
  ASSERT_EQ(b->get_selected(&selected), S_OK);
  EXPECT_EQ(selected, VARIANT_TRUE);
}

}  // namespace
}  // namespace engines::embedded::testing
