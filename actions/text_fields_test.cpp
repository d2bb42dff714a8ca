// Lksp_InputText, Lksp_InputTextItem and Lksp_TextArea against scripted pages.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "plugin/handlers.h"
#include "testing/fakes/page_fixture.h"
#include "testing/support/test_support.h"

namespace {

using fake::CallHandler;
using fake::Element;
using fmx_host::DataKind;

// Checks the three text handlers against a fake page whose elements can be told to refuse an
// interface or fail a call. SetUp builds the page and keeps pointers to the elements the tests
// look at; a test calls a handler and then reads the values straight from those elements. A lookup
// that finds nothing suitable, or a browser call that fails, must end as a clean call with an
// unset result and no value changed.
class TextFieldsTest : public fake::PageTest {
 public:
  void SetUp() override {
    PageTest::SetUp();
    Element* login = page->Add(u"form", {{u"name", u"login"}});
    user = page->Add(u"input", {{u"name", u"user"}, {u"type", u"text"}}, login);
    Element* other = page->Add(u"form", {{u"id", u"other"}});
    page->Add(u"input", {{u"name", u"other_field"}}, other);
    search = page->Add(u"input", {{u"id", u"search"}});
    // Two inputs of one name, so that a lookup by name meets several elements where the handler
    // needs one.
    page->Add(u"input", {{u"name", u"dup"}});
    page->Add(u"input", {{u"name", u"dup"}});
    page->Add(u"select", {{u"name", u"country"}});
    notes = page->Add(u"textarea", {{u"name", u"notes"}});
    page->Add(u"p", {{u"name", u"para"}});
  }
  // Every element's value, in document order.
  std::vector<std::u16string> Values() const {
    std::vector<std::u16string> values;
    for (const auto& e : page->elements) values.push_back(e->value);
    return values;
  }

  // These are public because the tests write &TextFieldsTest::user: C++ does not let a derived
  // class form a pointer to a protected member through the name of its base.
  Element* user = nullptr;
  Element* search = nullptr;
  Element* notes = nullptr;
};

TEST_F(TextFieldsTest, InputTextSetsOnlyTheFieldItFinds) {
  struct Case {
    const char16_t* form;
    const char16_t* field;
    Element* TextFieldsTest::*changed;  // null member: nothing may change
  };
  // An empty form name searches the whole document, so "user" is found although it lies inside the
  // login form. A form name that is given limits the search to that form.
  const Case cases[] = {
      {u"", u"search", &TextFieldsTest::search},  // by id, anywhere in the document
      {u"", u"user", &TextFieldsTest::user},
      {u"login", u"user", &TextFieldsTest::user},
      {u"other", u"user", nullptr},   // the field belongs to another form
      {u"nosuch", u"user", nullptr},  // no such form
      {u"search", u"user", nullptr},  // names an element that is no form
      {u"", u"dup", nullptr},         // several elements: a collection, no input
      {u"", u"country", nullptr},     // a list box is no input
      {u"", u"notes", nullptr},       // nor is a text area
      {u"", u"", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(fake::Narrow(c.form) + "/" + fake::Narrow(c.field));
    // Builds a new page for each case, so nothing typed by an earlier case remains.
    SetUp();
    // Taken before the call and altered in one place at most, so a write to any wrong element
    // shows up as a difference.
    std::vector<std::u16string> expected = Values();
    if (c.changed) {
      // Looked up only now because SetUp has just replaced the elements. This is why the table
      // holds pointers to members: plain Element pointers would still refer to the first page.
      Element* changed = this->*c.changed;
      for (std::size_t i = 0; i < page->elements.size(); ++i)
        if (page->elements[i].get() == changed) expected[i] = u"typed";
    }
    auto outcome = CallHandler(Lksp_InputText, {c.form, c.field, u"typed"});
    fake::ExpectCleanCall(outcome);
    EXPECT_EQ(outcome.kind, DataKind::kUnset);
    EXPECT_EQ(Values(), expected);
  }
}

TEST_F(TextFieldsTest, InputTextWithAnEmptyValueClearsTheField) {
  user->value = u"old";
  CallHandler(Lksp_InputText, {u"login", u"user", u""});
  EXPECT_EQ(user->value, u"");
}

TEST_F(TextFieldsTest, InputTextItemSetsByPositionAndCountsTheTag) {
  // The inputs of the page, in order: user, other_field, search, dup, dup.
  struct Case {
    const char16_t* item;
    int changed;  // index among the inputs, -1 for none
  };
  // "x" and the empty text are read as position 0, and "2nd" as 2. With five inputs, 4 is the last
  // valid position and 5 is one past it.
  const Case cases[] = {{u"0", 0},   {u"x", 0},  {u"", 0},   {u"4", 4},
                        {u"2nd", 2}, {u"5", -1}, {u"-1", -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(fake::Narrow(c.item));
    SetUp();
    auto outcome = CallHandler(Lksp_InputTextItem, {u"input", c.item, u"v"});
    fake::ExpectCleanCall(outcome);
    std::vector<Element*> inputs;
    for (const auto& e : page->elements)
      if (e->tag == u"input") inputs.push_back(e.get());
    for (int i = 0; i < static_cast<int>(inputs.size()); ++i)
      EXPECT_EQ(inputs[i]->value, i == c.changed ? u"v" : u"") << i;
    if (c.changed >= 0) {
      EXPECT_EQ(outcome.kind, DataKind::kNumber);
      // The count covers every input on the page, so it is 5 whichever one was set.
      EXPECT_EQ(outcome.text, u"5");
    } else {
      EXPECT_EQ(outcome.kind, DataKind::kUnset);
    }
  }
}

TEST_F(TextFieldsTest, InputTextItemSetsNothingOnAnElementThatIsNoInput) {
  // The text area is found by its tag but gives no input interface, so neither a value nor a count
  // is set.
  auto outcome = CallHandler(Lksp_InputTextItem, {u"textarea", u"0", u"v"});
  fake::ExpectCleanCall(outcome);
  EXPECT_EQ(outcome.kind, DataKind::kUnset);
  EXPECT_EQ(notes->value, u"");
  // An input that refuses the first interface asked for is not set either.
  user->refused.push_back(DIID_DispHTMLInputElement);
  outcome = CallHandler(Lksp_InputTextItem, {u"input", u"0", u"v"});
  EXPECT_EQ(outcome.kind, DataKind::kUnset);
  EXPECT_EQ(user->value, u"");
}

TEST_F(TextFieldsTest, InputTextItemCountsNothingWhenTheValueIsRefused) {
  // put_value fails before the handler reaches SetResultNumber, so the count of 5 must not appear.
  user->failures["put_value"] = E_ACCESSDENIED;
  auto outcome = CallHandler(Lksp_InputTextItem, {u"input", u"0", u"v"});
  fake::ExpectCleanCall(outcome);
  EXPECT_EQ(outcome.kind, DataKind::kUnset);
}

TEST_F(TextFieldsTest, TextAreaSetsOnlyATextArea) {
  fake::ExpectCleanCall(CallHandler(Lksp_TextArea, {u"notes", u"line one"}));
  EXPECT_EQ(notes->value, u"line one");
  // search is an input, so it is found but must not be written through this handler.
  CallHandler(Lksp_TextArea, {u"search", u"x"});
  EXPECT_EQ(search->value, u"");
}

TEST_F(TextFieldsTest, FieldsOfTheChosenFrameOnly) {
  auto frame = fake::Document::Make();
  Element* frame_search = frame->Add(u"input", {{u"id", u"search"}});
  Element* frame_notes = frame->Add(u"textarea", {{u"name", u"notes"}});
  page->AddFrame(frame);
  fake::ChooseFrame("0");
  CallHandler(Lksp_InputText, {u"", u"search", u"in frame"});
  CallHandler(Lksp_TextArea, {u"notes", u"in frame"});
  // search is the frame's only input, so this replaces the "in frame" put there two calls earlier.
  // The count is 1 where the main page would give 5.
  auto outcome = CallHandler(Lksp_InputTextItem, {u"input", u"0", u"first"});
  EXPECT_EQ(frame_search->value, u"first");
  EXPECT_EQ(frame_notes->value, u"in frame");
  EXPECT_EQ(outcome.text, u"1");
  EXPECT_EQ(search->value, u"");
  EXPECT_EQ(notes->value, u"");

  // A choice that fits no frame must not fall back to the main page or to the frame chosen before.
  fake::ChooseFrame("1");  // no such frame
  outcome = CallHandler(Lksp_InputTextItem, {u"input", u"0", u"again"});
  fake::ExpectCleanCall(outcome);
  EXPECT_EQ(outcome.kind, DataKind::kUnset);
  EXPECT_EQ(frame_search->value, u"first");
}

TEST_F(TextFieldsTest, WithoutABrowserNothingHappens) {
  SharedBrowser().reset();
  for (auto handler : {Lksp_InputText, Lksp_InputTextItem}) {
    // Both handlers take three arguments but read them differently: for Lksp_InputTextItem, "user"
    // is the position. Lksp_TextArea takes two, so it is called apart from the loop.
    auto outcome = CallHandler(handler, {u"", u"user", u"v"});
    fake::ExpectCleanCall(outcome);
    EXPECT_EQ(outcome.kind, DataKind::kUnset);
  }
  fake::ExpectCleanCall(CallHandler(Lksp_TextArea, {u"notes", u"v"}));
  EXPECT_EQ(user->value, u"");
}

TEST_F(TextFieldsTest, AFailureIsLoggedWithoutTheValueTyped) {
  // The random number keeps runs that share the temporary folder from reading each other's log.
  const std::string log =
      (std::filesystem::temp_directory_path() /
       ("larkspur-functions-" + std::to_string(std::random_device()()) + ".log"))
          .string();
  {
    // The inner block limits the variable to this one call; the file is read after it ends.
    test_support::ScopedEnvironmentVariable debug_log("LARKSPUR_DEBUG_LOG", log);
    user->failures["put_value"] = E_ACCESSDENIED;
    CallHandler(Lksp_InputText, {u"login", u"user", u"s3cret-value"});
  }
  const std::string written = fake::ReadWholeFile(log);
  std::filesystem::remove(log);
  EXPECT_EQ(written, "Lksp_InputText: the browser refused it\n");
  // Looks for the start of the value only, so a shortened copy of it would be caught as well.
  EXPECT_THAT(written, ::testing::Not(::testing::HasSubstr("s3cret")));
}

TEST_F(TextFieldsTest, HostFaultsAreContained) {
  // The scenes are empty because setting a value does not leave the page, so there is nothing to
  // rebuild between runs.
  fake::ExpectHostFaultsContained(Lksp_InputText, {u"login", u"user", u"v"}, [] {});
  fake::ExpectHostFaultsContained(Lksp_InputTextItem, {u"input", u"0", u"v"}, [] {});
  fake::ExpectHostFaultsContained(Lksp_TextArea, {u"notes", u"v"}, [] {});
}

}  // namespace
