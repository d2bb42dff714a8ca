// The eval and run commands over a loaded plug-in (the host's test plug-in): what they print,
// where, and their exit codes.
#include "host/program/calc_commands.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "host/program/plugin_session.h"

namespace larkspur_host {
namespace {

// The plug-in comes from the build tree: LARKSPUR_BINARY_DIR has to be defined as a string, and
// the test plug-in has to be built before these tests run.
const std::string kTestPlugin = std::string(LARKSPUR_BINARY_DIR) + "/bin/host_test_plugin.fmx";

// Capture fills this by position, so the order of the members matters: exit code, standard output,
// standard error.
struct Printed {
  int code;
  std::string out;
  std::string err;
};

// Each test gets its own session and its own folder for script files, so a start still pending or
// a file written in one test can't reach the next.
class CalcCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() /
              ("larkspur_calc_commands_" +
               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::create_directories(folder_);
    SessionOptions options;
    options.plugin_path = kTestPlugin;
    session_ = std::make_unique<PluginSession>(options);
  }
  void TearDown() override {
    // The session goes first, so that nothing it may do as it ends meets a folder already removed.
    session_.reset();
    std::filesystem::remove_all(folder_);
  }

  // Runs the command between the start and the end of both captures. GoogleTest allows one capture
  // per stream at a time, so a command given to Capture must not call Capture, Eval or Run itself.
  template <typename Command>
  Printed Capture(Command command) {
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    int code = command();
    std::string out = ::testing::internal::GetCapturedStdout();
    return {code, out, ::testing::internal::GetCapturedStderr()};
  }
  Printed Eval(const std::string& calculation) {
    return Capture([&] { return RunEvalCommand(*session_, calculation); });
  }
  // Leaves the parameter, tracing and report at their defaults, so standard error holds no trace
  // lines and an empty script name picks the file's first script.
  Printed Run(const std::string& file, const std::string& script = "") {
    RunRequest request;
    request.file = file;
    request.script = script;
    return Capture([&] { return RunScriptCommand(*session_, request); });
  }
  // The temporary stream is destroyed at the end of its statement, which flushes and closes the
  // file before a command reads it.
  std::string Write(const std::string& name, const std::string& text) {
    std::string path = (folder_ / name).string();
    std::ofstream(path) << text;
    return path;
  }

  std::filesystem::path folder_;
  std::unique_ptr<PluginSession> session_;
};

TEST_F(CalcCommandsTest, EvalPrintsTheValueOrTheError) {
  struct Case {
    const char* calculation;
    int code;
    const char* out;
    const char* err;  // a part of standard error; "" for none at all
  };
  // In the second case * binds tighter than &, so 3 * 2 is joined to "é" as "é6". In the third the
  // failed function yields "?" and the calculation goes on to read 7, yet eval still exits with 1.
  // "1 +" has three characters, so its error stands at column 4, just past the end.
  const Case kCases[] = {
      {"1 + 1", 0, "2\n", ""},
      {"Test_Echo ( \"é\" ) & Test_Length ( \"abc\" ) * 2", 0, "é6\n", ""},
      {"Test_Echo ( \"!fail\" ) & Get ( LastError )", 1, "?7\n", "larkspur: Test_Echo: error 7\n"},
      // A calculation that cannot be read runs nothing, and is the caller's mistake.
      {"Test_Echo ( )", 2, "", "too few arguments for Test_Echo: Test_Echo( text ) (error 1201)"},
      {"Test_Removed", 2, "", "unknown name \"Test_Removed\""},
      {"1 +", 2, "", "larkspur: calculation:1:4: the calculation ends too early (error 1203)\n"},
  };
  for (const Case& c : kCases) {
    Printed printed = Eval(c.calculation);
    EXPECT_EQ(printed.code, c.code) << c.calculation;
    EXPECT_EQ(printed.out, c.out) << c.calculation;
    // Searching for "" would succeed in any text, so a case that expects no errors compares the
    // whole of standard error instead.
    if (*c.err == '\0') {
      EXPECT_EQ(printed.err, "") << c.calculation;
    } else {
      EXPECT_NE(printed.err.find(c.err), std::string::npos) << c.calculation << printed.err;
    }
  }
}

TEST_F(CalcCommandsTest, ScriptStartsRunAfterTheCalculationOrStep) {
  std::string path = Write("started.lks", R"(Script "Main"
Set Variable [ $$log ; "a" ]
Test_Start ( "" ; "Second" ) & Let ( $$log = $$log & "b" ; "" )
Exit Script [ Result: $$log & Test_Start ( "" ; "Nope" ) & Get ( LastError ) ]
End Script
Script "Second"
Set Variable [ $$log ; $$log & "c" ]
Show Custom Dialog [ "Second" ; $$log ]
End Script
)");
  // Main sets "a", and its second line asks for the start and then appends "b". Second runs once
  // that line is done, so it appends "c" to "ab" and shows "abc"; a start in the middle of the
  // line would show "ac". The exit result then reads "abc", and the unknown script adds "?" and
  // error 104.
  Printed printed = Run(path);
  EXPECT_EQ(printed.code, 0);
  EXPECT_EQ(printed.out, "Second: abc\nabc?104\n");

  // The value is printed before the started script runs. Second shows "c" and not "abcc", so the
  // $$log left by the run above does not carry over, although the session is the same.
  printed = Eval("Test_Start ( \"" + path + "\" ; \"Second\" ) & \"calculated\"");
  EXPECT_EQ(printed.code, 0) << printed.err;
  EXPECT_EQ(printed.out, "calculated\nSecond: c\n");

  // A missing file gives 100 where a missing script gave 104. Reading the error with Get (
  // LastError ) does not turn eval's exit code into 0.
  printed = Eval("Test_Start ( \"no such file\" ; \"Second\" ) & Get ( LastError )");
  EXPECT_EQ(printed.code, 1);
  EXPECT_EQ(printed.out, "?100\n");
}

TEST_F(CalcCommandsTest, RunFailsOnAFailedStepOrAMissingScript) {
  std::string path = Write("failing.lks",
                           "Show Custom Dialog [ \"before\" ]\n"
                           "Set Variable [ $x ; Test_Echo ( ) ]\n"
                           "Show Custom Dialog [ \"after\" ]\n");
  // A wrong argument count is found when the file is read, before anything runs.
  Printed printed = Run(path);
  // The first line is sound, but "before" is not printed. Column 21 is where Test_Echo starts,
  // after the 20 characters "Set Variable [ $x ; ".
  EXPECT_EQ(printed.code, 2);
  EXPECT_EQ(printed.out, "");
  EXPECT_NE(printed.err.find("failing.lks:2:21: too few arguments for Test_Echo"),
            std::string::npos);

  // A step that fails as it runs stops the script there.
  path = Write("stopping.lks",
               "Show Custom Dialog [ \"before\" ]\n"
               "Set Variable [ $x ; Evaluate ( \"Test_Echo ( )\" ) ]\n"
               "Show Custom Dialog [ \"after\" ]\n");
  // Here the same mistake sits inside a text given to Evaluate, so reading the file can't find it.
  // The first step has printed by then, and the exit code is 1 instead of 2.
  printed = Run(path);
  EXPECT_EQ(printed.code, 1);
  EXPECT_EQ(printed.out, "before\n");

  printed = Run(path, "Other");
  EXPECT_EQ(printed.code, 2);
  EXPECT_NE(printed.err.find("no script \"Other\""), std::string::npos);
  EXPECT_EQ(Run((folder_ / "absent.lks").string()).code, 2);
  // A file that cannot be read runs nothing at all.
  path = Write("unreadable.lks", "Show Custom Dialog [ \"before\" ]\nLeft ( \"a\" )\n");
  printed = Run(path);
  EXPECT_EQ(printed.code, 2);
  EXPECT_EQ(printed.out, "");
  EXPECT_NE(printed.err.find("unreadable.lks:2:1: too few arguments for Left"), std::string::npos);
}

// One session of entries: $x keeps its 5 for the next entry, an open parenthesis carries an entry
// over several lines, an empty line prints nothing, and a failed entry does not end the loop.
TEST_F(CalcCommandsTest, ReplEvaluatesEntriesUntilQuit) {
  // A start asked for by a calculation that then fails is dropped, not run after the next one.
  std::string started = Write("dropped.lks", "Show Custom Dialog [ \"dropped ran\" ]\n");
  std::string tail = "Test_Start ( \"" + started + "\" ; \"dropped\" ) & 1 / 0\n\"after\"\n";
  // Standard input becomes a file, so that the REPL reads plain lines even under a terminal.
  std::string input = Write("input.txt",
                            "Let ( $x = 5 ; $x )\n"
                            "$x * 2\n"
                            "If ( 1 ;\n"
                            "  \"two \" &\n"
                            "  \"lines\" )\n"
                            "\n"
                            "1 +\n" +
                                tail +
                                ":functions\n"
                                ":quit\n"
                                "\"not read\"\n");
  // The REPL runs in this process and reads its real standard input, so the descriptor is swapped
  // and the old one kept to put back afterwards.
  int saved_stdin = dup(STDIN_FILENO);
  int file = open(input.c_str(), O_RDONLY);
  ASSERT_GE(file, 0);
  dup2(file, STDIN_FILENO);
  close(file);
  Printed printed = Capture([&] { return RunReplCommand(*session_); });
  dup2(saved_stdin, STDIN_FILENO);
  close(saved_stdin);
  // Clears any end-of-file or error state left on the C++ and the C stream, which would otherwise
  // make later reads in this process fail at once.
  std::cin.clear();
  clearerr(stdin);

  EXPECT_EQ(printed.code, 0);
  // Abs is the first name :functions lists, so the text before it is just the values of the
  // entries.
  EXPECT_EQ(printed.out.substr(0, printed.out.find("Abs\n")), "5\n10\ntwo lines\nafter\n");
  // The line breaks on both sides match a whole line, not a part of a longer name. Built-in and
  // plug-in functions share the list.
  EXPECT_NE(printed.out.find("\nSubstitute\n"), std::string::npos);
  EXPECT_NE(printed.out.find("\nTest_Echo\n"), std::string::npos);
  EXPECT_EQ(printed.out.find("not read"), std::string::npos);
  EXPECT_EQ(printed.out.find("dropped ran"), std::string::npos);
  EXPECT_NE(printed.err.find("calculation:1:4: the calculation ends too early"), std::string::npos);
}

}  // namespace
}  // namespace larkspur_host
