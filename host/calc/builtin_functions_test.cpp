// The functions of the language by group, each a table of calculations and their values (or
// errors): numbers, dates and times, value lists and words, JSON, While and SetPrecision.
#include <gtest/gtest.h>

#include <sstream>

#include "host/calc/engine.h"
#include "host/calc/unicode_text.h"

namespace larkspur_calc {
namespace {

// Holds bare pointers, so the texts behind them must last until Check returns.
struct Case {
  const char* calculation;
  const char* expected;  // the value, or "error <code>"
};

class FunctionsTest : public ::testing::Test {
 protected:
  // Folds both outcomes into one string, so a table can mix values and errors. Values are compared
  // as printed text in UTF-8, which means a row also tests how a number or date is written.
  std::string Run(const std::string& calculation) {
    EvaluationResult result = engine_.Evaluate(calculation);
    if (!result.ok) return "error " + std::to_string(result.code);
    return Utf16ToUtf8(result.value.AsText());
  }

  void Check(std::initializer_list<Case> cases) {
    // EXPECT_EQ goes on after a mismatch, so one run reports every failing row, each with its
    // calculation.
    for (const Case& c : cases) EXPECT_EQ(Run(c.calculation), c.expected) << c.calculation;
  }

  // Declared before the engine because members are built in this order and the engine is built
  // from both. Googletest makes a new fixture for each test, so tests share no engine, while the
  // rows of one test do.
  DirectFunctionCaller caller_;
  std::ostringstream diagnostics_;
  Engine engine_{caller_, diagnostics_};
};

// Empty arguments are left out rather than counted as zero: Average divides 1 + 2 + 4 by 3. The
// text "3x" counts as 3, which makes the sum 6.5. Max of two dates must still print as a date.
TEST_F(FunctionsTest, Numbers) {
  // Several rows join results with & to test more at once: the signs -1, 0 and 1 read "-101". The
  // plain 1 / 3 has to stay after the SetPrecision rows, as it shows that their precision did not
  // last.
  Check({
      {"Sum ( 1 ; 2.5 ; \"\" ; \"3x\" )", "6.5"},
      {"Average ( 1 ; 2 ; \"\" ; 4 )", "2.3333333333333333"},
      {"Average ( \"\" )", ""},
      {"Count ( 1 ; \"\" ; \"a\" ; 0 )", "3"},
      {"Min ( 3 ; -1 ; \"\" ; 2 )", "-1"},
      {"Max ( 3 ; 10 ; 2 )", "10"},
      {"Max ( Date ( 1 ; 1 ; 2026 ) ; Date ( 6 ; 1 ; 2025 ) )", "1/1/2026"},
      {"Sqrt ( 16 )", "4"},
      {"Sqrt ( 2 )", "1.4142135623731"},
      {"Sqrt ( -1 )", "?"},
      {"Exp ( 0 )", "1"},
      {"Ln ( Exp ( 2 ) )", "2"},
      {"Log ( 1000 )", "3"},
      {"Log ( 0 )", "?"},
      {"Sign ( -4 ) & Sign ( 0 ) & Sign ( 0.1 )", "-101"},
      {"Random >= 0 and Random < 1", "1"},
      {"GetAsBoolean ( \"abc\" ) & GetAsBoolean ( \"0.5\" ) & GetAsBoolean ( \"\" )", "010"},
      {"SetPrecision ( 1 / 3 ; 25 )", "0.3333333333333333333333333"},
      {"SetPrecision ( 2 / 3 ; 5 )", "0.6666666666666667"},  // never below 16
      {"1 / 3", "0.3333333333333333"},                       // and only inside
      {"Sum ( )", "error 1201"},
  });
}

// Day 1 is 1/1/0001, a Monday, and timestamps count seconds from its midnight, so one second into
// 1/2/0001 is 86400 + 1 = 86401. Dates are read month first or in the year-first form, which is
// why "31/12/2026" gives "?".
TEST_F(FunctionsTest, DatesAndTimes) {
  // Joined results need care: "14530.25" is hour 14, minute 5 and seconds 30.25, and "72" is hour
  // 7 and day 2. The > row would fail if dates were compared as text, where "1/1/2027" sorts
  // before "12/25/2026". The last row depends on the clock, so it tests only a length and a lower
  // bound.
  Check({
      {"Date ( 12 ; 31 ; 2026 )", "12/31/2026"},
      {"Date ( 13 ; 1 ; 2026 )", "1/1/2027"},  // months carry over
      {"Date ( 3 ; 0 ; 2024 )", "2/29/2024"},  // day 0 is the last of the month before
      {"Date ( 1 ; 1 ; 0 )", "?"},
      {"GetAsNumber ( Date ( 1 ; 1 ; 1 ) )", "1"},
      {"GetAsNumber ( Date ( 1 ; 1 ; 2000 ) )", "730120"},
      {"Date ( 2 ; 28 ; 2023 ) + 1", "3/1/2023"},
      {"Date ( 1 ; 1 ; 2027 ) - Date ( 12 ; 25 ; 2026 )", "7"},
      {"Date ( 1 ; 1 ; 2027 ) > Date ( 12 ; 25 ; 2026 )", "1"},
      {"Year ( \"12/31/2026\" ) & \"|\" & Month ( \"2026-02-03\" ) & \"|\" & Day ( 730120 )",
       "2026|2|1"},
      {"Year ( \"31/12/2026\" )", "?"},
      {"Year ( \"\" )", ""},
      {"DayOfWeek ( Date ( 1 ; 3 ; 2027 ) ) & DayName ( Date ( 1 ; 3 ; 2027 ) )", "1Sunday"},
      {"DayName ( Date ( 1 ; 1 ; 1 ) )", "Monday"},
      {"MonthName ( \"2/29/2024\" ) & DayOfYear ( \"12/31/2024\" )", "February366"},
      {"GetAsDate ( \"2/30/2026\" )", "?"},
      {"GetAsDate ( \"2026-12-31\" ) + 1", "1/1/2027"},
      {"Time ( 14 ; 5 ; 0 )", "14:05:00"},
      {"Time ( 25 ; 0 ; 1.5 )", "25:00:01.5"},  // a duration may pass a day
      {"Time ( 0 ; 0 ; 30 ) - 60", "-0:00:30"},
      {"GetAsTime ( \"2:05 PM\" ) & \"|\" & GetAsTime ( \"12:30 am\" )", "14:05:00|0:30:00"},
      {"GetAsNumber ( GetAsTime ( \"1:00:00\" ) )", "3600"},
      {"Hour ( \"14:05:30\" ) & Minute ( \"14:05:30\" ) & Seconds ( \"14:05:30.25\" )", "14530.25"},
      {"Timestamp ( Date ( 1 ; 2 ; 2027 ) ; Time ( 23 ; 59 ; 0 ) ) + 60", "1/3/2027 0:00:00"},
      {"GetAsTimestamp ( \"1/2/2027 7:05:09 pm\" )", "1/2/2027 19:05:09"},
      {"GetAsTimestamp ( Date ( 1 ; 2 ; 2027 ) )", "1/2/2027 0:00:00"},
      {"Hour ( GetAsTimestamp ( \"1/2/2027 7:05:09\" ) ) & Day ( \"1/2/2027 7:05:09\" )", "72"},
      {"GetAsNumber ( GetAsTimestamp ( \"1/2/0001 0:00:01\" ) )", "86401"},
      {"GetAsTime ( \"25:61\" )", "?"},
      {"Date ( 1 ; 2 )", "error 1201"},
      {"Length ( Get ( CurrentDate ) ) >= 8 and Get ( CurrentDate ) > Date ( 1 ; 1 ; 2020 )", "1"},
  });
}

// The value functions end each value with a line feed, the last one too, so the expected texts do
// as well. Asking for more values than there are gives what is there, and in MiddleValues the
// place 0 uses up one of the two asked for.
TEST_F(FunctionsTest, ValueListsWordsAndTexts) {
  // The second argument of SortValues and UniqueValues picks how values compare: with 2 they are
  // numbers, so 1.0 repeats 1 and x sorts last, and -2 turns the order round. Words keep an inner
  // apostrophe or decimal point but break at a hyphen, so "three-four" counts as two. The encoders
  // work on UTF-8 bytes, as %C3%A9 for é shows.
  Check({
      {"LeftValues ( \"a¶b¶c\" ; 2 )", "a\nb\n"},
      {"MiddleValues ( \"a¶b¶c¶d\" ; 2 ; 2 )", "b\nc\n"},
      {"MiddleValues ( \"a¶b\" ; 0 ; 2 )", "a\n"},
      {"RightValues ( \"a¶b¶c\" ; 5 )", "a\nb\nc\n"},
      {"LeftValues ( \"a¶b\" ; 0 )", ""},
      {"FilterValues ( \"Red¶Green¶Blue¶red\" ; \"RED¶blue\" )", "Red\nBlue\nred\n"},
      {"SortValues ( \"pear¶Apple¶banana\" )", "Apple\nbanana\npear\n"},
      {"SortValues ( \"10¶9¶x¶2\" ; 2 )", "2\n9\n10\nx\n"},
      {"SortValues ( \"10¶9¶2\" ; -2 )", "10\n9\n2\n"},
      {"SortValues ( \"12/1/2026¶1/5/2026\" ; 3 )", "1/5/2026\n12/1/2026\n"},
      {"UniqueValues ( \"a¶A¶b¶a\" )", "a\nb\n"},
      {"UniqueValues ( \"1¶1.0¶2\" ; 2 )", "1\n2\n"},
      {"LeftWords ( \"  Plant the seeds  \" ; 2 )", "Plant the"},
      {"MiddleWords ( \"Plant the seeds, don't wait\" ; 3 ; 2 )", "seeds, don't"},
      {"RightWords ( \"pi is 3.14!\" ; 1 )", "3.14"},
      {"RightWords ( \"a b\" ; 9 )", "a b"},
      {"WordCount ( \"one, two ¶three-four\" )", "4"},
      {"WordCount ( \"\" )", "0"},
      {"Replace ( \"abcdef\" ; 2 ; 3 ; \"XY\" )", "aXYef"},
      {"Replace ( \"abc\" ; 9 ; 1 ; \"!\" )", "abc!"},
      {"TextFormatRemove ( \"plain\" )", "plain"},
      {"HexEncode ( \"Plug-in\" )", "506C75672D696E"},
      {"HexDecode ( \"506c75672D696E\" )", "Plug-in"},
      {"HexDecode ( \"5G\" )", "?"},
      {"Base64Encode ( \"héllo\" )", "aMOpbGxv"},
      {"Base64Decode ( \"aMOp¶bGxv\" )", "héllo"},
      {"Base64Decode ( \"a*b\" )", "?"},
      {"GetAsURLEncoded ( \"a b&c=é\" )", "a%20b%26c%3D%C3%A9"},
  });
}

TEST_F(FunctionsTest, Json) {
  // This is a text literal of the calculation language, with its own quotation marks and
  // backslashes, so it can be pasted straight into the calculations below.
  const std::string doc = R"("{\"a\":{\"b\":[1,2.5,{\"c\":\"z\"}],\"t\":true,\"n\":null}}")";
  // The c_str pointers come from temporary strings, which last until the end of this whole call;
  // moving the rows into a variable first would leave them dangling. In the expected values true
  // reads as 1 and null as an empty text, [:] is the last element, and setting [2] in an empty
  // array fills the places before it with null. Text that does not parse becomes a string under
  // JSONRaw but an error under JSONObject.
  Check({
      {("JSONGetElement ( " + doc + " ; \"a.b[2].c\" )").c_str(), "z"},
      {("JSONGetElement ( " + doc + " ; \"a.b[1]\" ) * 2").c_str(), "5"},
      {("JSONGetElement ( " + doc + " ; \"a.b[:]\" )").c_str(), R"({"c":"z"})"},
      {("JSONGetElement ( " + doc + " ; \"a.t\" ) & JSONGetElement ( " + doc + " ; \"a.n\" )")
           .c_str(),
       "1"},
      {("JSONGetElement ( " + doc + " ; \"a.missing\" )").c_str(), ""},
      {("JSONGetElement ( " + doc + " ; \"a.b[9]\" )").c_str(), ""},
      {("JSONGetElementType ( " + doc + " ; \"a.b\" ) = JSONArray").c_str(), "1"},
      {("JSONListKeys ( " + doc + " ; \"a\" )").c_str(), "b\nn\nt"},
      {("JSONListKeys ( " + doc + " ; \"a.b\" )").c_str(), "0\n1\n2"},
      {("JSONListValues ( " + doc + " ; \"a.b\" )").c_str(), "1\n2.5\n{\"c\":\"z\"}"},
      {"JSONGetElement ( \"[10,20]\" ; \"[1]\" )", "20"},
      {"JSONGetElement ( \"[10,20]\" ; 0 )", "10"},
      // Setting: keys sorted, [+] appends, paths make what leads to them.
      {"JSONSetElement ( \"{}\" ; \"b\" ; 2 ; JSONNumber )", R"({"b":2})"},
      {"JSONSetElement ( \"\" ; [ \"z.y\" ; \"1\" ; JSONString ] ; [ \"a[+]\" ; 1.5 ; JSONNumber ] "
       "; [ \"a[+]\" ; \"false\" ; JSONBoolean ] )",
       R"({"a":[1.5,false],"z":{"y":"1"}})"},
      {"JSONSetElement ( \"[]\" ; \"[2]\" ; \"\" ; JSONNull )", "[null,null,null]"},
      {"JSONSetElement ( \"{\\\"a\\\":1}\" ; \"a\" ; \"{\\\"x\\\":[1]}\" ; JSONObject )",
       R"({"a":{"x":[1]}})"},
      {"JSONSetElement ( \"{}\" ; \"a\" ; \"[1,2]\" ; JSONRaw )", R"({"a":[1,2]})"},
      {"JSONSetElement ( \"{}\" ; \"a\" ; \"not json\" ; JSONRaw )", R"({"a":"not json"})"},
      {"JSONSetElement ( \"{}\" ; \"a\" ; \"x\" ; JSONObject )",
       "? * Line 1, Column 1\n  invalid literal; last read: 'x'"},
      {"JSONSetElement ( \"{}\" ; \"a\" ; 1 )", "error 1201"},
      {"JSONSetElement ( \"{}\" ; \"a\" ; 1 ; 2 ; 3 )", "error 1202"},
      {"JSONDeleteElement ( \"{\\\"a\\\":1,\\\"b\\\":[1,2]}\" ; \"b[0]\" )", R"({"a":1,"b":[2]})"},
      {"JSONDeleteElement ( \"{\\\"a\\\":1,\\\"b\\\":2}\" ; \"a\" )", R"({"b":2})"},
      {"JSONFormatElements ( \"{\\\"a\\\":[1]}\" )", "{\n  \"a\": [\n    1\n  ]\n}"},
      // Bad JSON: "?" with the line and column.
      {"JSONGetElement ( \"{\\\"a\\\":1,}\" ; \"a\" )",
       "? * Line 1, Column 8\n  unexpected '}'; expected string literal"},
      {"JSONGetElement ( \"[1,¶ 2,¶ x]\" ; 0 )",
       "? * Line 3, Column 2\n  invalid literal; last read: '2,<U+000A> x'"},
  });
}

// The condition is tested before each pass, so the first row starts its last pass at i = 4 and
// appends 5.
TEST_F(FunctionsTest, While) {
  // A $ variable outlives the loop, so "33" is the loop's result and then $n read after it. A
  // plain name belongs to the loop: in "27" the loop ends with its own i at 2, while the i of Let
  // is still 7.
  Check({
      {"While ( [ i = 0 ; out = \"\" ] ; i < 5 ; [ i = i + 1 ; out = out & i ] ; out )", "12345"},
      {"While ( i = 10 ; i < 5 ; i = i + 1 ; i )", "10"},  // the logic may never run
      {"While ( [ ] ; 0 ; [ ] ; \"none\" )", "none"},
      {"While ( [ $n = 0 ] ; $n < 3 ; [ $n = $n + 1 ] ; $n ) & $n", "33"},
      {"Let ( i = 7 ; While ( i = 0 ; i < 2 ; i = i + 1 ; i ) & i )", "27"},
      {"While ( i = 0 ; 1 ; i = i + 1 ; i )", "error 1200"},  // past 50,000 passes
      {"While ( i = 0 ; i < 3 )", "error 1201"},
  });
}

}  // namespace
}  // namespace larkspur_calc
