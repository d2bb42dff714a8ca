// The larkspur binary, run as a user runs it, over the test plug-in.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// Runs the built binary as a child process and checks its exit status, standard output and
// standard error. Most tests go through one helper, which joins the arguments into a shell command
// without quoting them, so a test row quotes for the shell itself where it must. The preferences
// test opens its own pipe instead, because the helper takes the terminal away. The session under
// test loads a plug-in made for testing, whose functions echo, measure or fail on request.
const std::string kBin = std::string(LARKSPUR_BINARY_DIR) + "/bin/";
// Has to stay below kBin, since strings at namespace scope are initialised in the order they are
// defined. The trailing space lets a command or another option follow directly.
const std::string kPlugin = "--plugin " + kBin + "host_test_plugin.fmx ";

struct ProgramRun {
  // Stays -1 when the pipe could not be opened or the program did not exit normally. No real exit
  // status is negative, so every expectation then fails.
  int exit_code = -1;
  std::string out;
  std::string err;
};

// Runs `larkspur ARGS` through the shell in `folder`, standard input from /dev/null, without a
// controlling terminal (as under CI, whatever runs the test).
ProgramRun Larkspur(const std::string& args, const std::string& folder = kBin) {
  // Standard error goes to a file rather than a second pipe, so reading standard output to its end
  // cannot block on it. mkstemp fills in the X characters, hence a writable array.
  char err_path[] = "/tmp/larkspur_stderr_XXXXXX";
  int err_fd = mkstemp(err_path);
  close(err_fd);
  // setsid -w waits for the program and passes on its exit status. Without -w, setsid could return
  // before the program has ended.
  std::string command = "cd '" + folder + "' && setsid -w '" + kBin + "larkspur' " + args +
                        " </dev/null 2>" + err_path;
  ProgramRun run;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return run;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) run.out.append(buffer, n);
  // Called only after the read loop has seen the end of output. Closing earlier could end a
  // program that is still writing.
  int status = pclose(pipe);
  // pclose gives a wait status, not the exit code: on Linux an exit with 2 arrives as 512, from
  // which WEXITSTATUS takes the 2.
  run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::ifstream err_file(err_path);
  std::stringstream err;
  err << err_file.rdbuf();
  run.err = err.str();
  std::remove(err_path);
  return run;
}

TEST(LarkspurProgram, Commands) {
  struct Case {
    std::string args;
    int exit_code;
    std::string out;  // exact
    std::string err;  // a part of standard error
  };
  // With --kind the first line of output is the error code and the result's kind, and the text
  // follows: Test_Length of abc gives 0 and number, then 3. A failing call still prints both
  // lines, the second one empty.
  const Case cases[] = {
      {kPlugin + "functions", 0,
       "Test_Echo\tTest_Echo( text )\t1\t1\t0xFF01\n"
       "Test_Length\tTest_Length( text )\t1\t1\t0x0200\n"
       "Test_Start\tTest_Start( file ; script )\t2\t2\t0xFF00\n"
       "Test_Setting\tTest_Setting( name )\t1\t1\t0xFF01\n",
       ""},
      {"--keep-unregistered " + kPlugin + "functions", 0,
       "Test_Echo\tTest_Echo( text )\t1\t1\t0xFF01\n"
       "Test_Length\tTest_Length( text )\t1\t1\t0x0200\n"
       "Test_Start\tTest_Start( file ; script )\t2\t2\t0xFF00\n"
       "Test_Removed\tTest_Removed\t0\t0\t0xFF01\tunregistered\n"
       "Test_Setting\tTest_Setting( name )\t1\t1\t0xFF01\n",
       ""},
      {kPlugin + "call Test_Echo 'h\xC3\xA9 \xF0\x9F\x98\x80'", 0, "h\xC3\xA9 \xF0\x9F\x98\x80\n",
       ""},
      {kPlugin + "call --kind Test_Length abc", 0, "0\tnumber\n3\n", ""},
      {kPlugin + "call --kind Test_Echo ''", 0, "0\ttext\n\n", ""},
      {kPlugin + "call --kind Test_Echo '!fail'", 1, "7\tunset\n\n", ""},
      {kPlugin + "call Test_Echo", 2, "", "Test_Echo( text ) takes 1 argument, got 0"},
      {kPlugin + "call No_Such x", 2, "", "no function named No_Such"},
      {kPlugin + "call", 2, "", "call needs a function name"},
      {kPlugin + "prefs", 1, "", "prefs shows its dialog on a terminal, and this process has none"},
      {kPlugin + "frobnicate", 2, "", "unknown command frobnicate"},
      {kPlugin + "--host-version 49 functions", 3, "", "plug-in refused to start: answered -1"},
      {kPlugin + "--host-version 49 call Test_Echo x", 3, "", "did not start"},
      {"--plugin /nonexistent/Larkspur.fmx functions", 3, "", "/nonexistent/Larkspur.fmx"},
      {"--plugin " + kBin + "host_test_no_entry.so functions", 3, "", "has no FMExternCallProc"},
      {"--plugin " + kBin + "larkspur functions", 3, "", "cannot load plug-in"},
      {kPlugin, 2, "", "Usage: larkspur"},  // no command and no terminal
      {"--help", 0, "", ""},
      {"--version", 0, "larkspur 1.0\n", ""},
      {"--bogus", 2, "", "unknown option --bogus"},
      {"--browser netscape functions", 2, "", "--browser takes embedded or chromium"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    ProgramRun run = Larkspur(c.args);
    EXPECT_EQ(run.exit_code, c.exit_code) << run.err;
    // The help text is too long to compare exactly here; HelpNamesEveryCommandAndOption looks for
    // its parts.
    if (c.args != "--help") {
      EXPECT_EQ(run.out, c.out);
    }
    // An empty c.err is found at position 0, so a row that leaves it empty says nothing about
    // standard error.
    EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
  }
}

TEST(LarkspurProgram, PrefsOnATerminalAsksThePlugin) {
  // script(1) gives the program a terminal of its own.
  if (std::system("command -v script >/dev/null") != 0) GTEST_SKIP() << "no script(1)";
  // The double quotes hold the whole command as one argument of script, and the single quotes
  // inside protect the program's path. The -e option makes script return the program's exit
  // status, which the check below relies on.
  const std::string command =
      "script -qec \"'" + kBin + "larkspur' " + kPlugin + "prefs\" /dev/null </dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string out;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  const int status = pclose(pipe);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
  EXPECT_NE(out.find("preferences shown"), std::string::npos) << out;
}

TEST(LarkspurProgram, ABareFileNameIsTheFileHere) {
  char folder[] = "/tmp/larkspur_here_XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  std::string copy = std::string(folder) + "/copied_plugin.fmx";
  {
    // The end of this block closes both streams, so the copy is fully written before the program
    // loads it.
    std::ifstream from(kBin + "host_test_plugin.fmx", std::ios::binary);
    std::ofstream to(copy, std::ios::binary);
    to << from.rdbuf();
  }
  // The program starts in the new folder, where the bare name exists. The loader would look for a
  // name without a slash on the library path, so this passes only if the session puts ./ before
  // it.
  ProgramRun run = Larkspur("--plugin copied_plugin.fmx call Test_Echo here", folder);
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out, "here\n");
  std::remove(copy.c_str());
  // rmdir removes only an empty folder, so the copy has to go first.
  rmdir(folder);
}

TEST(LarkspurProgram, HelpNamesEveryCommandAndOption) {
  // No plug-in is named, because help is answered before one would be loaded.
  ProgramRun run = Larkspur("--help");
  for (const char* word : {"functions",      "call [--kind]",
                           "eval",           "run [--trace] [--report REPORT] [--param TEXT] FILE",
                           "check FILE",     "repl",
                           "prefs",          "--plugin",
                           "--host-version", "--keep-unregistered",
                           "--browser",      "--chromium",
                           "--cdp-endpoint", "--headless",
                           "--codepage",     "--wait-limit",
                           "--debug-log",    "--dialogs",
                           "--user-agent",   "--ca-file",
                           "--profile",      "--insecure",
                           "--proxy",        "0x%04X",
                           "Exit status"}) {
    EXPECT_NE(run.out.find(word), std::string::npos) << word;
  }
}

TEST(LarkspurProgram, SettingOptionsReachThePlugin) {
  struct Case {
    std::string option;
    std::string variable;
    std::string value;
  };
  const Case cases[] = {
      {"--browser chromium", "LARKSPUR_BROWSER", "chromium"},
      {"--chromium=/opt/c/chrome", "LARKSPUR_CHROMIUM", "/opt/c/chrome"},
      {"--cdp-endpoint http://127.0.0.1:9222", "LARKSPUR_CDP_ENDPOINT", "http://127.0.0.1:9222"},
      {"--headless", "LARKSPUR_HEADLESS", "1"},
      {"--headless=0", "LARKSPUR_HEADLESS", "0"},
      {"--codepage ISO-8859-1", "LARKSPUR_CODEPAGE", "ISO-8859-1"},
      {"--wait-limit 12", "LARKSPUR_WAIT_LIMIT", "12"},
      {"--debug-log -", "LARKSPUR_DEBUG_LOG", "-"},
      {"--dialogs dismiss", "LARKSPUR_DIALOGS", "dismiss"},
      {"--auto-wait 0", "LARKSPUR_AUTO_WAIT", "0"},
      {"--viewport=800x600", "LARKSPUR_VIEWPORT", "800x600"},
      {"--profile /tmp/kept", "LARKSPUR_PROFILE", "/tmp/kept"},
      {"--user-agent=Agent/2", "LARKSPUR_USER_AGENT", "Agent/2"},
      {"--ca-file /tmp/ca.pem", "LARKSPUR_CA_FILE", "/tmp/ca.pem"},
      {"--insecure", "LARKSPUR_INSECURE", "1"},
      {"--proxy socks5://127.0.0.1:1080", "LARKSPUR_PROXY", "socks5://127.0.0.1:1080"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option);
    // The value makes the whole trip: the option becomes an environment variable in the program,
    // and the plug-in's function reports what it finds under that name. A bare --headless arrives
    // as 1, and --headless=0 as 0.
    ProgramRun run = Larkspur(c.option + " " + kPlugin + "call Test_Setting " + c.variable);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.out, c.value + "\n");
  }
}

}  // namespace
