// Lksp_Count, Lksp_GetBySelector and Lksp_GetAttribute on the embedded engine, and a document
// that answers no selectors.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "testing/fakes/engine_page_fixture.h"
#include "testing/fakes/page_fixture.h"
#include "testing/support/test_support.h"

namespace {

using fake::CallHandler;
using fmx_host::DataKind;

// The cases below rest on this markup. Three elements have the class item, two of them div
// elements; the mixed-case data-Price and the spaces in its value show what parsing changes and
// what it keeps; and of the two boxes named c only the second starts checked.
constexpr const char* kPage =
    "<title>Items</title><div class=item id=first>one</div><div class='item new'>two "
    "<b>bold</b></div><p class=item data-Price=' 4 '>three</p>"
    "<form><input type=checkbox name=c><input type=checkbox name=c checked></form>";

// Adds a debug log to the engine fixture. The log is written only where a test points
// LARKSPUR_DEBUG_LOG at LogPath, so the other tests leave no such file.
class SelectorReadingTest : public fake::EnginePageTest {
 protected:
  // In the test's folder, which SetUp makes: a member initialised with the fixture would be
  // made before it, and name a debug.log in the working folder.
  std::filesystem::path LogPath() const { return folder_ / "debug.log"; }
  std::string DebugLog() const { return fake::ReadWholeFile(LogPath().string()); }
};

// Runs counts first, then reads by position, on one page that stays open throughout. The last
// count takes the siblings after the first div, which are the second div, the p and the form, so
// 3; the inputs lie inside the form and are not siblings.
TEST_F(SelectorReadingTest, CountAndReadTheMatchesInDocumentOrder) {
  Open(kPage);
  struct Case {
    const char16_t* selector;
    const char16_t* count;
  };
  const Case counts[] = {
      {u".item", u"3"}, {u"div.item", u"2"}, {u"div, p", u"3"},           {u"b", u"1"},
      {u"table", u"0"}, {u":checked", u"1"}, {u"div:not(.new) ~ *", u"3"}};
  for (const Case& c : counts) {
    SCOPED_TRACE(fake::Narrow(c.selector));
    auto outcome = CallHandler(Lksp_Count, {c.selector});
    fake::ExpectCleanCall(outcome);
    EXPECT_EQ(outcome.kind, DataKind::kNumber);
    EXPECT_EQ(outcome.text, c.count);
  }
  // Item 1 is the second match. The expected markup is the engine's serialisation, not the source:
  // class values gain quotes and data-Price comes back in lower case, while the spaces in its
  // value stay.
  EXPECT_EQ(CallHandler(Lksp_GetBySelector, {u".item", u"1", u"0"}).text,
            u"<div class=\"item new\">two <b>bold</b></div>");
  EXPECT_EQ(CallHandler(Lksp_GetBySelector, {u".item", u"1", u"1"}).text, u"two bold");
  EXPECT_EQ(CallHandler(Lksp_GetBySelector, {u".item", u"1", u"2"}).text, u"two <b>bold</b>");
  EXPECT_EQ(CallHandler(Lksp_GetBySelector, {u".item", u"2", u"x"}).text,
            u"<p class=\"item\" data-price=\" 4 \">three</p>");
  // The matches hold positions 0 to 2, so these are the nearest positions outside at either end.
  // Both must end as a clean call with the result unset, which differs from an empty text.
  for (const char16_t* outside : {u"3", u"-1"}) {
    auto outcome = CallHandler(Lksp_GetBySelector, {u".item", outside, u"1"});
    fake::ExpectCleanCall(outcome);
    EXPECT_EQ(outcome.kind, DataKind::kUnset);
  }
}

// Separates three situations. An attribute that is present but empty, such as checked, gives a
// text of length zero; an absent attribute (title) and a selector without matches (table) both
// leave the result unset. Spaces around a value are kept.
TEST_F(SelectorReadingTest, AttributesAsWritten) {
  Open(kPage);
  struct Case {
    const char16_t* selector;
    const char16_t* name;
    const char16_t* value;  // null: no result
  };
  const Case cases[] = {{u"p", u"data-price", u" 4 "}, {u"p", u"DATA-PRICE", u" 4 "},
                        {u"div", u"id", u"first"},     {u"div", u"title", nullptr},
                        {u"table", u"id", nullptr},    {u"[checked]", u"checked", u""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(fake::Narrow(c.name));
    auto outcome = CallHandler(Lksp_GetAttribute, {c.selector, u"0", c.name});
    fake::ExpectCleanCall(outcome);
    if (c.value) {
      EXPECT_EQ(outcome.kind, DataKind::kText);
      EXPECT_EQ(outcome.text, c.value);
    } else {
      EXPECT_EQ(outcome.kind, DataKind::kUnset);
    }
  }
}

// Failures must give their own code and exactly one log line, and leave the result unset: 12 for a
// selector that does not parse, the empty one included, and 17 for an empty attribute name.
TEST_F(SelectorReadingTest, ASelectorThatDoesNotParseOrANamelessAttributeIsAnError) {
  test_support::ScopedEnvironmentVariable debug("LARKSPUR_DEBUG_LOG", LogPath().string());
  Open(kPage);
  struct Case {
    FMX_ExternalFunctionHandler handler;
    std::initializer_list<std::u16string_view> arguments;
    int16_t code;
    const char* line;
  };
  const Case cases[] = {
      {Lksp_Count, {u"div["}, 12, "Lksp_Count: the selector \"div[\" does not parse\n"},
      {Lksp_Count, {u""}, 12, "Lksp_Count: the selector \"\" does not parse\n"},
      {Lksp_GetBySelector,
       {u"p:bogus", u"0", u"1"},
       12,
       "Lksp_GetBySelector: the selector \"p:bogus\" does not parse\n"},
      {Lksp_GetAttribute, {u"p", u"0", u""}, 17, "Lksp_GetAttribute: an attribute needs a name\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // The log is compared as a whole, so the line of the previous case has to go first.
    std::filesystem::remove(LogPath());
    fake::HostCall call(c.arguments);
    auto outcome = call.Run(c.handler);
    EXPECT_EQ(outcome.code, c.code);
    EXPECT_EQ(outcome.kind, DataKind::kUnset);
    // An error leaves the handler early, and the COM references it took by then must still be
    // given back.
    EXPECT_EQ(outcome.com_change, 0);
    EXPECT_EQ(DebugLog(), c.line);
  }
}

TEST_F(SelectorReadingTest, MatchesFollowThePageAsItChanges) {
  Open(kPage);
  EXPECT_EQ(CallHandler(Lksp_Count, {u"div"}).text, u"2");
  CallHandler(Lksp_SetHTML, {u"div", u"0", u"<div>a</div><div>b</div>", u"0"});
  EXPECT_EQ(CallHandler(Lksp_Count, {u"div"}).text, u"3");
  // The page starts with one checked box. Lksp_Boolean then switches on item 0, the unchecked one,
  // and the same selector must count 2, so a count may not be kept from an earlier call.
  EXPECT_EQ(CallHandler(Lksp_Count, {u":checked"}).text, u"1");
  CallHandler(Lksp_Boolean, {u"c", u"0", u"1"});
  EXPECT_EQ(CallHandler(Lksp_Count, {u":checked"}).text, u"2") << "control state counts too";
}

TEST_F(SelectorReadingTest, TheChosenFrameIsSearched) {
  // The inner page is written first because opening the outer one loads it by its relative address
  // from the same folder.
  WriteFile("inner.html", "<p class=item>framed</p><p class=item>two</p>");
  Open("<p class=item>top</p><iframe src=inner.html></iframe>");
  CallHandler(Lksp_TargetFrame, {u"0"});
  EXPECT_EQ(CallHandler(Lksp_Count, {u".item"}).text, u"2");
  EXPECT_EQ(CallHandler(Lksp_GetBySelector, {u".item", u"0", u"1"}).text, u"framed");
  // There is no sixth frame. The count is then unset rather than 0, so a calculation can tell a
  // missing frame from a frame without matches. The fixture clears the chosen frame before and
  // after each test, so the choice does not reach the next one.
  CallHandler(Lksp_TargetFrame, {u"5"});
  EXPECT_EQ(CallHandler(Lksp_Count, {u".item"}).kind, DataKind::kUnset);
}

// Covers both ways out of a handler, with a result and with an error. The last call fails by
// itself with 12, so its expected code is handed over with it.
TEST_F(SelectorReadingTest, LeaksAndHostFaults) {
  // Rebuilds the starting state: the shared browser is let go, the windows are quit and the page
  // is opened again, so nothing from an earlier run is left in place. It is also passed on, so
  // that the helper can do the same.
  auto scene = [this] {
    SharedBrowser().reset();
    engines::embedded::TestHook_QuitAllWindows();
    Open(kPage);
  };
  struct Call {
    FMX_ExternalFunctionHandler handler;
    std::initializer_list<std::u16string_view> arguments;
    int16_t code;
  };
  const Call calls[] = {{Lksp_Count, {u".item"}, 0},
                        {Lksp_GetBySelector, {u".item", u"1", u"0"}, 0},
                        {Lksp_GetAttribute, {u"p", u"0", u"data-price"}, 0},
                        {Lksp_Count, {u"div["}, 12}};
  for (const Call& call : calls) {
    scene();
    fake::ExpectHostFaultsContained(call.handler, call.arguments, scene, call.code);
  }
}

// Uses the scripted page instead of the engine, because a test can decide there whether the
// document answers selectors and which COM call fails.
class ScriptedSelectorTest : public fake::PageTest {};

TEST_F(ScriptedSelectorTest, ADocumentWithoutSelectorsIsAnErrorOfItsOwn) {
  auto outcome = CallHandler(Lksp_Count, {u"p"});
  EXPECT_EQ(outcome.code, 9);
  EXPECT_EQ(outcome.kind, DataKind::kUnset);
  EXPECT_EQ(outcome.com_change, 0);
  // From here on the document does answer selectors, so the next failure comes from the query call
  // itself. That one is expected to end as a clean call without a result, not with code 9.
  page->select = [](const std::u16string&) { return std::vector<ComPtr<fake::Element>>{}; };
  fake::Calls().FailAlways("IDocumentSelector::querySelectorAll", E_FAIL);
  auto failed = CallHandler(Lksp_Count, {u"p"});
  fake::ExpectCleanCall(failed);
  EXPECT_EQ(failed.kind, DataKind::kUnset);
}

}  // namespace
