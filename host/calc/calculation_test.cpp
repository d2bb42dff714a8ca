// Calculations and their values or errors, through the whole engine: parser, operators,
// conversions, Let, If, Case, variables, the text functions and plug-in calls.
#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>

#include "host/calc/engine.h"
#include "host/calc/testing/test_functions.h"
#include "host/calc/unicode_text.h"

namespace larkspur_calc {
namespace {

// Gives each test an engine of its own: GoogleTest builds a new fixture per TEST_F, so variables
// and the last error never pass from one test to another, only between the calculations of one
// test.
class CalculationTest : public ::testing::Test {
 protected:
  // Runs once, before the first test of the suite. The T_ functions have to be registered by then,
  // or calculations that name them could not find them.
  static void SetUpTestSuite() { larkspur_calc_test::RegisterTestFunctions(); }

  // The value as UTF-8, or "error <code>".
  std::string Run(const std::string& calculation) {
    // A failure comes back as text too, so one string comparison covers values and errors alike.
    // The message and its position are dropped here; tests that need them call Evaluate
    // themselves.
    EvaluationResult result = engine_.Evaluate(calculation);
    if (!result.ok) return "error " + std::to_string(result.code);
    return Utf16ToUtf8(result.value.AsText());
  }

  // Members are initialised in the order of declaration, so the caller and the stream must stay
  // above the engine that is built from them.
  DirectFunctionCaller caller_;
  std::ostringstream diagnostics_;
  Engine engine_{caller_, diagnostics_};
};

// One calculation with its outcome as Run gives it. Several results are often joined with & in one
// row: "-32-23" is -3, 2, -2 and 3 from two Floor and two Ceiling calls.
struct Case {
  const char* calculation;
  const char* expected;  // the value, or "error <code>"
};

// The rows run in order on one engine, so variables and the last error carry over: $never must not
// be set by an earlier row. Some rows pin down a rule through their numbers. 2 ^ 3 ^ 2 is 512
// because powers group from the right (2 ^ 9), and -2 ^ 2 is -4 because the power binds tighter
// than the sign. Mod takes the sign of the divisor, so -7 and 3 give 2. Code puts the first
// character in the lowest five digits: "AB" is 66 * 100000 + 65 = 6600065.
const Case kCases[] = {
    // Exact decimals, operators and precedence.
    {"0.1 + 0.2", "0.3"},
    {"0.1 + 0.2 = 0.3", "1"},
    {"1 + 2 * 3 - 4 / 2", "5"},
    {"(1 + 2) * 3", "9"},
    {"2 ^ 10", "1024"},
    {"2 ^ 3 ^ 2", "512"},
    {"-2 ^ 2", "-4"},
    {"2 ^ -2", "0.25"},
    {"4 ^ 0.5", "2"},
    {"10 / 4", "2.5"},
    {"2 / 3", "0.6666666666666667"},
    {"1 / 3 * 3", "0.9999999999999999"},  // quotients keep 16 digits
    {"123456789012345678901234567890 * 10", "1234567890123456789012345678900"},
    {"1 - 3", "-2"},
    {"- - 3", "3"},
    {".5 + 1.", "1.5"},
    {"1 & 2 + 3", "15"},
    {"\"a\" & 1 + 1 & \"b\"", "a2b"},
    // Comparisons and logic.
    {"3 > 2 and 2 > 1", "1"},
    {"1 < 2 = 1", "1"},
    {"\"abc\" = \"ABC\"", "1"},
    {"\"abc\" < \"abd\"", "1"},
    {"\"10\" < \"9\"", "1"},
    {"10 < \"9\"", "0"},
    {"1 ≠ 2", "1"},
    {"1 <> 1", "0"},
    {"2 ≤ 2 and 3 ≥ 4", "0"},
    {"2 <= 2 and 3 >= 3", "1"},
    {"not 1 = 2", "1"},
    {"1 or 0 and 0", "1"},
    {"1 xor 1", "0"},
    {"True and not False", "1"},
    // Texts.
    {"\"say \\\"hi\\\"\"", "say \"hi\""},
    {"\"a\\\\b\"", "a\\b"},
    {"\"one¶two\"", "one\ntwo"},
    {"\"x\" & ¶ & \"y\"", "x\ny"},
    {"\"\\¶\"", "¶"},
    {"1 + /* note */ 2 // the rest is a comment", "3"},
    // Conversions.
    {"\"12abc\" + 1", "13"},
    {"\"abc\" + 1", "1"},
    {"\"\" * 5", "0"},
    {"GetAsNumber ( \"a-1b2.5c\" )", "-12.5"},
    {"IsEmpty ( GetAsNumber ( \"abc\" ) )", "1"},
    {"GetAsText ( 1.50 )", "1.5"},
    {"If ( \"abc\" ; \"yes\" ; \"no\" )", "no"},
    {"If ( \"0.5x\" ; \"yes\" ; \"no\" )", "yes"},
    // Let, If, Case, Choose and variables.
    {"Let ( [ a = 1 ; b = a + 1 ] ; a & \"-\" & b )", "1-2"},
    {"Let ( x = 5 ; x * x )", "25"},
    {"Let ( [ a = 1 ; a = a + 1 ] ; a )", "2"},
    {"Let ( a = 1 ; Let ( a = a + 10 ; a ) & a )", "111"},
    {"Let ( [ $x = 3 ; $$y = 4 ] ; 0 ) & $x & $$y", "034"},
    {"$never & \"|\"", "|"},
    {"If ( 1 ; \"a\" ; \"b\" ) & If ( 0 ; \"a\" ; \"b\" ) & If ( 0 ; \"a\" )", "ab"},
    {"Case ( 0 ; \"a\" ; 1 ; \"b\" ; \"c\" )", "b"},
    {"Case ( 0 ; \"a\" ; 0 ; \"b\" ; \"c\" )", "c"},
    {"Case ( 0 ; \"a\" )", ""},
    {"Choose ( 2 ; \"a\" ; \"b\" ; \"c\" )", "c"},
    {"Choose ( 5 ; \"a\" )", ""},
    {"if ( LENGTH ( \"abc\" ) = 3 ; \"names ignore case\" )", "names ignore case"},
    {"Evaluate ( \"1 + \" & 2 )", "3"},
    // Text functions.
    {"Length ( \"héllo\" )", "5"},
    {"Left ( \"abcdef\" ; 2 ) & Right ( \"abcdef\" ; 2 )", "abef"},
    {"Left ( \"abc\" ; 10 ) & \"|\" & Left ( \"abc\" ; -1 )", "abc|"},
    {"Middle ( \"abcdef\" ; 2 ; 3 )", "bcd"},
    {"Middle ( \"abcdef\" ; 0 ; 2 )", "a"},
    {"Middle ( \"abcdef\" ; 5 ; 10 )", "ef"},
    {"Position ( \"banana\" ; \"AN\" ; 1 ; 1 )", "2"},
    {"Position ( \"banana\" ; \"an\" ; 1 ; 2 )", "4"},
    {"Position ( \"banana\" ; \"an\" ; 6 ; -1 )", "4"},
    {"Position ( \"banana\" ; \"x\" ; 1 ; 1 )", "0"},
    {"PatternCount ( \"aaaa\" ; \"aa\" )", "3"},
    {"PatternCount ( \"Hello hello\" ; \"HELLO\" )", "2"},
    {"Substitute ( \"a-b-c\" ; \"-\" ; \"+=\" )", "a+=b+=c"},
    {"Substitute ( \"aA\" ; \"a\" ; \"x\" )", "xA"},
    {"Substitute ( \"a-b_c\" ; [ \"-\" ; \"_\" ] ; [ \"_\" ; \"+\" ] )", "a+b+c"},
    {"Substitute ( \"abc\" ; [ \"\" ; \"x\" ] ; [ \"b\" ; \"\" ] )", "ac"},
    {"Substitute ( \"abc\" ; [ \"a\" ; \"b\" ] )", "bbc"},
    {"Substitute ( \"abc\" ; [ \"a\" ; \"b\" ] ; \"c\" )", "error 1202"},
    {"Substitute ( \"abc\" ; [ \"a\" \"b\" ] )", "error 1212"},
    {"Substitute ( \"abc\" ; [ \"a\" ; \"b\"", "error 1207"},
    {"Left ( [ 1 ; 2 ] )", "error 1204"},
    {"List ( \"a\" ; \"\" ; 3 ; GetValue ( \"\" ; 1 ) )", "a\n3"},
    {"Floor ( -2.5 ) & Floor ( 2.5 ) & Ceiling ( -2.5 ) & Ceiling ( 2.1 )", "-32-23"},
    {"\"[\" & Trim ( \"  a b  \" ) & \"]\"", "[a b]"},
    {"Upper ( \"straße éa\" ) & Lower ( \"ÀB\" )", "STRAßE ÉAàb"},
    {"Proper ( \"hELLO wORLD o'neil\" )", "Hello World O'neil"},
    {"Filter ( \"(555) 123-4567\" ; \"0123456789\" )", "5551234567"},
    {"GetValue ( \"a¶b¶c\" ; 2 )", "b"},
    {"GetValue ( \"a¶b\" ; 3 )", ""},
    {"ValueCount ( \"a¶b¶c¶\" ) & ValueCount ( \"\" )", "30"},
    {"Quote ( \"say \\\"x\\\"¶\" )", "\"say \\\"x\\\"¶\""},
    {"Char ( 65 ) & Char ( 6600065 ) & Code ( \"AB\" )", "AAB6600065"},
    {"Code ( \"😀\" ) & \" \" & Char ( Code ( \"a😀b\" ) ) & Char ( 5683255357 )", "5683255357 a😀b😀"},
    {"Length ( Char ( 55357 ) & Char ( 5535700065 ) & Char ( 99999 ) )", "3"},
    {"Exact ( \"a\" ; \"A\" ) & Exact ( \"a\" ; \"a\" )", "01"},
    {"Abs ( -3.5 ) & \" \" & Int ( -2.7 ) & \" \" & Int ( 2.7 )", "3.5 -2 2"},
    {"Round ( 2.345 ; 2 ) & \" \" & Round ( -2.5 ; 0 ) & \" \" & Round ( 1250 ; -2 )",
     "2.35 -3 1300"},
    {"Truncate ( 2.349 ; 2 ) & \" \" & Truncate ( -2.349 ; 1 )", "2.34 -2.3"},
    {"Mod ( 7 ; 3 ) & Mod ( -7 ; 3 ) & Mod ( 7 ; -3 ) & Mod ( 5.5 ; 2 )", "12-21.5"},
    // Plug-in functions: text, number, untouched result, error code, argument kinds.
    {"T_Text ( \"x\" )", "<x>"},
    {"t_text ( 1 + 1 )", "<2>"},
    {"T_Number + 1", "43"},
    {"T_Number ( ) / 8", "5.25"},
    {"\"[\" & T_Nothing ( ) & \"]\" & IsEmpty ( T_Nothing ( 1 ) )", "[]1"},
    {"\"a\" & T_Fail ( ) & \"b\" & Get ( LastError )", "a?b42"},
    {"T_Text ( \"x\" ) & Get ( LastError )", "<x>0"},
    {"T_Kind ( 1.5 ) & T_Kind ( \"1.5\" ) & T_Kind ( Length ( \"ab\" ) )", "numbertextnumber"},
    {"T_Evaluate ( \"2 * 21\" ) + 1", "43"},
    {"T_Evaluate ( \"T_Evaluate ( \\\"T_Text ( 5 )\\\" )\" )", "<5>"},
    {"T_Evaluate ( \"1 +\" ) & Get ( LastError )", "?1203"},
    // Errors.
    {"1 +", "error 1203"},
    {"(1 + 2", "error 1207"},
    {"1 + 2)", "error 1207"},
    {"1 2", "error 1212"},
    {"\"abc", "error 1206"},
    {"1 /* open", "error 1205"},
    {"Nope ( 1 )", "error 1208"},
    {"nope + 1", "error 1209"},
    {"Left ( \"a\" )", "error 1201"},
    {"Length ( \"a\" ; \"b\" )", "error 1202"},
    {"T_Text ( )", "error 1201"},
    {"T_Number ( 1 )", "error 1202"},
    {"Get ( Nonsense )", "error 1215"},
    {"1 / 0", "error 1220"},
    {"Mod ( 1 ; 0 )", "error 1220"},
    {"0 ^ -1", "error 1220"},
    {"(-8) ^ 0.5", "error 1200"},
    {"10 ^ 5000", "error 1200"},
    {"Let ( [ a = 1 ; b ] ; a )", "error 1212"},
    {"Let ( a = 1 )", "error 1201"},
    {"Evaluate ( \"1 +\" )", "error 1203"},
    {"", "error 1203"},
    {"#", "error 1204"},
};

// Walks the whole table in one test. EXPECT_EQ does not stop at a failure, so a single run reports
// every row that differs.
TEST_F(CalculationTest, ValuesAndErrors) {
  for (const Case& c : kCases) {
    // Run returns a std::string, so this compares contents, not pointers. The calculation is added
    // to the failure text because the values alone would not tell which row failed.
    EXPECT_EQ(Run(c.calculation), c.expected) << c.calculation;
  }
}

// T_Log makes evaluation visible: each call adds its argument to a shared log, which shows both
// the order and the number of calls. The log outlives a calculation, so it is cleared before each
// check.
TEST_F(CalculationTest, SideEffectsHappenInReadingOrderEachOnce) {
  larkspur_calc_test::CallLog().clear();
  EXPECT_EQ(
      Run("Let ( [ a = T_Log ( \"1\" ) ; b = T_Log ( \"2\" ) ] ; T_Log ( \"3\" ) & b & a & a )"),
      "3211");
  // The result reads 3211 but the log 123: both bindings are evaluated before the body, and using
  // a twice does not call its function again.
  EXPECT_EQ(Utf16ToUtf8(larkspur_calc_test::CallLog()), "123");
  larkspur_calc_test::CallLog().clear();
  // Operands of & and arguments of a function are evaluated from left to right, the arguments of
  // Left included.
  Run("T_Log ( \"a\" ) & T_Log ( \"b\" ) & Left ( T_Log ( \"c\" ) ; T_Log ( \"4\" ) )");
  EXPECT_EQ(Utf16ToUtf8(larkspur_calc_test::CallLog()), "abc4");
  // Only the chosen branch runs.
  larkspur_calc_test::CallLog().clear();
  // If runs "then" and Case runs "y", the result of its first true condition. The left sides of "0
  // and" and "1 or" already settle the outcome, so neither "no" may reach the log.
  Run("If ( 1 ; T_Log ( \"then\" ) ; T_Log ( \"else\" ) ) & "
      "Case ( 0 ; T_Log ( \"x\" ) ; 1 ; T_Log ( \"y\" ) ; T_Log ( \"z\" ) ) & "
      "(0 and T_Log ( \"no\" )) & (1 or T_Log ( \"no\" ))");
  EXPECT_EQ(Utf16ToUtf8(larkspur_calc_test::CallLog()), "theny");
}

// Variables belong to the engine, not to one calculation. $ variables live in the current frame,
// $$ variables are shared by all frames.
TEST_F(CalculationTest, VariablesLastBetweenCalculations) {
  Run("Let ( [ $count = 1 ; $$total = 10 ] ; 0 )");
  // The names are spelled with other capitals than where they were set: 1 + 10 is found only if
  // variable names ignore case.
  EXPECT_EQ(Run("$COUNT + $$Total"), "11");
  // The new frame starts without $count, which therefore reads as empty, while $$total is still
  // 10. PopFrame brings the earlier frame back with its value intact.
  engine_.PushFrame();
  EXPECT_EQ(Run("$count & \"|\" & $$total"), "|10");
  engine_.PopFrame();
  EXPECT_EQ(Run("$count"), "1");
}

// Checks the whole message, caret line included, for an error found on a second line and for one
// that follows a character of more than one byte.
TEST_F(CalculationTest, ErrorsPointAtTheirPlace) {
  EvaluationResult result = engine_.Evaluate("Let ( a = 1 ;\n  a + Nope ( 2 ) )");
  ASSERT_FALSE(result.ok);
  // Nope starts after two blanks, "a", a blank, "+" and a blank, so it is at column 7. The caret
  // line has those six blanks plus the two that indent the quoted source.
  EXPECT_EQ(result.message,
            "calculation:2:7: unknown function \"Nope\" (error 1208)\n"
            "    a + Nope ( 2 ) )\n"
            "        ^\n");
  // T_Text starts at byte 8 of the source, counted from 1, because é takes two bytes in UTF-8. The
  // column must still be 7, since columns count characters.
  result = engine_.Evaluate("\"é\" & T_Text ( \"a\" ; \"b\" )");
  EXPECT_EQ(result.message,
            "calculation:1:7: too many arguments for T_Text: T_Text( x ) (error 1202)\n"
            "  \"é\" & T_Text ( \"a\" ; \"b\" )\n"
            "        ^\n");
  // The failed calculation leaves its code behind as the last error, and the next calculation can
  // still read it.
  EXPECT_EQ(Run("Get ( LastError )"), "1202");
}

// An error code returned by a plug-in function does not end the calculation. Each failing call
// yields "?" and the evaluation goes on, so the result is ok even though both calls failed.
TEST_F(CalculationTest, PluginErrorsAreCountedAndReported) {
  EvaluationResult result = engine_.Evaluate("T_Fail & T_Fail");
  ASSERT_TRUE(result.ok);
  EXPECT_EQ(Utf16ToUtf8(result.value.AsText()), "??");
  // Counts calls, not distinct errors: the same function fails twice with the same code.
  EXPECT_EQ(result.plugin_errors, 2);
  EXPECT_NE(diagnostics_.str().find("larkspur: T_Fail: error 42\n"), std::string::npos);
}

// Takes the route a plug-in takes when it asks the host to evaluate a text, through
// FM_ExprEnv_Evaluate, where the outcome is a returned code and a filled data object instead of an
// EvaluationResult.
TEST_F(CalculationTest, HostEvaluationWritesTheResultAndReturnsTheCode) {
  // Returns the code and the kind of the result, and puts its text in value. Without an
  // environment of its own a call uses the engine's.
  auto evaluate = [&](std::u16string_view text, std::string& value,
                      const FMX_ExprEnv* env = nullptr) {
    FMX_Data* result = fmx_host::NewData();
    FMX_Text* expression = fmx_host::NewText(text);
    HostErrorSlot slot{1, 0};
    int16_t code = FM_ExprEnv_Evaluate(env ? env : engine_.env(), expression, result, &slot);
    // Text and kind are read before the data object is deleted below. The helper creates the
    // expression and the result, so it also has to release them on each call.
    value = Utf16ToUtf8(fmx_host::GetDataText(result));
    fmx_host::DataKind kind = fmx_host::GetDataKind(result);
    FM_Text_Delete(expression, &slot);
    fmx_host::DeleteData(result);
    return std::make_pair(code, kind);
  };
  std::string value;
  // The kind is checked with the text because "42" alone would not show whether the result stayed
  // a number.
  EXPECT_EQ(evaluate(u"6 * 7", value), std::make_pair(int16_t{0}, fmx_host::DataKind::kNumber));
  EXPECT_EQ(value, "42");
  EXPECT_EQ(evaluate(u"\"a\" & 1", value), std::make_pair(int16_t{0}, fmx_host::DataKind::kText));
  EXPECT_EQ(value, "a1");
  // Only the code matters here; what the result holds after a failure is left open.
  EXPECT_EQ(evaluate(u"1 / 0", value).first, kErrorDivisionByZero);
  // An environment made outside any calculation, as for a function called on its own.
  FMX_ExprEnv* foreign = fmx_host::NewExprEnv(nullptr);
  // Needs no engine passed in: even with this environment the text can call plug-in functions, and
  // 6 * 7 reaches T_Text as 42.
  EXPECT_EQ(evaluate(u"T_Text ( 6 * 7 )", value, foreign).first, 0);
  EXPECT_EQ(value, "<42>");
  fmx_host::DeleteExprEnv(foreign);
  // Unbounded self-evaluation stops with an error, not a crash.
  EXPECT_EQ(Run("Let ( $f = \"T_Evaluate ( $f )\" ; T_Evaluate ( $f ) )"), "?");
}

// Nesting and length are treated differently. Deep nesting has to end in an error before the stack
// runs out, while a long flat chain has to be computed.
TEST_F(CalculationTest, DeepOrLongCalculationsDoNotExhaustTheStack) {
  EXPECT_EQ(Run(std::string(100000, '(') + "1" + std::string(100000, ')')), "error 1200");
  // Signs nest without any parenthesis, so they need the depth limit as well.
  EXPECT_EQ(Run(std::string(100000, '-') + "1"), "error 1200");
  // 0 followed by 100000 additions of 1 must give exactly 100000. A parser or evaluator that went
  // one level deeper per operator would hit the depth limit or the end of the stack.
  std::string chain = "0";
  for (int i = 0; i < 100000; ++i) chain += " + 1";
  EXPECT_EQ(Run(chain), "100000");
}

// An entry is unfinished while something opened in it still waits for its end. Brackets inside a
// text or comment do not count, an escaped quote does not end a text, and a surplus closing
// bracket leaves the entry finished, so that its error can be reported.
TEST(UnfinishedTest, AnEntryGoesOnWhileABracketTextOrCommentIsOpen) {
  // Hides the table of the same name above within this test.
  const std::pair<const char*, bool> kCases[] = {
      {"1 + 1", false},
      {"If ( 1 ;", true},
      {"Let ( [ a = 1 ;", true},
      {"Let ( [ a = 1 ] ; a )", false},
      {"\"(\" & 1", false},
      {"\"open", true},
      {"\"a \\\" b\"", false},
      {"1 /* open", true},
      {"1 /* ( */", false},
      {"1 // (", false},
      {"Left ( \"a\" ; 1 ) )", false},
  };
  // The text is added to the failure message, as two booleans would not identify the row.
  for (const auto& [text, unfinished] : kCases) EXPECT_EQ(IsUnfinished(text), unfinished) << text;
}

// A session whose call fails the way PluginSession reports a handler's escaped exception.
class ThrowingCaller final : public FunctionCaller {
 public:
  // Knows just X_Boom; any other name is answered as not found.
  std::optional<fmx_host::RegisteredFunction> Find(std::u16string_view name) override {
    if (name != u"X_Boom") return std::nullopt;
    fmx_host::RegisteredFunction function;
    function.name = u"X_Boom";
    function.prototype = u"X_Boom";
    return function;
  }
  larkspur_host::CallOutcome Call(const fmx_host::RegisteredFunction&, const FMX_DataVect*,
                                  const FMX_ExprEnv*) override {
    // Thrown as a plain runtime_error, not a CalcError, so it carries neither a code nor a place
    // in the source; the engine has to supply both.
    throw std::runtime_error("X_Boom: the plug-in let an exception escape");
  }
};

// An exception from the caller must not leave Evaluate. It becomes a failed result with the
// general calculation code, and its text is kept as the message.
TEST(CalculationFailureTest, AFailedCallIsAnErrorOfTheCalculation) {
  ThrowingCaller caller;
  std::ostringstream diagnostics;
  Engine engine(caller, diagnostics);
  EvaluationResult result = engine.Evaluate("1 + X_Boom");
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.code, kErrorCalculation);
  // Compares the first line only, without the quoted source and caret. Column 5 is where X_Boom
  // begins, so the error points at the call.
  EXPECT_EQ(result.message.substr(0, result.message.find('\n')),
            "calculation:1:5: X_Boom: the plug-in let an exception escape (error 1200)");
}

}  // namespace
}  // namespace larkspur_calc
