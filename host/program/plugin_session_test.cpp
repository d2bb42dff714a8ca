#include "host/program/plugin_session.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>

#include "testing/support/test_support.h"

namespace {

using fmx_host::DataKind;
using larkspur_host::PluginSession;
using larkspur_host::SessionOptions;

const std::string kBin = std::string(LARKSPUR_BINARY_DIR) + "/bin/";
const std::string kTestPlugin = kBin + "host_test_plugin.fmx";

// Version 57 lies inside the 50 to 255 that the test plug-in accepts, so by default the session
// starts. With `keep` true, functions the plug-in unregisters can still be found and called.
SessionOptions Options(uint16_t host_version = 57, bool keep = false) {
  SessionOptions options;
  options.plugin_path = kTestPlugin;
  options.host_version = host_version;
  options.keep_unregistered = keep;
  return options;
}

using ScopedEnv = test_support::ScopedEnvironmentVariable;

class PluginSessionTest : public ::testing::Test {
 protected:
  // Runs after the test's locals are destroyed, so a session declared in the body has already
  // unloaded. The session's constructor sets the keep switch and its destructor leaves it alone;
  // without the reset a test that turned it on would affect later users of the registry.
  void TearDown() override {
    EXPECT_EQ(fmx_host::RegisteredFunctions().size(), 0u) << "functions outlived the session";
    fmx_host::KeepUnregistered(false);
  }
};

TEST_F(PluginSessionTest, StartsAsksForItsStringsAndStops) {
  {
    // The inner scope ends the session early, so that the lookup after it sees the registry as
    // shutdown left it.
    PluginSession session(Options());
    EXPECT_TRUE(session.started());
    EXPECT_EQ(session.init_result(), 51);
    EXPECT_EQ(session.strings().name, u"Host Test Plug-in");
    EXPECT_EQ(session.strings().description, u"-");
    EXPECT_EQ(session.strings().options, u"Test1nnYnn");
    EXPECT_EQ(session.GetString(200), u"instance ok") << "instanceID is not the module's base";
    // With size 5 the plug-in copies min(17, 5 - 1) = 4 units, "Host", and puts the terminator at
    // index 4.
    EXPECT_EQ(session.GetString(128, 5), u"Host");  // the buffer size counts the terminator
    EXPECT_EQ(session.GetString(99), u"");
    // Registered as Test_Echo and found in lower case: the lookup ignores case.
    EXPECT_TRUE(fmx_host::FindFunction(u"test_echo"));
    // The plug-in unregisters this one before it answers initialise, and the keep switch is off
    // here.
    EXPECT_FALSE(fmx_host::FindFunction(u"Test_Removed"));
    session.SendMessage(kFMXT_Idle);  // ignored
    // Shows that a message the plug-in has no case for leaves the session usable.
    EXPECT_EQ(session.Call(u"Test_Echo", {u"still"}).text, u"still");
  }
  EXPECT_FALSE(fmx_host::FindFunction(u"Test_Echo"));  // shutdown unregistered them
}

TEST_F(PluginSessionTest, FunctionsLeftAtShutdownGoWithTheModule) {
  // Declared outside the inner scope because the plug-in reads the variable at shutdown, which the
  // session's destructor sends.
  ScopedEnv stay("HOST_TEST_PLUGIN_STAY", "1");
  {
    PluginSession session(Options(57, true));
    // Without this the absence checked at the end would prove nothing.
    ASSERT_TRUE(fmx_host::FindFunction(u"Test_Echo"));
  }
  // Left behind they would point into an unloaded module: none of the plug-in's stays, kept
  // unregistered ones included.
  for (const fmx_host::RegisteredFunction& f : fmx_host::RegisteredFunctions())
    EXPECT_NE(f.plugin_id, "Test") << "function " << f.function_id << " stayed";
  EXPECT_FALSE(fmx_host::FindFunction(u"Test_Echo"));
}

TEST_F(PluginSessionTest, InterfaceVersionsAndRefusals) {
  struct Case {
    uint16_t version;
    const char* answer;  // HOST_TEST_PLUGIN_ANSWER, or null
    intptr_t expected;
  };
  // 50 and 255 are the accepted edges, 49 and 256 the first values outside. Those two are refused
  // before the plug-in registers anything; the "-2" case registers first and refuses afterwards,
  // so it is the one that shows the host dropping a refusing plug-in's functions.
  const Case cases[] = {
      {50, nullptr, 51}, {255, nullptr, 51}, {49, nullptr, -1}, {256, nullptr, -1}, {57, "-2", -2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    // Must be in place before the session is built, since the constructor sends initialise and the
    // plug-in reads the variable there.
    test_support::ScopedEnvironmentVariable answer("HOST_TEST_PLUGIN_ANSWER", c.answer);
    {
      PluginSession session(Options(c.version));
      EXPECT_EQ(session.init_result(), c.expected);
      EXPECT_EQ(session.started(), c.expected == 51);
      // A plug-in that refused offers none of what it registered.
      EXPECT_EQ(fmx_host::FindFunction(u"Test_Echo").has_value(), c.expected == 51);
      if (c.expected != 51) {
        // The session object exists after a refusal, but its functions are forgotten, so the call
        // fails at the lookup by name.
        EXPECT_THROW(session.Call(u"Test_Echo", {u"x"}), std::invalid_argument);
        EXPECT_EQ(session.strings().name, u"");
      }
    }
  }
}

TEST_F(PluginSessionTest, RefusesFilesThatAreNoPlugins) {
  // A writable array, because mkdtemp replaces the X characters in place.
  char folder_template[] = "/tmp/larkspur_session_XXXXXX";
  ASSERT_NE(mkdtemp(folder_template), nullptr);
  const std::string folder = folder_template;
  std::ofstream(folder + "/empty.fmx").close();
  std::ofstream(folder + "/text.fmx") << "not a module at all\n";
  struct Case {
    std::string path;
    std::string message_part;
  };
  // Each case stops the constructor at a different check: the missing file at stat, the folder at
  // the regular-file test, the empty and text files at dlopen, and the module without an entry
  // point at dlsym.
  const Case cases[] = {
      {folder + "/missing.fmx", "No such file"},
      {folder + "/empty.fmx", "cannot load plug-in " + folder + "/empty.fmx"},
      {folder + "/text.fmx", "cannot load plug-in " + folder + "/text.fmx"},
      {kBin + "host_test_no_entry.so", "has no FMExternCallProc"},
      {folder, "is not a file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    SessionOptions options;
    options.plugin_path = c.path;
    try {
      PluginSession session(options);
      ADD_FAILURE() << "loaded";
    } catch (const std::runtime_error& error) {
      EXPECT_NE(std::string(error.what()).find(c.message_part), std::string::npos) << error.what();
    }
  }
  // rmdir removes only an empty folder, so the two files go first.
  std::remove((folder + "/empty.fmx").c_str());
  std::remove((folder + "/text.fmx").c_str());
  rmdir(folder.c_str());
}

TEST_F(PluginSessionTest, CallChecksTheFunctionBeforeItsHandlerRuns) {
  PluginSession session(Options());
  struct Case {
    std::u16string name;
    std::vector<std::u16string> arguments;
    std::string message;
  };
  // The count errors quote the prototype rather than the bare name, and equal minimum and maximum
  // give one number: "1 argument", but "2 arguments". An unknown name has no prototype to quote.
  const Case cases[] = {
      {u"Test_Echo", {}, "Test_Echo( text ) takes 1 argument, got 0"},
      {u"Test_Start", {u"a"}, "Test_Start( file ; script ) takes 2 arguments, got 1"},
      {u"Test_Start", {u"a", u"b", u"c"}, "Test_Start( file ; script ) takes 2 arguments, got 3"},
      {u"No_Such", {}, "no function named No_Such"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    try {
      session.Call(c.name, c.arguments);
      ADD_FAILURE() << "called";
    } catch (const std::invalid_argument& error) {
      EXPECT_EQ(std::string(error.what()), c.message);
    }
  }
}

TEST_F(PluginSessionTest, CallOutcomes) {
  PluginSession session(Options());
  // Taken once the session is up, so that only objects left over from the calls below can change
  // the count.
  int64_t live = fmx_host::LiveHostObjects();
  auto echo = session.Call(u"TEST_ECHO", {u"h\u00E9 \U0001F600"});
  EXPECT_EQ(echo.code, 0);
  EXPECT_EQ(echo.kind, DataKind::kText);
  EXPECT_EQ(echo.text, u"h\u00E9 \U0001F600");

  // The letter is one UTF-16 unit and the emoji a surrogate pair of two, which makes 3.
  auto length = session.Call(u"Test_Length", {u"a\U0001F600"});
  EXPECT_EQ(length.kind, DataKind::kNumber);
  EXPECT_EQ(length.text, u"3");

  // The plug-in returns 7 before it touches the result, so the kind stays unset. A nonzero code
  // comes back in the outcome and is not thrown.
  auto failed = session.Call(u"Test_Echo", {u"!fail"});
  EXPECT_EQ(failed.code, 7);
  EXPECT_EQ(failed.kind, DataKind::kUnset);
  EXPECT_EQ(fmx_host::LiveHostObjects(), live) << "a call left host objects alive";

  // The calculation engine's way in: ready-made values, here a number.
  FMX_DataVect* arguments = fmx_host::NewDataVect();
  FMX_Data* number = fmx_host::NewData();
  fmx_host::SetDataNumber(number, "-12.5");
  fmx_host::AppendData(arguments, number);
  FMX_ExprEnv* env = fmx_host::NewExprEnv(nullptr);
  auto with_values =
      session.CallWithValues(*fmx_host::FindFunction(u"Test_Length"), arguments, env);
  // The number is read as the text "-12.5", which has five units.
  EXPECT_EQ(with_values.text, u"5");
  // The vector holds one value and Test_Start takes two, so the count check throws before the
  // handler runs.
  EXPECT_THROW(session.CallWithValues(*fmx_host::FindFunction(u"Test_Start"), arguments, env),
               std::invalid_argument);
  fmx_host::DeleteExprEnv(env);
  fmx_host::DeleteData(number);
  fmx_host::DeleteDataVect(arguments);
}

TEST_F(PluginSessionTest, OnlyThePluginsCallsCount) {
  PluginSession session(Options());
  uint64_t before = fmx_host::HostCallCount();
  // Test_Setting makes two calls: FM_DataVect_AtAsText and FM_Text_GetBytes.
  EXPECT_EQ(session.Call(u"Test_Setting", {u"HOST_TEST_UNSET_VARIABLE"}).kind, DataKind::kUnset);
  // The host also fills the argument and reads the result during the call; the exact difference of
  // 2 shows that this work is not counted.
  EXPECT_EQ(fmx_host::HostCallCount(), before + 2);
  // Refused by the count check, so no plug-in code runs and the counter stands still.
  EXPECT_THROW(session.Call(u"Test_Setting", {}), std::invalid_argument);
  EXPECT_EQ(fmx_host::HostCallCount(), before + 2);
}

TEST_F(PluginSessionTest, KeptFunctionsStayCallable) {
  PluginSession session(Options(57, true));
  // Already unregistered during initialise; only the keep option leaves it within reach of a
  // lookup by name.
  auto removed = session.Call(u"Test_Removed", {});
  EXPECT_EQ(removed.text, u"still here");
}

TEST_F(PluginSessionTest, ScriptStartsReachTheStarter) {
  PluginSession session(Options());
  // With no starter set the host's callback answers -1, which the plug-in hands on as its own
  // return code.
  EXPECT_NE(session.Call(u"Test_Start", {u"file", u"script"}).code, 0) << "no starter set";
  std::u16string seen_file, seen_script;
  int seen_control = 0;
  session.SetScriptStarter(
      [&](const std::u16string& file, const std::u16string& script, int8_t control) {
        seen_file = file;
        seen_script = script;
        seen_control = control;
        return int16_t{5};
      });
  // The 5 travels from the starter through the host's callback to the plug-in's handler, which
  // returns it as the call's code.
  EXPECT_EQ(session.Call(u"Test_Start", {u"Orders", u"Print"}).code, 5);
  EXPECT_EQ(seen_file, u"Orders");
  EXPECT_EQ(seen_script, u"Print");
  // The plug-in passes a fixed 3 as the control code.
  EXPECT_EQ(seen_control, 3);
}

TEST(DefaultPluginPath, IsBesideTheRunningProgram) {
  char exe[4096];
  // readlink writes no terminator, so the string is built from the returned length.
  ssize_t length = readlink("/proc/self/exe", exe, sizeof exe - 1);
  ASSERT_GT(length, 0);
  std::string path(exe, static_cast<size_t>(length));
  // Holds only where Larkspur.fmx lies beside the test program; otherwise the function answers
  // with the installed folder's path.
  EXPECT_EQ(larkspur_host::DefaultPluginPath(),
            path.substr(0, path.rfind('/') + 1) + "Larkspur.fmx");
}

}  // namespace
