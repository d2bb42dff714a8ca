// Lksp_SelectOption on the embedded engine: options by value, by text and by label, lists of
// several choices, and what is left alone when nothing matches.
#include <gtest/gtest.h>

#include "testing/fakes/engine_page_fixture.h"

namespace {

using fake::CallHandler;
using fmx_host::DataKind;

// Runs Lksp_SelectOption on a page in the embedded engine. OpenList serves a form where three
// controls share the name size, so the item argument picks among them: 0 is the single-choice
// list, 1 the multiple one, 2 a text input. Each test calls the handler, then judges the kind,
// text and code of the outcome or what the form sends.
class ListOptionsTest : public fake::EnginePageTest {
 protected:
  void OpenList() {
    Open(
        "<form action=/x><select name=size><option value=s>Small</option>"
        "<option value=m selected>Medium</option><option>\n  Large  one\n</option>"
        "<option label=XL value=xl>Extra large</option></select>"
        "<select name=size multiple><option>a<option>b</select><input name=size></form>");
  }
};

TEST_F(ListOptionsTest, SelectsTheFirstOptionOfThatValueOrLabel) {
  OpenList();
  struct Case {
    const char16_t* wanted;
    const char16_t* position;  // null: none matches
  };
  // The third option's text is "\n  Large  one\n", yet "Large one" finds it, because its white
  // space is stripped and collapsed. The wanted text gets no such treatment, so " Small" fails,
  // and case counts, so "large one" fails.
  const Case cases[] = {
      {u"s", u"0"},  {u"Medium", u"1"},      {u"Large one", u"2"},    {u"XL", u"3"},
      {u"xl", u"3"}, {u"Extra large", u"3"}, {u"large one", nullptr}, {u" Small", nullptr},
      {u"", nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(fake::Narrow(c.wanted));
    // Moves the choice back to Medium, so that no case starts from what the one before it
    // selected.
    CallHandler(Lksp_SelectOption, {u"size", u"0", u"m"});
    auto outcome = CallHandler(Lksp_SelectOption, {u"size", u"0", c.wanted});
    fake::ExpectCleanCall(outcome);
    if (c.position) {
      EXPECT_EQ(outcome.kind, DataKind::kNumber);
      EXPECT_EQ(outcome.text, c.position);
    } else {
      EXPECT_EQ(outcome.kind, DataKind::kUnset);
    }
  }
}

TEST_F(ListOptionsTest, AListOfSeveralChoicesKeepsWhatWasChosen) {
  OpenList();
  EXPECT_EQ(CallHandler(Lksp_SelectOption, {u"size", u"1", u"b"}).text, u"1");
  EXPECT_EQ(CallHandler(Lksp_SelectOption, {u"size", u"1", u"a"}).text, u"0");
  WriteFile("multi.html",
            "<form method=post action=/echo name=f>"
            "<select name=m multiple><option>a<option>b<option>c</select></form>");
  Go(Site().url("/multi.html"));
  CallHandler(Lksp_SelectOption, {u"m", u"0", u"c"});
  CallHandler(Lksp_SelectOption, {u"m", u"0", u"a"});
  CallHandler(Lksp_Submit, {u"f"});
  // c was chosen before a, yet both are sent, in document order: choosing in a multiple list adds
  // to the choice.
  EXPECT_EQ(CallHandler(Lksp_GetHTMLItem, {u"pre", u"2", u"1"}).text, u"m=a&m=c");
}

TEST_F(ListOptionsTest, NoListThereSetsNothingAndAnotherElementIsAnError) {
  OpenList();
  for (const char16_t* item : {u"3", u"-1"}) {
    auto outcome = CallHandler(Lksp_SelectOption, {u"size", item, u"s"});
    fake::ExpectCleanCall(outcome);
    EXPECT_EQ(outcome.kind, DataKind::kUnset);
  }
  EXPECT_EQ(CallHandler(Lksp_SelectOption, {u"other", u"0", u"s"}).kind, DataKind::kUnset);
  // Item 2 exists but is a text input, hence code 17 and not the quiet empty result of a missing
  // item.
  auto input = CallHandler(Lksp_SelectOption, {u"size", u"2", u"s"});
  EXPECT_EQ(input.code, 17);
  EXPECT_EQ(input.kind, DataKind::kUnset);
  EXPECT_EQ(input.com_change, 0);
}

TEST_F(ListOptionsTest, LeaksAndHostFaults) {
  auto scene = [this] {
    SharedBrowser().reset();
    engines::embedded::TestHook_QuitAllWindows();
    OpenList();
  };
  scene();
  fake::ExpectHostFaultsContained(Lksp_SelectOption, {u"size", u"0", u"Large one"}, scene);
  // Covers the path where no option matches.
  fake::ExpectHostFaultsContained(Lksp_SelectOption, {u"size", u"0", u"none"}, scene);
}

}  // namespace
