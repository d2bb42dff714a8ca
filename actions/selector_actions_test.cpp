// Lksp_ClickSelector and Lksp_SetValue on the embedded engine.
#include <gtest/gtest.h>

#include "testing/fakes/engine_page_fixture.h"

namespace {

using fake::CallHandler;
using fmx_host::DataKind;

// Fills and clicks the controls of one form through CSS selectors, then checks what the form
// really sends. OpenForm loads this page, the handlers act on it, and submitting it leads to
// /echo, whose answer Sent reads from a pre element. Sent therefore has something to read only
// after a submit. Five controls carry the class field, and two elements match ".button, button";
// the expected counts rest on that.
constexpr const char* kForm =
    "<form name=f method=post action=/echo>"
    "<input name=user class=field><input name=pin type=password class=field>"
    "<textarea name=notes class=field></textarea>"
    "<select name=size class=field><option value=s>Small<option value=m>Medium</select>"
    "<input type=checkbox name=gift value=yes class=field>"
    "<input type=radio name=r value=1><input type=radio name=r value=2 checked>"
    "<input type=submit name=go value=Send class=button><button name=b>B</button>"
    "<input type=file name=upload></form><div id=d>text</div>";

class SelectorActionsTest : public fake::EnginePageTest {
 protected:
  void OpenForm() {
    WriteFile("form.html", kForm);
    Go(Site().url("/form.html"));
  }
  static std::u16string Sent() { return CallHandler(Lksp_GetHTMLItem, {u"pre", u"2", u"1"}).text; }
};

TEST_F(SelectorActionsTest, SetValueFillsEachKindOfControl) {
  OpenForm();
  struct Case {
    const char16_t* selector;
    const char16_t* item;
    const char16_t* value;
    const char16_t* result;
  };
  // The result is the number of matches, whichever item was set: ".field" gives 5 and "[name=r]"
  // gives 2. The radio cases run in order on the same page: the second button starts checked and
  // is cleared, then the first is checked, so r=1 is sent.
  const Case cases[] = {
      {u".field", u"0", u"Ada", u"5"},          {u"[type=password]", u"0", u"1234", u"1"},
      {u"textarea", u"0", u"two\nlines", u"1"}, {u"select", u"0", u"Medium", u"1"},
      {u"[name=gift]", u"0", u"1", u"1"},       {u"[name=r]", u"1", u"0", u"2"},
      {u"[name=r]", u"0", u"1", u"2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(fake::Narrow(c.selector));
    auto outcome = CallHandler(Lksp_SetValue, {c.selector, c.item, c.value});
    fake::ExpectCleanCall(outcome);
    EXPECT_EQ(outcome.kind, DataKind::kNumber);
    EXPECT_EQ(outcome.text, c.result);
  }
  // No option of that value or label: the list keeps its choice, nothing is returned.
  EXPECT_EQ(CallHandler(Lksp_SetValue, {u"select", u"0", u"Huge"}).kind, DataKind::kUnset);
  // Missing elements leave the result empty.
  EXPECT_EQ(CallHandler(Lksp_SetValue, {u".field", u"9", u"x"}).kind, DataKind::kUnset);
  CallHandler(Lksp_Submit, {u"f"});
  // The line break in the text area is sent as %0D%0A. No go=Send appears, because the form was
  // submitted without clicking that button.
  EXPECT_EQ(Sent(), u"user=Ada&pin=1234&notes=two%0D%0Alines&size=m&gift=yes&r=1&upload=");
}

TEST_F(SelectorActionsTest, SetValueRefusesWhatTheElementCannotTake) {
  OpenForm();
  struct Case {
    const char16_t* selector;
    const char16_t* value;
  };
  // Code 17 is reached in three ways: a check box given something other than 1 or 0, an input
  // whose type takes no value (submit, file), and an element that is no input, text area or list
  // (the div and the button element).
  const Case cases[] = {
      {u"[name=gift]", u"yes"},         {u"[name=gift]", u""}, {u"[name=go]", u"x"},
      {u"[type=file]", u"/etc/passwd"}, {u"#d", u"x"},         {u"button", u"x"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(fake::Narrow(c.selector));
    auto outcome = CallHandler(Lksp_SetValue, {c.selector, u"0", c.value});
    EXPECT_EQ(outcome.code, 17);
    EXPECT_EQ(outcome.kind, DataKind::kUnset);
    EXPECT_EQ(outcome.com_change, 0);
  }
  // A selector that cannot be parsed has its own code, apart from a refused value.
  EXPECT_EQ(CallHandler(Lksp_SetValue, {u"input[", u"0", u"x"}).code, 12);
}

TEST_F(SelectorActionsTest, ClickSelectorClicksTheMatchAndCountsBeforeTheClick) {
  OpenForm();
  CallHandler(Lksp_SetValue, {u"[name=user]", u"0", u"Grace"});
  auto clicked = CallHandler(Lksp_ClickSelector, {u".button, button", u"0"});
  fake::ExpectCleanCall(clicked);
  // Both buttons are counted although the click has already left the page they were on.
  EXPECT_EQ(clicked.text, u"2");
  // The clicked button adds its own go=Send. The unchecked gift is absent, and size=s is the first
  // option, since none was chosen.
  EXPECT_EQ(Sent(), u"user=Grace&pin=&notes=&size=s&r=2&go=Send&upload=");
  // The answer page is open now and has no link to match.
  auto missing = CallHandler(Lksp_ClickSelector, {u"a", u"0"});
  fake::ExpectCleanCall(missing);
  EXPECT_EQ(missing.kind, DataKind::kUnset);
}

TEST_F(SelectorActionsTest, LeaksAndHostFaults) {
  auto scene = [this] {
    SharedBrowser().reset();
    engines::embedded::TestHook_QuitAllWindows();
    OpenForm();
  };
  struct Call {
    FMX_ExternalFunctionHandler handler;
    std::initializer_list<std::u16string_view> arguments;
    int16_t code;
  };
  const Call calls[] = {{Lksp_SetValue, {u".field", u"0", u"x"}, 0},
                        {Lksp_SetValue, {u"select", u"0", u"Medium"}, 0},
                        {Lksp_SetValue, {u"#d", u"0", u"x"}, 17},
                        {Lksp_ClickSelector, {u".button", u"0"}, 0}};
  for (const Call& call : calls) {
    // Each call needs a fresh form, as a click on the submit button leaves the page.
    scene();
    fake::ExpectHostFaultsContained(call.handler, call.arguments, scene, call.code);
  }
}

}  // namespace
