// Lksp_GetInputTagText and Lksp_GetImgProp against scripted pages.
#include <gtest/gtest.h>

#include "plugin/handlers.h"
#include "testing/fakes/page_fixture.h"
#include "testing/support/test_support.h"

namespace {

using fake::CallHandler;
using fake::Element;
using fmx_host::DataKind;

// Adds the elements in an order the tests rely on: 0 and 2 are the forms, 1 is the input named
// user inside login, 3 the input with just an id, 4 the textarea, 5 the select, 6 and 7 the
// images. Inserting one in the middle would shift elements[1] or elements[6] onto another element.
class InputValuesTest : public fake::PageTest {
 public:
  void SetUp() override {
    PageTest::SetUp();
    Element* login = page->Add(u"form", {{u"name", u"login"}});
    page->Add(u"input", {{u"name", u"user"}, {u"value", u"demo"}}, login);
    page->Add(u"form", {{u"name", u"other"}});
    page->Add(u"input", {{u"id", u"empty"}});
    page->Add(u"textarea", {{u"name", u"notes"}});
    page->Add(u"select", {{u"name", u"country"}});
    page->Add(u"img", {{u"src", u"http://127.0.0.1/pics/logo.png"}});
    page->Add(u"img", {{u"src", u""}});
  }
};

// An empty form name finds inputs both inside and outside a form, and an id works as well as a
// name. The form other exists but does not hold user; empty names an input, not a form; notes and
// country are controls but not inputs. Those cases set no result, whereas the input without a
// value sets an empty text.
TEST_F(InputValuesTest, GetInputTagTextFindsTheInputAsInputTextDoes) {
  struct Case {
    const char16_t* form;
    const char16_t* input;
    bool set;
    const char16_t* value;
  };
  const Case cases[] = {
      {u"", u"user", true, u"demo"},    {u"login", u"user", true, u"demo"},
      {u"", u"empty", true, u""},       {u"other", u"user", false, u""},
      {u"nosuch", u"user", false, u""}, {u"empty", u"user", false, u""},  // no form
      {u"", u"notes", false, u""},      {u"", u"country", false, u""},
      {u"", u"nosuch", false, u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(fake::Narrow(c.form) + "/" + fake::Narrow(c.input));
    auto outcome = CallHandler(Lksp_GetInputTagText, {c.form, c.input});
    fake::ExpectCleanCall(outcome);
    EXPECT_EQ(outcome.kind, c.set ? DataKind::kText : DataKind::kUnset);
    EXPECT_EQ(outcome.text, c.value);
  }
}

TEST_F(InputValuesTest, GetInputTagTextGivesLongValuesWhole) {
  page->elements[1]->value = std::u16string(5000, u'q');
  EXPECT_EQ(CallHandler(Lksp_GetInputTagText, {u"", u"user"}).text.size(), 5000u);
}

// Item x and the empty item read as position 0, and number texts other than 1 give the address.
// The second image has an empty address, so it sets an empty text; positions 2 and -1 have no
// image and set nothing.
TEST_F(InputValuesTest, GetImgPropReadsSourceOrFileName) {
  struct Case {
    const char16_t* item;
    const char16_t* number;
    bool set;
    const char16_t* text;
  };
  const Case cases[] = {
      {u"0", u"0", true, u"http://127.0.0.1/pics/logo.png"},
      {u"0", u"1", true, u"logo.png"},
      {u"x", u"2", true, u"http://127.0.0.1/pics/logo.png"},
      {u"", u"", true, u"http://127.0.0.1/pics/logo.png"},
      {u"0", u"00", true, u"http://127.0.0.1/pics/logo.png"},
      {u"1", u"0", true, u""},
      {u"2", u"0", false, u""},
      {u"-1", u"0", false, u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(fake::Narrow(c.item) + "/" + fake::Narrow(c.number));
    auto outcome = CallHandler(Lksp_GetImgProp, {c.item, c.number});
    fake::ExpectCleanCall(outcome);
    EXPECT_EQ(outcome.kind, c.set ? DataKind::kText : DataKind::kUnset);
    EXPECT_EQ(outcome.text, c.text);
  }
}

TEST_F(InputValuesTest, GetImgPropAsksTheImageInterfaceDirectly) {
  // The image step does not go through DispHTMLInputElement.
  page->elements[6]->refused.push_back(DIID_DispHTMLInputElement);
  EXPECT_EQ(CallHandler(Lksp_GetImgProp, {u"0", u"1"}).text, u"logo.png");
  // The refusals add up: both interfaces are refused now, and losing the image interface is what
  // ends the call.
  page->elements[6]->refused.push_back(IID_IHTMLImgElement);
  EXPECT_EQ(CallHandler(Lksp_GetImgProp, {u"0", u"1"}).kind, DataKind::kUnset);
}

TEST_F(InputValuesTest, FramesAndMissingBrowser) {
  auto frame = fake::Document::Make();
  frame->Add(u"input", {{u"name", u"user"}, {u"value", u"framed"}});
  frame->Add(u"img", {{u"src", u"/f.gif"}});
  page->AddFrame(frame);
  fake::ChooseFrame("0");
  EXPECT_EQ(CallHandler(Lksp_GetInputTagText, {u"", u"user"}).text, u"framed");
  EXPECT_EQ(CallHandler(Lksp_GetImgProp, {u"0", u"0"}).text, u"/f.gif");
  // One frame exists, so 1 is past the last. The top page has an input named user too, and its
  // value must not be returned instead.
  fake::ChooseFrame("1");
  EXPECT_EQ(CallHandler(Lksp_GetInputTagText, {u"", u"user"}).kind, DataKind::kUnset);
  EXPECT_EQ(CallHandler(Lksp_GetImgProp, {u"0", u"0"}).kind, DataKind::kUnset);
  SharedBrowser().reset();
  fake::ExpectCleanCall(CallHandler(Lksp_GetInputTagText, {u"", u"user"}));
  EXPECT_EQ(CallHandler(Lksp_GetImgProp, {u"0", u"0"}).kind, DataKind::kUnset);
}

TEST_F(InputValuesTest, TextCrossesThroughTheCodePageBothWays) {
  // A character the code page lacks becomes '?' on the way in and on the way out.
  test_support::ScopedEnvironmentVariable code_page("LARKSPUR_CODEPAGE", "WINDOWS-1252");
  CallHandler(Lksp_InputText, {u"", u"user", u"caf\u00e9 \u2603"});
  EXPECT_EQ(page->elements[1]->value, u"caf\u00e9 ?");
  // The euro sign exists in windows-1252 and survives; the snowman does not and becomes a question
  // mark.
  page->elements[1]->value = u"\u20ac\u2603";
  EXPECT_EQ(CallHandler(Lksp_GetInputTagText, {u"", u"user"}).text, u"\u20ac?");
}

TEST_F(InputValuesTest, HostFaultsAreContained) {
  fake::ExpectHostFaultsContained(Lksp_GetInputTagText, {u"login", u"user"}, [] {});
  fake::ExpectHostFaultsContained(Lksp_GetImgProp, {u"0", u"1"}, [] {});
}

}  // namespace
