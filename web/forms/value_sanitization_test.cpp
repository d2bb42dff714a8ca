// Value sanitization by input type; the expected values are what Chromium reports for the same
// markup (see chromium_comparison_test.cpp).
#include "web/forms/value_sanitization.h"

#include <gtest/gtest.h>

#include "web/forms/form_controls.h"
#include "web/html/html_parser.h"

namespace web::forms {
namespace {

// Each case goes through the parser and is read back with Value, so the result covers the whole
// path from markup to sanitized value and not just the sanitizer.
TEST(ValueSanitization, EachTypeKeepsOnlyWhatItAccepts) {
  // The character references in the first case put a real LF and CR into the attribute. The empty
  // range input gives the midpoint of the default limits 0 and 100. 2020 starts on a Wednesday and
  // is a leap year, so week 53 exists, while 2021 has 52 weeks.
  const std::pair<const char*, const char*> cases[] = {
      {"<input value='a&#10;b&#13;c'>", "abc"},
      {"<input type=url value='  http://x/ '>", "http://x/"},
      {"<input type=email value=' a@b '>", "a@b"},
      {"<input type=hidden value=' h '>", " h "},
      {"<input type=number value='12abc'>", ""},
      {"<input type=number value=' 1.5e3'>", ""},
      {"<input type=number value='-1.5e3'>", "-1.5e3"},
      {"<input type=number value='.5'>", ".5"},
      {"<input type=number value='5.'>", ""},
      {"<input type=range>", "50"},
      {"<input type=range value=250 max=200>", "200"},
      {"<input type=range min=0 max=10 step=3 value=8>", "9"},
      {"<input type=range min=0 max=10 step=any value=8.25>", "8.25"},
      {"<input type=range min=10 max=5>", "10"},
      {"<input type=color value='#ABCDEF'>", "#abcdef"},
      {"<input type=color value=nonsense>", "#000000"},
      {"<input type=date value=2024-02-30>", ""},
      {"<input type=date value=2024-02-29>", "2024-02-29"},
      {"<input type=date value=2023-02-29>", ""},
      {"<input type=month value=2024-13>", ""},
      {"<input type=month value=2024-12>", "2024-12"},
      {"<input type=week value=2020-W53>", "2020-W53"},
      {"<input type=week value=2021-W53>", ""},
      {"<input type=time value=23:59:59.999>", "23:59:59.999"},
      {"<input type=time value=24:00>", ""},
      {"<input type=datetime-local value='2024-01-02 03:04'>", "2024-01-02T03:04"},
      {"<input type=datetime-local value='2024-01-02T25:04'>", ""},
  };
  for (const auto& [markup, expected] : cases) {
    auto document = html::ParseDocument(markup);
    // The markup starts with the input, so it is the body's first child; text before it would come
    // first instead.
    dom::Element* input = document->body()->first_child()->as_element();
    ASSERT_TRUE(input) << markup;
    EXPECT_EQ(Value(*input), expected) << markup;
  }
}

// Sets values as a script does, after parsing, where the markup gave none.
TEST(ValueSanitization, ScriptValuesAreSanitizedToo) {
  auto document = html::ParseDocument("<input type=number><input type=color>");
  dom::Element* number = document->body()->first_child()->as_element();
  // The two inputs are written without white space between them, so no text node separates these
  // siblings.
  dom::Element* color = number->next_sibling()->as_element();
  ASSERT_TRUE(SetValue(*number, "7e2"));
  EXPECT_EQ(Value(*number), "7e2");
  // Text the type refuses still counts as a successful set: the call returns true, and the earlier
  // "7e2" is replaced by an empty value rather than kept.
  ASSERT_TRUE(SetValue(*number, "seven"));
  EXPECT_EQ(Value(*number), "");
  // An accepted color still changes, to lower case.
  ASSERT_TRUE(SetValue(*color, "#FF00AA"));
  EXPECT_EQ(Value(*color), "#ff00aa");
}

}  // namespace
}  // namespace web::forms
