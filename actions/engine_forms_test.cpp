// Form filling, buttons, submission and clicking on the embedded engine, with submissions sent
// to the loopback test site.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "testing/fakes/engine_page_fixture.h"
#include "testing/fakes/engine_wrapper.h"

namespace {

using fake::CallHandler;
using fmx_host::DataKind;
using ::testing::HasSubstr;

// These tests run the handlers against a real page load and check what the test site received, not
// counts on scripted elements.
class EngineFormsTest : public fake::EnginePageTest {
 protected:
  // Reads the text of one element through the plugin itself, by default the first of the tag.
  std::string Text(const char16_t* id_tag, const char16_t* item = u"0") {
    return fake::Narrow(CallHandler(Lksp_GetHTMLItem, {id_tag, item, u"1"}).text);
  }
};

TEST_F(EngineFormsTest, LogInThroughTheLoginForm) {
  Go(Site().url("/login"));
  fake::ExpectCleanCall(CallHandler(Lksp_InputText, {u"login", u"user", u"demo"}));
  // With an empty form name the input is looked for in the whole page.
  fake::ExpectCleanCall(CallHandler(Lksp_InputText, {u"", u"password", u"larkspur"}));
  fake::ExpectCleanCall(CallHandler(Lksp_Button, {u"login", u"go"}));
  // Lksp_Button does not wait for the next page. This read does, so it comes before the look at
  // the requests.
  EXPECT_EQ(Text(u"h1"), "Welcome, demo");
  const auto posts = Site().requests_for("/login");
  // The first request fetched the form, the second is the submission.
  ASSERT_EQ(posts.size(), 2u);
  // The pair for go is there because the form was sent by pressing that button.
  EXPECT_EQ(posts[1].body, "user=demo&password=larkspur&go=Log+in");
}

TEST_F(EngineFormsTest, EveryControlKindReachesTheServer) {
  Open("<form name=f method=get action='" + Site().url("/echo") +
       "'>"
       "<input name=t value=old><input type=password name=p>"
       "<textarea name=area></textarea>"
       "<input type=checkbox name=c value=yes>"
       "<input type=radio name=r value=a checked><input type=radio name=r value=b>"
       "<select name=s><option>one<option>two<option>three</select>"
       "<input type=hidden name=h value=kept>"
       "<input type=submit name=go value=Send>"
       "</form>");
  CallHandler(Lksp_InputText, {u"f", u"t", u"new text"});
  // Position 1 is the password field: inputs are counted in document order, and t is number 0.
  CallHandler(Lksp_InputTextItem, {u"input", u"1", u"secret"});
  CallHandler(Lksp_TextArea, {u"area", u"two\nlines"});
  EXPECT_EQ(CallHandler(Lksp_Boolean, {u"c", u"0", u"1"}).text, u"1");
  // The result 2 counts both radio buttons named r; position 1 is the one with the value b.
  EXPECT_EQ(CallHandler(Lksp_Boolean, {u"r", u"1", u"1"}).text, u"2");
  EXPECT_EQ(CallHandler(Lksp_SelectBox, {u"s", u"2", u"1"}).text, u"1");
  EXPECT_EQ(CallHandler(Lksp_GetInputTagText, {u"f", u"t"}).text, u"new text");
  fake::ExpectCleanCall(CallHandler(Lksp_Submit, {u"f"}));

  const auto echoed = Site().requests_for("/echo");
  ASSERT_EQ(echoed.size(), 1u);
  // There is no pair for go, since submitting the form directly presses no button. The line feed
  // in the text area is sent as %0D%0A, and the hidden field goes along unchanged.
  EXPECT_EQ(echoed[0].query, "t=new+text&p=secret&area=two%0D%0Alines&c=yes&r=b&s=three&h=kept");
  EXPECT_THAT(Text(u"pre", u"1"), HasSubstr("t=new+text"));
}

TEST_F(EngineFormsTest, ButtonSubmitsWithTheButtonAndClickFollowsALink) {
  // The form has an id and no name, which is enough for Lksp_Button.
  Open("<form id=f method=get action='" + Site().url("/echo") +
       "'>"
       "<input name=q value=larkspur><input type=submit name=go value=Find></form>"
       "<a href='" +
       Site().url("/echo?from=link") + "'>Next page</a>");
  CallHandler(Lksp_Button, {u"f", u"go"});
  EXPECT_EQ(Site().requests_for("/echo").at(0).query, "q=larkspur&go=Find");

  Open("<a href='" + Site().url("/echo?n=1") + "'>One</a><a href='" + Site().url("/echo?n=2") +
           "'>Two</a>",
       "links.html");
  // The angle brackets match because the search runs over the link's HTML, tags included.
  auto clicked = CallHandler(Lksp_ClickByKeyword, {u"a", u">Two<"});
  fake::ExpectCleanCall(clicked);
  EXPECT_THAT(fake::Narrow(clicked.text), HasSubstr("n=2"));
  EXPECT_EQ(Site().requests_for("/echo").back().query, "n=2");

  // The click has led away from the links, so the page is opened again.
  Open("<a href='" + Site().url("/echo?n=1") + "'>One</a><a href='" + Site().url("/echo?n=2") +
           "'>Two</a>",
       "links.html");
  auto position = CallHandler(Lksp_GetItemNumByKeyword, {u"a", u"One", u"1"});
  EXPECT_EQ(position.text, u"0");
  // The position found by keyword is passed on as text, the way a script would chain the two
  // calls. The result 2 is the number of links.
  EXPECT_EQ(CallHandler(Lksp_Click, {u"a", position.text}).text, u"2");
  EXPECT_EQ(Site().requests_for("/echo").back().query, "n=1");
}

TEST_F(EngineFormsTest, CheckBoxesToggleAndFocusIsGiven) {
  Open("<input type=checkbox name=c><input name=t>");
  CallHandler(Lksp_Boolean, {u"c", u"0", u"1"});
  // Lksp_Boolean sets a state, whereas a click reverses it, so the box just checked is now clear.
  // Both inputs are counted.
  EXPECT_EQ(CallHandler(Lksp_Click, {u"input", u"0"}).text, u"2");  // click toggles it off
  EXPECT_THAT(fake::Narrow(CallHandler(Lksp_GetHTMLItem, {u"input", u"0", u"0"}).text),
              ::testing::Not(HasSubstr("checked")));
  EXPECT_EQ(CallHandler(Lksp_Setfocus, {u"input", u"1"}).text, u"2");
}

// Each row names an element that exists but is of the wrong kind, or a name that two inputs share.
// The call must report no error, give no result and change nothing.
TEST_F(EngineFormsTest, ControlsOfTheWrongKindAreLeftAlone) {
  Open(
      "<form name=f><input name=dup value=a><input name=dup value=b>"
      "<input name=text value=t><textarea name=area>x</textarea><select name=list></select>"
      "<input type=checkbox name=box></form>");
  struct Case {
    const char* name;
    FMX_ExternalFunctionHandler handler;
    std::initializer_list<std::u16string_view> arguments;
  };
  const Case cases[] = {
      {"a name two inputs share", Lksp_InputText, {u"", u"dup", u"changed"}},
      {"a text area is no input", Lksp_InputText, {u"f", u"area", u"changed"}},
      {"an input is no text area", Lksp_TextArea, {u"text", u"changed"}},
      {"a text input is no button", Lksp_Button, {u"f", u"text"}},
      {"a text input is no check box", Lksp_Boolean, {u"text", u"0", u"1"}},
      {"a check box is no list", Lksp_SelectBox, {u"box", u"0", u"1"}},
  };
  // The form's HTML is kept for comparison, so a change to a control other than the one addressed
  // would show as well.
  const std::u16string before = CallHandler(Lksp_GetHTML, {u"form", u"0"}).text;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fake::HostCall call(c.arguments);
    auto outcome = call.Run(c.handler);
    fake::ExpectCleanCall(outcome);
    EXPECT_EQ(outcome.kind, DataKind::kUnset);
  }
  EXPECT_EQ(CallHandler(Lksp_GetHTML, {u"form", u"0"}).text, before);
  EXPECT_EQ(CallHandler(Lksp_GetInputTagText, {u"f", u"text"}).text, u"t");
  EXPECT_EQ(CallHandler(Lksp_GetHTMLItem, {u"textarea", u"0", u"2"}).text,
            u"x");  // a text area has no innerText of its own, as in browsers
}

TEST_F(EngineFormsTest, ElementsRefusingAnInterfaceAreLeftAlone) {
  fake::ScopedEngineWrapper wrapper;
  // Set before the page is opened, so the refusal already holds when the handlers first reach the
  // link.
  wrapper.RefuseInterface("first", IID_IHTMLElement);
  Open("<a id=first href=#>x</a><a id=second href=#>target</a>");
  // The wanted link is the second, but the search meets the refusing one first and ends there.
  auto outcome = CallHandler(Lksp_ClickByKeyword, {u"a", u"target"});
  fake::ExpectCleanCall(outcome);
  EXPECT_EQ(outcome.kind, DataKind::kUnset);
  // Position 1 is the link that refuses nothing, and still no result is given.
  EXPECT_EQ(CallHandler(Lksp_GetHTML, {u"a", u"1"}).kind, DataKind::kUnset);
}

}  // namespace
