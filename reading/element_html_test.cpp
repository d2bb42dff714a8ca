// Lksp_GetHTML, Lksp_GetHTMLItem and Lksp_SetHTML against scripted pages.
#include <gtest/gtest.h>

#include "plugin/handlers.h"
#include "testing/fakes/page_fixture.h"

namespace {

using fake::CallHandler;
using fake::Element;
using fmx_host::DataKind;

// Gives each test three paragraphs whose inner texts are x, nothing and y. inner_text and
// inner_html are set separately, so the middle paragraph has an empty text but still holds an
// empty b element as its markup: joining texts skips it, joining markup does not.
class ElementHtmlTest : public fake::PageTest {
 public:
  void SetUp() override {
    PageTest::SetUp();
    // One test calls SetUp again, and pointers from the earlier round must not stay at the front,
    // where tests index the list.
    paragraphs.clear();
    for (const char16_t* text : {u"x", u"", u"y"}) {
      Element* p = page->Add(u"p", {{u"class", u"c"}});
      p->inner_text = text;
      p->inner_html = std::u16string(u"<b>") + text + u"</b>";
      paragraphs.push_back(p);
    }
  }
  std::vector<Element*> paragraphs;
};

// The empty middle paragraph adds neither text nor separator, so six characters come back: x, line
// feed, return, y, line feed, return.
TEST_F(ElementHtmlTest, GetHtmlJoinsTheNonEmptyTextsWithLineFeedThenReturn) {
  auto outcome = CallHandler(Lksp_GetHTML, {u"p", u"1"});
  fake::ExpectCleanCall(outcome);
  EXPECT_EQ(outcome.kind, DataKind::kText);
  EXPECT_EQ(outcome.text, u"x\n\ry\n\r");
}

// The text is compared whole, so a second zero, a space on either side, a minus sign or an empty
// text falls back to the outer HTML. Parsed as a number, " 1" would select the inner text instead.
TEST_F(ElementHtmlTest, TheNumberTextChoosesTheKindExactly) {
  struct Case {
    const char16_t* number;
    const char16_t* item_text;
  };
  const Case cases[] = {
      {u"0", u"<p class=\"c\"><b>x</b></p>"},
      {u"1", u"x"},
      {u"2", u"<b>x</b>"},
      {u"3", u"<p class=\"c\"><b>x</b></p>"},
      {u"-1", u"<p class=\"c\"><b>x</b></p>"},
      {u"00", u"<p class=\"c\"><b>x</b></p>"},
      {u" 1", u"<p class=\"c\"><b>x</b></p>"},
      {u"1 ", u"<p class=\"c\"><b>x</b></p>"},
      {u"", u"<p class=\"c\"><b>x</b></p>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(fake::Narrow(c.number));
    auto outcome = CallHandler(Lksp_GetHTMLItem, {u"p", u"0", c.number});
    fake::ExpectCleanCall(outcome);
    EXPECT_EQ(outcome.text, c.item_text);
    // The first paragraph is non-empty for each kind, so the joined text must begin with what the
    // single read returned; the cut leaves out the separator and the later paragraphs.
    EXPECT_EQ(CallHandler(Lksp_GetHTML, {u"p", c.number}).text.substr(0, outcome.text.size()),
              c.item_text);
  }
}

// An empty text and no result are different answers. A tag without elements, or elements whose
// texts are all empty, still completes the walk and sets an empty text.
TEST_F(ElementHtmlTest, GetHtmlOfNothingIsEmptyText) {
  auto none = CallHandler(Lksp_GetHTML, {u"table", u"0"});
  fake::ExpectCleanCall(none);
  EXPECT_EQ(none.kind, DataKind::kText);
  EXPECT_EQ(none.text, u"");
  for (Element* p : paragraphs) p->inner_text.clear();
  auto empty_texts = CallHandler(Lksp_GetHTML, {u"p", u"1"});
  EXPECT_EQ(empty_texts.kind, DataKind::kText);
  EXPECT_EQ(empty_texts.text, u"");
}

// The last paragraph is the spoiled one, so x comes before the failure. The result must stay unset
// instead of holding that partial text.
TEST_F(ElementHtmlTest, GetHtmlDropsEverythingWhenOneElementFails) {
  struct Case {
    const char* name;
    void (*spoil)(Element&);
  };
  const Case cases[] = {
      {"refuses DispHTMLInputElement",
       [](Element& e) { e.refused.push_back(DIID_DispHTMLInputElement); }},
      {"refuses IHTMLElement", [](Element& e) { e.refused.push_back(IID_IHTMLElement); }},
      {"read fails", [](Element& e) { e.failures["get_innerText"] = E_FAIL; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Builds fresh paragraphs, so what the previous case planted does not add to this one.
    SetUp();
    c.spoil(*paragraphs[2]);
    auto outcome = CallHandler(Lksp_GetHTML, {u"p", u"1"});
    fake::ExpectCleanCall(outcome);
    EXPECT_EQ(outcome.kind, DataKind::kUnset);
  }
}

TEST_F(ElementHtmlTest, GetHtmlFollowsACollectionThatShrinksDuringTheWalk) {
  // The last element goes away once the first has been taken: the walk must end there.
  fake::CurrentScene().after_collection_item = [](fake::Collection& elements) {
    // The size is 3 just until the first removal, so one element goes. Position 1 still exists but
    // has an empty text, which leaves x and its separator.
    if (elements.elements.size() == 3) elements.elements.pop_back();
  };
  auto outcome = CallHandler(Lksp_GetHTML, {u"p", u"1"});
  fake::CurrentScene().after_collection_item = nullptr;
  fake::ExpectCleanCall(outcome);
  EXPECT_EQ(outcome.kind, DataKind::kText);
  EXPECT_EQ(outcome.text, u"x\n\r");
}

TEST_F(ElementHtmlTest, LongTextsComeBackWhole) {
  paragraphs[0]->inner_html = std::u16string(6000, u'z');
  EXPECT_EQ(CallHandler(Lksp_GetHTMLItem, {u"p", u"0", u"2"}).text.size(), 6000u);
  // Each text followed by the two separator bytes: "<b></b>" and "<b>y</b>" after the long one.
  EXPECT_EQ(CallHandler(Lksp_GetHTML, {u"p", u"2"}).text.size(), 6000u + 2 + 7 + 2 + 8 + 2);
}

// Item texts that are not numbers, such as x and the empty one, count as position 0. Position 1
// exists with an empty text, so a result is set; 3 is one past the end and -1 lies before the
// start, so none is.
TEST_F(ElementHtmlTest, GetHtmlItemByPosition) {
  struct Case {
    const char16_t* item;
    const char16_t* number;
    bool set;
    const char16_t* text;
  };
  const Case cases[] = {
      {u"2", u"1", true, u"y"}, {u"x", u"1", true, u"x"}, {u"", u"1", true, u"x"},
      {u"1", u"1", true, u""},  {u"3", u"1", false, u""}, {u"-1", u"1", false, u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(fake::Narrow(c.item));
    auto outcome = CallHandler(Lksp_GetHTMLItem, {u"p", c.item, c.number});
    fake::ExpectCleanCall(outcome);
    EXPECT_EQ(outcome.kind, c.set ? DataKind::kText : DataKind::kUnset);
    EXPECT_EQ(outcome.text, c.text);
  }
  paragraphs[0]->inner_html.clear();
  auto empty = CallHandler(Lksp_GetHTMLItem, {u"p", u"0", u"2"});
  EXPECT_EQ(empty.kind, DataKind::kText);
  EXPECT_EQ(empty.text, u"");
}

TEST_F(ElementHtmlTest, SetHtmlWritesTheChosenKindAndNeverSetsAResult) {
  fake::ExpectCleanCall(CallHandler(Lksp_SetHTML, {u"p", u"1", u"<i>new</i>", u"2"}));
  EXPECT_EQ(paragraphs[1]->inner_html, u"<i>new</i>");
  CallHandler(Lksp_SetHTML, {u"p", u"2", u"plain", u"1"});
  EXPECT_EQ(paragraphs[2]->inner_text, u"plain");
  auto outcome = CallHandler(Lksp_SetHTML, {u"p", u"0", u"<div>all</div>", u"7"});
  EXPECT_EQ(paragraphs[0]->OuterHtml(), u"<div>all</div>");
  EXPECT_EQ(outcome.kind, DataKind::kUnset);
  // A refused write ends the call like any other.
  paragraphs[0]->failures["put_innerHTML"] = E_ACCESSDENIED;
  fake::ExpectCleanCall(CallHandler(Lksp_SetHTML, {u"p", u"0", u"x", u"2"}));
}

TEST_F(ElementHtmlTest, SetHtmlWritesNoMoreThanTheArgumentBuffer) {
  const std::u16string value(5000, u'v');
  CallHandler(Lksp_SetHTML, {u"p", u"0", value, u"1"});
  // Each v takes one byte, so 4095 of the 5000 reach the page and the other 905 are dropped.
  EXPECT_EQ(paragraphs[0]->inner_text, std::u16string(4095, u'v'));
}

TEST_F(ElementHtmlTest, SetHtmlOutsideTheTagWritesNothing) {
  // Position 3 is one past the last paragraph, and the page has no table. Both calls choose kind
  // 1, so a write from either would show up as put_innerText.
  CallHandler(Lksp_SetHTML, {u"p", u"3", u"x", u"1"});
  CallHandler(Lksp_SetHTML, {u"table", u"0", u"x", u"1"});
  EXPECT_EQ(fake::Calls().Count("IHTMLElement::put_innerText"), 0);
}

TEST_F(ElementHtmlTest, TheChosenFrameIsRead) {
  auto frame = fake::Document::Make();
  frame->Add(u"p")->inner_text = u"framed";
  page->AddFrame(frame);
  fake::ChooseFrame("0");
  EXPECT_EQ(CallHandler(Lksp_GetHTML, {u"p", u"1"}).text, u"framed\n\r");
  // There is one frame, so 4 selects nothing. The top page must not be read in its place, or its
  // paragraphs would give a text.
  fake::ChooseFrame("4");
  for (auto outcome : {CallHandler(Lksp_GetHTML, {u"p", u"1"}),
                       CallHandler(Lksp_GetHTMLItem, {u"p", u"0", u"1"})}) {
    fake::ExpectCleanCall(outcome);
    EXPECT_EQ(outcome.kind, DataKind::kUnset);
  }
}

TEST_F(ElementHtmlTest, WithoutABrowserNothingIsSet) {
  SharedBrowser().reset();
  EXPECT_EQ(CallHandler(Lksp_GetHTML, {u"p", u"1"}).kind, DataKind::kUnset);
  EXPECT_EQ(CallHandler(Lksp_GetHTMLItem, {u"p", u"0", u"1"}).kind, DataKind::kUnset);
  fake::ExpectCleanCall(CallHandler(Lksp_SetHTML, {u"p", u"0", u"x", u"1"}));
}

TEST_F(ElementHtmlTest, HostFaultsAreContained) {
  fake::ExpectHostFaultsContained(Lksp_GetHTML, {u"p", u"1"}, [] {});
  fake::ExpectHostFaultsContained(Lksp_GetHTMLItem, {u"p", u"2", u"0"}, [] {});
  fake::ExpectHostFaultsContained(Lksp_SetHTML, {u"p", u"0", u"v", u"1"}, [] {});
}

}  // namespace
