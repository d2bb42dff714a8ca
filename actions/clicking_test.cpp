// Lksp_Click, Lksp_Setfocus and Lksp_ClickByKeyword against scripted pages.
#include <gtest/gtest.h>

#include "plugin/handlers.h"
#include "testing/fakes/page_fixture.h"

namespace {

using fake::CallHandler;
using fake::Element;
using fmx_host::DataKind;

// Three inputs serve the handlers that go by position, three links the one that goes by keyword.
class ClickingTest : public fake::PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    // The vectors outlive a repeated SetUp, so they are emptied before they take the new page's
    // elements.
    inputs.clear();
    links.clear();
    for (const char16_t* name : {u"a", u"b", u"c"})
      inputs.push_back(page->Add(u"input", {{u"name", name}}));
    links.push_back(page->Add(u"a", {{u"href", u"/one"}}));
    links.back()->inner_html = u"First";
    links.push_back(page->Add(u"a", {{u"href", u"/two"}}));
    links.back()->inner_html = u"Next page";
    links.push_back(page->Add(u"a", {{u"href", u"/three"}}));
    // Contains the second link's text as well, so a search for Next page has two matches and shows
    // that the first one wins.
    links.back()->inner_html = u"Next page again";
  }
  std::vector<int> InputClicks() const {
    std::vector<int> clicks;
    for (Element* e : inputs) clicks.push_back(e->clicks);
    return clicks;
  }

  std::vector<Element*> inputs;
  std::vector<Element*> links;
};

// The out-of-range rows guard against cutting a number to 32 bits: 4294967297 is 2^32 + 1 and
// would become 1, 4294967296 would become 0, and -4294967295 would become 1. Each would then hit
// an existing input. Text without a leading number counts as 0, and 2abc as 2.
TEST_F(ClickingTest, ClickAndFocusActOnThePositionAndCountTheTag) {
  struct Case {
    const char16_t* item;
    int acted;  // -1: none
  };
  // A position beyond the 32-bit range is far past the end (4294967297 is never 1).
  const Case cases[] = {{u"1", 1},           {u"0", 0},           {u"x", 0},   {u"", 0},
                        {u"2abc", 2},        {u"3", -1},          {u"-1", -1}, {u"4294967297", -1},
                        {u"4294967296", -1}, {u"-4294967295", -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(fake::Narrow(c.item));
    SetUp();
    auto click = CallHandler(Lksp_Click, {u"input", c.item});
    auto focus = CallHandler(Lksp_Setfocus, {u"input", c.item});
    // Both handlers ran on the same page and must agree: the count of inputs, 3, if the position
    // exists, otherwise no result.
    for (const auto& outcome : {click, focus}) {
      fake::ExpectCleanCall(outcome);
      EXPECT_EQ(outcome.kind, c.acted >= 0 ? DataKind::kNumber : DataKind::kUnset);
      if (c.acted >= 0) {
        EXPECT_EQ(outcome.text, u"3");
      }
    }
    // Each input is checked, so acting on a neighbour fails the test as well as not acting at all.
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(inputs[i]->clicks, i == c.acted ? 1 : 0) << i;
      EXPECT_EQ(inputs[i]->focuses, i == c.acted ? 1 : 0) << i;
    }
  }
}

TEST_F(ClickingTest, ClickFailuresLeaveTheResultUnset) {
  // No element of the tag.
  auto outcome = CallHandler(Lksp_Click, {u"table", u"0"});
  fake::ExpectCleanCall(outcome);
  EXPECT_EQ(outcome.kind, DataKind::kUnset);
  // A refused click.
  inputs[0]->failures["click"] = E_ACCESSDENIED;
  EXPECT_EQ(CallHandler(Lksp_Click, {u"input", u"0"}).kind, DataKind::kUnset);
  // The click happened, the count could not be read: the click stays, no result.
  fake::Calls().FailAt("IHTMLElementCollection::get_length", 1, E_FAIL);
  // This relies on the handler first asking for the length after the click. A length check placed
  // before the click would take the failure, and the click would not happen.
  outcome = CallHandler(Lksp_Click, {u"input", u"1"});
  EXPECT_EQ(inputs[1]->clicks, 1);
  EXPECT_EQ(outcome.kind, DataKind::kUnset);
  // An element that does not answer the first interface asked for.
  inputs[2]->refused.push_back(DIID_DispHTMLInputElement);
  EXPECT_EQ(CallHandler(Lksp_Setfocus, {u"input", u"2"}).kind, DataKind::kUnset);
  EXPECT_EQ(inputs[2]->focuses, 0);
}

// The keyword is compared with the element's outer HTML, so part of an attribute matches too, and
// an empty keyword matches the first link. Without a match the result is the HTML of the last link
// examined, here the third.
TEST_F(ClickingTest, ClickByKeywordClicksTheFirstMatchAndGivesItsHtml) {
  struct Case {
    const char16_t* keyword;
    int clicked;  // index among the links, -1: none
    std::u16string result;
  };
  const Case cases[] = {
      {u"Next page", 1, u"<a href=\"/two\">Next page</a>"},
      {u"", 0, u"<a href=\"/one\">First</a>"},
      {u"href=\"/three", 2, u"<a href=\"/three\">Next page again</a>"},
      {u"next page", -1, u"<a href=\"/three\">Next page again</a>"},  // case matters
      {u"Last", -1, u"<a href=\"/three\">Next page again</a>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(fake::Narrow(c.keyword));
    SetUp();
    auto outcome = CallHandler(Lksp_ClickByKeyword, {u"a", c.keyword});
    fake::ExpectCleanCall(outcome);
    EXPECT_EQ(outcome.kind, DataKind::kText);
    EXPECT_EQ(outcome.text, c.result);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(links[i]->clicks, i == c.clicked ? 1 : 0) << i;
  }
}

// Unlike Lksp_Click, which leaves the result unset when the tag has no elements, this handler
// gives an empty text.
TEST_F(ClickingTest, ClickByKeywordOnATagWithoutElementsGivesEmptyText) {
  auto outcome = CallHandler(Lksp_ClickByKeyword, {u"table", u"x"});
  fake::ExpectCleanCall(outcome);
  EXPECT_EQ(outcome.kind, DataKind::kText);
  EXPECT_EQ(outcome.text, u"");
}

TEST_F(ClickingTest, ClickByKeywordSearchesOnlyWhatAnArgumentBufferHolds) {
  // The keyword starts after 5000 characters, beyond the 4095 that are kept, so the link that
  // contains it is not clicked.
  links[0]->inner_html = std::u16string(5000, u'x') + u"Far away";
  auto outcome = CallHandler(Lksp_ClickByKeyword, {u"a", u"Far away"});
  EXPECT_EQ(links[0]->clicks, 0);
  // The text kept for the result is what was searched: cut to the buffer.
  EXPECT_EQ(CallHandler(Lksp_ClickByKeyword, {u"a", u"<a"}).text.size(), 4095u);
  (void)outcome;
}

// The match is the second link, but the first one refuses an interface. The search ends there
// instead of passing over it, so nothing is clicked and not even the last text is given.
TEST_F(ClickingTest, ClickByKeywordEndsAtAnElementThatRefusesAnInterface) {
  for (const IID* refused : {&DIID_DispHTMLInputElement, &IID_IHTMLElement}) {
    SetUp();
    links[0]->refused.push_back(*refused);
    auto outcome = CallHandler(Lksp_ClickByKeyword, {u"a", u"Next page"});
    fake::ExpectCleanCall(outcome);
    EXPECT_EQ(outcome.kind, DataKind::kUnset);
    EXPECT_EQ(links[1]->clicks, 0);
  }
}

// The result stays unset for the keyword handler too, which tells a missing browser from a tag
// without elements.
TEST_F(ClickingTest, WithoutABrowserNothingHappens) {
  SharedBrowser().reset();
  for (auto handler : {Lksp_Click, Lksp_Setfocus, Lksp_ClickByKeyword}) {
    auto outcome = CallHandler(handler, {u"input", u"0"});
    fake::ExpectCleanCall(outcome);
    EXPECT_EQ(outcome.kind, DataKind::kUnset);
  }
}

// The page has no frame, so choosing frame 0 leads nowhere. The handlers must not fall back to the
// top page, whose inputs would match.
TEST_F(ClickingTest, ChosenFrameThatDoesNotExistDoesNothing) {
  fake::ChooseFrame("0");
  for (auto handler : {Lksp_Click, Lksp_Setfocus, Lksp_ClickByKeyword}) {
    auto outcome = CallHandler(handler, {u"input", u"0"});
    fake::ExpectCleanCall(outcome);
    EXPECT_EQ(outcome.kind, DataKind::kUnset);
  }
  EXPECT_EQ(InputClicks(), (std::vector<int>{0, 0, 0}));
}

TEST_F(ClickingTest, HostFaultsAreContained) {
  fake::ExpectHostFaultsContained(Lksp_Click, {u"input", u"1"}, [] {});
  fake::ExpectHostFaultsContained(Lksp_Setfocus, {u"input", u"1"}, [] {});
  fake::ExpectHostFaultsContained(Lksp_ClickByKeyword, {u"a", u"Next"}, [] {});
}

}  // namespace
