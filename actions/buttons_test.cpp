// Lksp_Button and Lksp_Submit against scripted pages.
#include <gtest/gtest.h>

#include "plugin/handlers.h"
#include "testing/fakes/page_fixture.h"

namespace {

using fake::CallHandler;
using fake::Element;
using fmx_host::DataKind;

// The page holds two forms, one known by name and one by id, plus a button outside both and a div
// that has a name, so that the two look-ups can be told apart.
class ButtonsTest : public fake::PageTest {
 public:
  // The table tests call this again for each case, so that the click and submit counts start at
  // zero and one case cannot pass on another's click.
  void SetUp() override {
    PageTest::SetUp();
    login = page->Add(u"form", {{u"name", u"login"}});
    page->Add(u"input", {{u"name", u"user"}, {u"type", u"text"}}, login);
    go = page->Add(u"input", {{u"name", u"go"}, {u"type", u"submit"}}, login);
    // With an id and no name, this form is found by Lksp_Button through the forms collection but
    // not by Lksp_Submit.
    by_id = page->Add(u"form", {{u"id", u"search"}});
    find = page->Add(u"button", {{u"name", u"find"}}, by_id);
    outside = page->Add(u"input", {{u"name", u"outside"}, {u"type", u"button"}});
    page->Add(u"div", {{u"name", u"block"}});
  }
  // Sums over the whole page, so a click on an element that has no member here, such as the user
  // input, is noticed too.
  int Clicks() const {
    int clicks = 0;
    for (const auto& e : page->elements) clicks += e->clicks;
    return clicks;
  }

  Element* login = nullptr;
  Element* go = nullptr;
  Element* by_id = nullptr;
  Element* find = nullptr;
  Element* outside = nullptr;
};

TEST_F(ButtonsTest, ButtonClicksOnlyAnInputButtonOfTheNamedForm) {
  struct Case {
    const char16_t* form;
    const char16_t* button;
    // A pointer to member, not an element: SetUp makes new elements for each case after this table
    // is built. Null means that nothing may be clicked.
    Element* ButtonsTest::*clicked;
  };
  const Case cases[] = {
      {u"login", u"go", &ButtonsTest::go},
      {u"search", u"find", &ButtonsTest::find},  // a form known by its id; a button element
      {u"login", u"outside", nullptr},           // the button stands outside the form
      {u"search", u"go", nullptr},               // in another form
      {u"nosuch", u"go", nullptr},
      {u"", u"go", nullptr},
      {u"login", u"user", nullptr},  // a text input is no button
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(fake::Narrow(c.form) + "/" + fake::Narrow(c.button));
    SetUp();
    auto outcome = CallHandler(Lksp_Button, {c.form, c.button});
    fake::ExpectCleanCall(outcome);
    EXPECT_EQ(outcome.kind, DataKind::kUnset);
    if (c.clicked) {
      EXPECT_EQ((this->*c.clicked)->clicks, 1);
      // The click has to arrive through Invoke, as the handler sends it, and just once.
      EXPECT_EQ(fake::Calls().Count("Invoke:click"), 1);
    }
    EXPECT_EQ(Clicks(), c.clicked ? 1 : 0);
  }
}

TEST_F(ButtonsTest, SubmitSubmitsTheFormOfThatNameWithoutClicking) {
  struct Case {
    const char16_t* name;
    Element* ButtonsTest::*submitted;
  };
  const Case cases[] = {
      {u"login", &ButtonsTest::login},
      {u"search", nullptr},  // only an id: the look-up by name does not see it
      {u"block", nullptr},   // no form
      {u"nosuch", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(fake::Narrow(c.name));
    SetUp();
    fake::ExpectCleanCall(CallHandler(Lksp_Submit, {c.name}));
    // Of the rows, only login expects a submit; for the null ones the comparison is false and the
    // count must stay 0.
    EXPECT_EQ(login->submits, c.submitted == &ButtonsTest::login ? 1 : 0);
    EXPECT_EQ(by_id->submits, 0);
    EXPECT_EQ(Clicks(), 0);
  }
}

TEST_F(ButtonsTest, FailingActionsAndMissingBrowserEndQuietly) {
  go->failures["click"] = E_FAIL;
  login->failures["submit"] = E_FAIL;
  fake::ExpectCleanCall(CallHandler(Lksp_Button, {u"login", u"go"}));
  fake::ExpectCleanCall(CallHandler(Lksp_Submit, {u"login"}));
  // From here on the handlers have no browser, and still must return without an error.
  SharedBrowser().reset();
  fake::ExpectCleanCall(CallHandler(Lksp_Button, {u"login", u"go"}));
  fake::ExpectCleanCall(CallHandler(Lksp_Submit, {u"login"}));
  // A refused submit is not counted, and the later call does not reach the page.
  EXPECT_EQ(login->submits, 0);
}

// Frame and top page both have a form login with a button go, so the counts alone show which
// document was acted on.
TEST_F(ButtonsTest, FormsOfTheChosenFrameOnly) {
  auto frame = fake::Document::Make();
  Element* frame_form = frame->Add(u"form", {{u"name", u"login"}});
  Element* frame_go = frame->Add(u"input", {{u"name", u"go"}, {u"type", u"submit"}}, frame_form);
  page->AddFrame(frame);
  fake::ChooseFrame("0");
  CallHandler(Lksp_Button, {u"login", u"go"});
  CallHandler(Lksp_Submit, {u"login"});
  EXPECT_EQ(frame_go->clicks, 1);
  EXPECT_EQ(frame_form->submits, 1);
  EXPECT_EQ(go->clicks, 0);
  EXPECT_EQ(login->submits, 0);
}

TEST_F(ButtonsTest, HostFaultsAreContained) {
  fake::ExpectHostFaultsContained(Lksp_Button, {u"login", u"go"}, [] {});
  fake::ExpectHostFaultsContained(Lksp_Submit, {u"login"}, [] {});
}

}  // namespace
