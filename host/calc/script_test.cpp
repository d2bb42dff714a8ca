// Script files: steps, control flow, Perform Script, queued script starts and the errors of
// files that cannot be read or steps that fail.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

#include "host/calc/script_runner.h"
#include "host/calc/testing/test_functions.h"
#include "host/calc/unicode_text.h"

namespace larkspur_calc {
namespace {

// Drives the script runner end to end: a test writes script text into a temporary folder, opens
// and runs it through one engine and one runner, then compares the result, the dialog output and
// the diagnostics with exact text. Starts that a script asks for with T_Start go through the
// callback set in SetUp into the runner's queue, as a plug-in's request would. Engine, runner and
// both streams last for a whole test, so $$variables, opened files and printed text carry over
// from one RunFile to the next. SetUp must come before any script that uses T_Start, and TearDown
// must detach the callback before the fixture is destroyed. Pause lengths are tested on their own,
// without the fixture.
class ScriptTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { larkspur_calc_test::RegisterTestFunctions(); }

  void SetUp() override {
    // The test's name is part of the folder's name, so two tests can both write a file such as
    // "main.lks" without meeting.
    folder_ = std::filesystem::temp_directory_path() /
              ("larkspur_script_test_" +
               std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(folder_);
    // The callback holds `this`, so it is valid only while this fixture lives; TearDown takes it
    // back.
    larkspur_calc_test::SetStarter(
        [this](const std::u16string& file, const std::u16string& script, int8_t control) {
          return runner_.Queue(file, script, control);
        });
  }
  void TearDown() override {
    larkspur_calc_test::SetStarter(nullptr);
    std::filesystem::remove_all(folder_);
  }

  // The stream is a temporary that closes at the end of its statement, so the text is on disk
  // before the path is returned. The path comes back in the same form that error descriptions
  // begin with.
  std::string Write(const std::string& name, const std::string& text) {
    std::string path = (folder_ / name).string();
    std::ofstream(path) << text;
    return path;
  }

  // Runs a script of a file (its first when `script` is empty): its result, or "failed".
  std::string RunFile(const std::string& path, const std::u16string& script = u"",
                      Value parameter = Value()) {
    // The runner keeps a file it has parsed: a second RunFile on the same path reuses it, and text
    // written there in between would not be seen.
    const ScriptFile* file = runner_.Open(path);
    if (file == nullptr) return "failed";
    const Script* chosen = script.empty() ? &file->scripts.front() : file->Find(script);
    if (chosen == nullptr) return "no such script";
    RunOutcome outcome = runner_.Run(*file, *chosen, std::move(parameter));
    if (!outcome.ok) return "failed";
    // A script that ends without a result leaves a default Value here, so only "failed" tells a
    // failure from such an ending.
    return Utf16ToUtf8(outcome.result.AsText());
  }

  std::filesystem::path folder_;
  DirectFunctionCaller caller_;
  std::ostringstream diagnostics_;
  std::ostringstream out_;
  Engine engine_{caller_, diagnostics_};
  // The runner keeps references to engine_ and out_. Members are built from top to bottom and
  // destroyed in reverse, so it has to stay below both.
  ScriptRunner runner_{engine_, out_};
};

TEST_F(ScriptTest, LoopsCallsAnotherScriptAndExitsWithAResult) {
  std::string path = Write("main.lks", R"(# Counting, then doubling in a script of its own.
Script "Main"
  Set Variable [ $i ; Value: 0 ]
  Loop
    Set Variable [ $i ; Value: $i + 1 ]
    Exit Loop If [ $i ≥ 5 ]
  End Loop
  Perform Script [ "Double" ; Parameter: $i ]
  Exit Script [ Result: $i & "/" & Get ( ScriptResult ) & "/" & $$seen ]
  Set Variable [ $i ; Value: "not reached" ]
End Script

Script "Double"
  // $i belongs to Main; $$seen to every script.
  Set Variable [ $$seen ; Value: Get ( ScriptName ) & IsEmpty ( $i ) ]
  Exit Script [ Result: Get ( ScriptParameter ) * 2 ]
End Script
)");
  // The loop leaves with $i = 5, and Double returns 5 * 2 = 10. "Double1" is the script name
  // followed by IsEmpty ( $i ) = 1: the called script has a frame of its own, where Main's $i does
  // not exist. The step after Exit Script never runs.
  EXPECT_EQ(RunFile(path), "5/10/Double1");
  EXPECT_EQ(diagnostics_.str(), "");
}

TEST_F(ScriptTest, PerformsScriptsOfOtherFiles) {
  Write("helpers.lks",
        "Script \"Twice\"\nExit Script [ Get ( ScriptParameter ) * 2 ]\nEnd Script\n");
  std::string path = Write("caller.lks", R"(Script "Main"
Perform Script [ "Twice" ; from file: "helpers" ; Parameter: 21 ]
Set Variable [ $first ; Get ( ScriptResult ) ]
Perform Script [ "twice" ; Parameter: 5 ; From File: "helpers.lks" ]
Exit Script [ Result: $first & "," & Get ( ScriptResult ) ]
End Script
Script "Missing file"
Perform Script [ "Twice" ; from file: "nowhere" ]
End Script
Script "Missing script"
Perform Script [ "Thrice" ; from file: "helpers" ]
End Script
)");
  // 21 * 2 and 5 * 2. The first call finds helpers.lks beside the running script by adding the
  // extension; the second finds it already open. The name "twice" matches ignoring case, and the
  // parameter and the file may come in either order.
  EXPECT_EQ(RunFile(path), "42,10");
  EXPECT_EQ(RunFile(path, u"Missing file"), "failed");
  EXPECT_NE(diagnostics_.str().find(":8:1: no script file \"nowhere\" (error 100)"),
            std::string::npos);
  EXPECT_EQ(RunFile(path, u"Missing script"), "failed");
  // A script missing from another file is reported with that file's path, where one missing from
  // the caller's own file would say "this file".
  EXPECT_NE(diagnostics_.str().find("helpers.lks (error 104)"), std::string::npos);
}

TEST_F(ScriptTest, BranchesAndNestedLoops) {
  std::string path = Write("grade.lks", R"(Script "Grade"
If [ Get ( ScriptParameter ) ≥ 90 ]
  Exit Script [ Result: "A" ]
Else If [ Get ( ScriptParameter ) ≥ 80 ]
  Exit Script [ Result: "B" ]
Else If [ Get ( ScriptParameter ) ≥ 70 ]
  Set Variable [ $grade ; "C" ]
Else  // the rest
  Set Variable [ $grade ; "D" ]
End If /* grade set */
Exit Script [ Result: $grade ]
End Script

Script "Pairs"
Set Variable [ $out ; "" ]
Set Variable [ $i ; 0 ]
Loop
  Set Variable [ $i ; $i + 1 ]
  Set Variable [ $j ; 0 ]
  Loop
    Set Variable [ $j ; $j + 1 ]
    If [ $j > $i ]
      Exit Loop If [ 1 ]
    End If
    Set Variable [ $out ; $out & $i & $j & " " ]
  End Loop
  Exit Loop If [ $i = 3 ]
End Loop
Exit Script [ Result: $out ]
End Script
)");
  // One score for each way through the If: 95 and 85 leave from inside a branch, 75 and 10 set
  // $grade and go on after End If, 10 by way of Else.
  const std::pair<int, const char*> kGrades[] = {{95, "A"}, {85, "B"}, {75, "C"}, {10, "D"}};
  for (const auto& [score, grade] : kGrades) {
    EXPECT_EQ(RunFile(path, u"Grade", Value::Number(Decimal::FromInt(score))), grade) << score;
  }
  // The inner loop ends once $j passes $i, so round 2 adds "21 22 ". Exit Loop If inside the If
  // leaves the inner loop alone; the outer one goes on until $i = 3.
  EXPECT_EQ(RunFile(path, u"pairs"), "11 21 22 31 32 33 ");
}

TEST_F(ScriptTest, AQueuedScriptStartRunsAfterTheCurrentStep) {
  // With no Script line the file is a single script named "other", which is how T_Start finds it
  // below.
  Write("other.lks", "Set Variable [ $$log ; $$log & \"(other)\" ]\n");
  std::string path = Write("queue.lks", R"(Script "Main"
Set Variable [ $$log ; "1" ]
T_Start ( "" ; "Queued" ) & Let ( $$log = $$log & "2" ; "" )
Set Variable [ $$log ; $$log & "4" ]
T_Start ( "other" ; "other" )
Set Variable [ $$log ; $$log & T_Start ( "missing" ; "x" ) & Get ( LastError ) ]
Set Variable [ $$log ; $$log & T_Start ( "" ; "Missing" ) & Get ( LastError ) ]
Exit Script [ Result: $$log ]
End Script

Script "Queued"
Set Variable [ $$log ; $$log & "3" ]
End Script
)");
  // "2" comes before "3" although T_Start is evaluated first: the queued script waits until the
  // whole step is done, then runs before the step that adds "4". The two refused starts each give
  // "?" and leave their code in Get ( LastError ), 100 for the file and 104 for the script.
  EXPECT_EQ(RunFile(path), "1234(other)?100?104");

  // Outside a running script the queued script waits for the calculation.
  EXPECT_TRUE(engine_.Evaluate("Let ( $$log = \"a\" ; T_Start ( \"queue\" ; \"Queued\" ) )").ok);
  // Nothing has run yet. With no script running, "queue" was found among the open files by its
  // name without the extension.
  EXPECT_EQ(Utf16ToUtf8(engine_.Variable(u"$$log").AsText()), "a");
  EXPECT_TRUE(runner_.RunQueued());
  EXPECT_EQ(Utf16ToUtf8(engine_.Variable(u"$$log").AsText()), "a3");
}

TEST_F(ScriptTest, QueuedStartsRunInOrderEachToItsEndAndNotAfterAFailedStep) {
  std::string path = Write("order.lks", R"(Script "Main"
T_Start ( "" ; "A" ) & T_Start ( "" ; "B" )
Exit Script [ Result: T_Start ( "" ; "C" ) ]
End Script
Script "A"
Set Variable [ $$log ; $$log & "a1" ]
Set Variable [ $$log ; $$log & "a2" ]
End Script
Script "B"
Set Variable [ $$log ; $$log & "b" ]
End Script
Script "C"
Set Variable [ $$log ; $$log & "c" ]
End Script
Script "Fails"
T_Start ( "" ; "C" ) & 1 / 0
End Script
)");
  EXPECT_EQ(RunFile(path), "");
  // A runs to its end before B, hence a1a2b. C was queued by the Exit Script step itself and still
  // runs, because that step empties the queue before it stops the script.
  EXPECT_EQ(Utf16ToUtf8(engine_.Variable(u"$$log").AsText()), "a1a2bc");
  EXPECT_EQ(RunFile(path, u"Fails"), "failed");
  // The division by zero fails the step, and the failure clears the queue, so C adds no second "c"
  // to $$log.
  EXPECT_FALSE(runner_.has_queued());
  EXPECT_EQ(Utf16ToUtf8(engine_.Variable(u"$$log").AsText()), "a1a2bc");
}

TEST_F(ScriptTest, DialogsPrintAndStepsSpanLines) {
  std::string path = Write("dialog.lks", R"(Show Custom Dialog [ "Total" ;  // the sum ]
    Let ( [ a = 1 ;
            b = 2 ] ; a + b /* ( */ ) ]
Show Custom Dialog [ "no title" ]   // a comment after the step
Pause/Resume Script [ Duration (seconds): 0 ]
Exit Script [ Result: Get ( ScriptName ) ]
)");
  // Without a Script line the script takes the file's name, less its extension. The pause of 0
  // seconds returns at once.
  EXPECT_EQ(RunFile(path), "dialog");
  // The bracket inside the comment does not count as open, so the step ends at its own ] and shows
  // 1 + 2. A dialog without a title prints no colon either.
  EXPECT_EQ(out_.str(), "Total: 3\nno title\n");
}

TEST(PauseDurationTest, HugeAndInfiniteDurationsWaitAsLongAsTheClockCounts) {
  using std::chrono::nanoseconds;
  EXPECT_EQ(PauseDuration(1e300), nanoseconds::max());  // 10 ^ 300 seconds
  // A 64-bit count of nanoseconds ends near 9.22e9 seconds, so 9.3e9 is already past it and must
  // be capped before the conversion to an integer.
  EXPECT_EQ(PauseDuration(9.3e9), nanoseconds::max());  // just past what nanoseconds hold
  EXPECT_EQ(PauseDuration(std::numeric_limits<double>::infinity()), nanoseconds::max());
  EXPECT_EQ(PauseDuration(1.5), nanoseconds(1'500'000'000));
  // NaN belongs here because it is not greater than 0; a test written as `seconds <= 0` would let
  // it through.
  for (double none : {0.0, -1.0, -1e300, std::numeric_limits<double>::quiet_NaN()})
    EXPECT_EQ(PauseDuration(none), nanoseconds::zero()) << none;
}

TEST_F(ScriptTest, AFailedStepStopsTheScriptAndPointsAtItsPlace) {
  std::string path = Write("fail.lks",
                           "Set Variable [ $$x ; 1 ]\nSet Variable [ $$x ; 1 / 0 ]\n"
                           "Set Variable [ $$x ; 3 ]\n");
  EXPECT_EQ(RunFile(path), "failed");
  // The value is evaluated before it is stored, so the failing step leaves $$x at 1, and the third
  // step is never reached.
  EXPECT_EQ(Utf16ToUtf8(engine_.Variable(u"$$x").AsText()), "1");
  // Column 24 is the / sign, not the start of the step. The quoted line is indented by two spaces,
  // so the caret follows 25 of them.
  EXPECT_EQ(diagnostics_.str(), path +
                                    ":2:24: division by zero (error 1220)\n"
                                    "  Set Variable [ $$x ; 1 / 0 ]\n"
                                    "                         ^\n");
  EXPECT_EQ(engine_.last_error(), kErrorDivisionByZero);
}

TEST_F(ScriptTest, ReadsByteOrderMarksAndWindowsLineEnds) {
  std::string path = Write("windows.lks",
                           "\xEF\xBB\xBFScript \"W\"\r\nSet Variable [ $x ;\r\n  1 + 1 ]\r\n"
                           "If [ $x = 2 ]\r\n  Exit Script [ Result: \"ok \" & $x ]\r\nEnd If\r\n"
                           "End Script\r\n");
  // The byte order mark must not become part of the word Script, and the \r\n inside the open
  // bracket must not end the step.
  EXPECT_EQ(RunFile(path), "ok 2");
}

TEST_F(ScriptTest, FilesThatCannotBeReadAreRefusedWithTheirPlace) {
  struct Case {
    const char* text;
    const char* message;  // the first line of the description, after the path
  };
  // These faults are found while parsing, before a step runs. Faults of structure point at the
  // start of the step, as with the indented Else at 2:3; faults in a calculation point into it, as
  // at 2:26, just after the dangling +. A script name given as a literal for the same file is
  // checked here too, whereas one looked up in another file fails only when its step runs.
  const Case kCases[] = {
      {"If [ 1 ]\n", ":1:1: If without its End If (error 1230)"},
      {"Loop\n  Else\nEnd Loop\n", ":2:3: Else without its If (error 1230)"},
      {"End Loop\n", ":1:1: End Loop without its Loop (error 1230)"},
      {"Exit Loop If [ 1 ]\n", ":1:1: Exit Loop If outside of a Loop (error 1230)"},
      {"Set Variable [ x ; 1 ]\n", ":1:16: Set Variable needs a $name or $$name (error 1230)"},
      {"Set Variable [ $a b ; 1 ]\n", ":1:16: Set Variable needs a $name or $$name (error 1230)"},
      {"Set Variable [ $x ]\n",
       ":1:1: the step's [ … ] holds the wrong number of parts (error 1230)"},
      {"\n  Set Variable [ $x ; 1 + ]\n", ":2:26: the calculation ends too early (error 1203)"},
      {"Show Custom Dialog [ \"t\" ; (1\n",
       ":1:1: the step's brackets are not closed (error 1230)"},
      {"Perform Script [ \"Nope\" ]\n", ":1:1: no script \"Nope\" in this file (error 104)"},
      {"If\n", ":1:1: the step needs its [ … ] (error 1230)"},
      {"Loop [ 1 ]\nEnd Loop\n", ":1:1: the step takes no [ … ] (error 1230)"},
      {"Script \"A\"\n1\n", ":1:1: the script has no End Script (error 1230)"},
      {"1\nScript \"A\"\nEnd Script\n",
       ":1:1: a step outside of any Script \"…\" … End Script (error 1230)"},
      {"Frobnicate [ 1 ]\n", ":1:1: unknown name \"Frobnicate\" (error 1209)"},
      {"Set Variable [ $x ; \"open ]\n",
       ":1:21: text is not closed with a quotation mark (error 1206)"},
  };
  int n = 0;
  for (const Case& c : kCases) {
    std::string path = Write("bad" + std::to_string(n++) + ".lks", c.text);
    // Diagnostics pile up over the cases, and the check below reads from the start of the stream.
    diagnostics_.str("");
    EXPECT_EQ(runner_.Open(path), nullptr) << c.text;
    // The quoted source line and its caret come after the first line and are not compared.
    std::string first_line = diagnostics_.str().substr(0, diagnostics_.str().find('\n'));
    EXPECT_EQ(first_line, path + c.message) << c.text;
  }
  diagnostics_.str("");
  EXPECT_EQ(runner_.Open((folder_ / "absent.lks").string()), nullptr);
  EXPECT_NE(diagnostics_.str().find("cannot read"), std::string::npos);
  EXPECT_EQ(runner_.Open(folder_.string()), nullptr);
}

// A stand-in for the plug-in's formatting function: "pattern=value", error -1 for a value of
// more digits than the pattern has places.
int16_t FormatStandIn(int16_t, const FMX_ExprEnv*, const FMX_DataVect* arguments,
                      FMX_Data* result) {
  HostErrorSlot slot{1, 0};
  std::u16string pattern = fmx_host::TextUnits(FM_DataVect_AtAsText(arguments, 0, &slot));
  std::u16string value = fmx_host::TextUnits(FM_DataVect_AtAsText(arguments, 1, &slot));
  // Lengths are counted in UTF-16 units and the pattern's punctuation counts too: 123456 (6) fits
  // "#,###.##" (8), while 123 (3) is refused by "##" (2). On refusal the result is left unset.
  if (value.size() > pattern.size()) return -1;
  fmx_host::SetDataText(result, pattern + u"=" + value);
  return 0;
}

TEST_F(ScriptTest, TheFormattingExampleRuns) {
  HostErrorSlot slot{1, 0};
  FMX_QuadChar* id = FM_QuadChar_Constructor2('E', 'x', 'm', 'p', &slot);
  FMX_Text* name = fmx_host::NewText(u"XMpl_FormatNumber");
  FMX_Text* prototype = fmx_host::NewText(u"XMpl_FormatNumber( formatString; textOrNumber )");
  // This has to come before the file is opened, since the parser must know the function's name to
  // accept the calculations that call it.
  FM_ExprEnv_RegisterExternalFunction(id, 26, name, prototype, 2, 2, 0, FormatStandIn, &slot);
  std::string path = std::string(LARKSPUR_SOURCE_DIR) + "/examples/formatting.lks";
  EXPECT_EQ(RunFile(path), "formatted 6 values");
  EXPECT_EQ(RunFile(path, u"One number"), "#,###.##=123456");
  // The registration is not tied to the fixture, so it is undone by hand, and while `id` still
  // exists, as the call needs it. The objects created above are then deleted by the test that made
  // them.
  FM_ExprEnv_UnRegisterExternalFunction(id, 26, &slot);
  FM_Text_Delete(name, &slot);
  FM_Text_Delete(prototype, &slot);
  FM_QuadChar_Delete(id, &slot);
  // out_ holds the output of both runs, so the texts are searched for rather than compared whole.
  EXPECT_NE(out_.str().find("\"123\" in \"##\": ?  (error -1)\n"), std::string::npos) << out_.str();
  EXPECT_NE(out_.str().find("Phone: (###) ###-####=5551234567\n"), std::string::npos);
}

TEST_F(ScriptTest, TheCalculationsExampleRuns) {
  std::string path = std::string(LARKSPUR_SOURCE_DIR) + "/examples/calculations.lks";
  EXPECT_EQ(RunFile(path), "words: 9");
  // Only what is printed before the first "Good" is fixed here; the text from there on is left
  // open.
  EXPECT_EQ(out_.str().substr(0, out_.str().find("Good")),
            "0.1 + 0.2: 0.3\nTotal: 64.77\nInitials: AL AT GH\n");
  EXPECT_EQ(diagnostics_.str(), "");
}

}  // namespace
}  // namespace larkspur_calc
