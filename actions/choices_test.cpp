// Lksp_Boolean and Lksp_SelectBox against scripted pages.
#include <gtest/gtest.h>

#include "plugin/handlers.h"
#include "testing/fakes/page_fixture.h"

namespace {

using fake::CallHandler;
using fake::Element;
using fmx_host::DataKind;

// Three radio buttons share the name color, so the position decides between them; the other
// elements each have a name of their own.
class ChoicesTest : public fake::PageTest {
 public:
  void SetUp() override {
    PageTest::SetUp();
    // Without this a second SetUp would append to the old entries, and radios[0] would still point
    // to an element of the earlier page.
    radios.clear();
    for (const char16_t* value : {u"red", u"green", u"blue"})
      radios.push_back(
          page->Add(u"input", {{u"name", u"color"}, {u"type", u"radio"}, {u"value", value}}));
    box = page->Add(u"input", {{u"name", u"agree"}, {u"type", u"checkbox"}});
    page->Add(u"input", {{u"name", u"plain"}, {u"type", u"text"}});
    list = page->Add(u"select", {{u"name", u"country"}});
    list->option_count = 3;
    // Has a name but is no list, for the case where the look-up succeeds and the query for a
    // select element does not.
    page->Add(u"input", {{u"name", u"notalist"}});
  }
  std::vector<Element*> radios;
  Element* box = nullptr;
  Element* list = nullptr;
};

TEST_F(ChoicesTest, BooleanChecksOrClearsTheElementAtThePosition) {
  struct Case {
    const char16_t* name;
    const char16_t* item;
    const char16_t* flag;
    Element* ChoicesTest::*unused;
    int radio;  // index of the radio changed, -1 for the check box, -2 for none
    bool checked;
    // The expected result text, or null where the result must stay unset.
    const char16_t* count;
  };
  const Case cases[] = {
      {u"color", u"2", u"1", nullptr, 2, true, u"3"},
      {u"color", u"0", u"-1", nullptr, 0, true, u"3"},
      {u"color", u"x", u"2", nullptr, 0, true, u"3"},
      {u"color", u"", u"1", nullptr, 0, true, u"3"},
      {u"agree", u"0", u"1", nullptr, -1, true, u"1"},
      {u"color", u"3", u"1", nullptr, -2, false, nullptr},  // past the end
      {u"nosuch", u"0", u"1", nullptr, -2, false, nullptr},
      {u"plain", u"0", u"1", nullptr, -2, false, nullptr},  // no option button
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(fake::Narrow(c.name) + "/" + fake::Narrow(c.item) + "/" + fake::Narrow(c.flag));
    SetUp();
    auto outcome = CallHandler(Lksp_Boolean, {c.name, c.item, c.flag});
    fake::ExpectCleanCall(outcome);
    // With radio at -1 or -2 no index matches, so all three buttons are expected to be unchecked.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(radios[i]->checked, i == c.radio && c.checked) << i;
    EXPECT_EQ(box->checked, c.radio == -1 && c.checked);
    if (c.count) {
      EXPECT_EQ(outcome.kind, DataKind::kNumber);
      EXPECT_EQ(outcome.text, c.count);
    } else {
      EXPECT_EQ(outcome.kind, DataKind::kUnset);
    }
  }
}

// The box is checked again before each flag, since an unchecked box would hide a flag that did
// nothing.
TEST_F(ChoicesTest, BooleanClearsForZeroAndForAWord) {
  for (const char16_t* flag : {u"0", u"yes", u""}) {
    box->checked = true;
    auto outcome = CallHandler(Lksp_Boolean, {u"agree", u"0", flag});
    EXPECT_FALSE(box->checked) << fake::Narrow(flag);
    // Clearing gives the same result as checking: one element is named agree.
    EXPECT_EQ(outcome.text, u"1");
  }
}

// The button is found but refuses the change. The handler sets its result after the change, so
// none may appear.
TEST_F(ChoicesTest, BooleanRefusedLeavesTheResultUnset) {
  radios[0]->failures["checked"] = E_ACCESSDENIED;
  auto outcome = CallHandler(Lksp_Boolean, {u"color", u"0", u"1"});
  fake::ExpectCleanCall(outcome);
  EXPECT_EQ(outcome.kind, DataKind::kUnset);
}

// The option position counts from 0, so 2 is the last of the three options. The result 1 is the
// number of elements named country, not the option.
TEST_F(ChoicesTest, SelectBoxSelectsInTheFirstElementOfTheName) {
  auto outcome = CallHandler(Lksp_SelectBox, {u"country", u"2", u"1"});
  fake::ExpectCleanCall(outcome);
  EXPECT_EQ(list->selected_index, 2);
  EXPECT_EQ(outcome.kind, DataKind::kNumber);
  EXPECT_EQ(outcome.text, u"1");
  // The third argument changes nothing.
  CallHandler(Lksp_SelectBox, {u"country", u"1", u"0"});
  EXPECT_EQ(list->selected_index, 1);
}

// The first name finds an element of another kind, the second finds none; both must end before a
// count is given.
TEST_F(ChoicesTest, SelectBoxOnSomethingElseSetsNothing) {
  for (const char16_t* name : {u"notalist", u"nosuch"}) {
    auto outcome = CallHandler(Lksp_SelectBox, {name, u"1", u"1"});
    fake::ExpectCleanCall(outcome);
    EXPECT_EQ(outcome.kind, DataKind::kUnset) << fake::Narrow(name);
  }
  // Now the list itself is found and refuses the position, which must also leave the result unset.
  list->failures["put_selectedIndex"] = E_INVALIDARG;
  EXPECT_EQ(CallHandler(Lksp_SelectBox, {u"country", u"1", u"1"}).kind, DataKind::kUnset);
}

TEST_F(ChoicesTest, HostFaultsAreContained) {
  fake::ExpectHostFaultsContained(Lksp_Boolean, {u"color", u"1", u"1"}, [] {});
  fake::ExpectHostFaultsContained(Lksp_SelectBox, {u"country", u"1", u"1"}, [] {});
}

}  // namespace
