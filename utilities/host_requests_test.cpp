/*
 * Runs the two handlers that pass work to the host against a fake evaluator and a fake script
 * starter. The evaluator answers through the result object, while the starter records its
 * arguments in a global list that is emptied before each test. Beyond return codes, the tests
 * compare the number of live host objects before and after a call to catch leaks, and they make
 * each host call fail in turn.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/library/host_side.h"
#include "plugin/handlers.h"
#include "testing/fakes/handler_call.h"
#include "testing/hooks/plugin_testing.h"

namespace {

using fake::HostCall;
using plugin_testing::PluginHost;
using plugin_testing::TempConfigHome;
using plugin_testing::Utf8;

// What one start request carried, with the texts copied to UTF-8 so that they can be checked after
// the call.
struct ScriptStart {
  std::string file;
  std::string script;
  int control;
  bool has_parameter;
};
// Global because the host record takes a plain function pointer, which cannot carry a reference to
// the fixture.
std::vector<ScriptStart> started;

int16_t RecordingStartScript(const FMX_Text* file_name, const FMX_Text* script_name, int8_t control,
                             const FMX_Data* parameter) {
  started.push_back({Utf8(fmx_host::TextUnits(file_name)), Utf8(fmx_host::TextUnits(script_name)),
                     control, parameter != nullptr});
  // The script name "missing" stands for a failing start: 104 is returned so that a test can see
  // the code pass through the handler.
  return script_name != nullptr && fmx_host::TextUnits(script_name) == u"missing" ? 104 : 0;
}

class HostRequestsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    started.clear();
    // Set before Init, so that the plug-in has the function from its first record on.
    host.record.startScript = RecordingStartScript;
    ASSERT_EQ(host.Init(), 51);
    // A calculation language of one function: "1+1" is 2, everything else error 1200.
    fmx_host::SetEvaluator(
        [](const FMX_ExprEnv*, std::u16string_view expression, FMX_Data* result) -> int16_t {
          if (expression != u"1+1") return 1200;
          fmx_host::SetDataNumber(result, "2");
          return 0;
        });
  }
  void TearDown() override {
    fmx_host::SetEvaluator(nullptr);
    fmx_host::ForgetRegisteredFunctions();
  }
  TempConfigHome config;
  PluginHost host;
};

TEST_F(HostRequestsTest, EvaluateHandsTheCalculationToTheHost) {
  {
    HostCall call({u"1+1"});
    // Counted after the call object is built, so the arguments and result it holds are part of the
    // baseline and only objects left by the handler would show.
    const int64_t objects = fmx_host::LiveHostObjects();
    EXPECT_EQ(call.Run(XMpl_Evaluate, 23).code, 0);
    EXPECT_EQ(call.result_kind(), fmx_host::DataKind::kNumber);
    EXPECT_EQ(call.result_text(), "2");
    EXPECT_EQ(fmx_host::LiveHostObjects(), objects);
  }
  {
    HostCall call({u"1+"});
    EXPECT_EQ(call.Run(XMpl_Evaluate, 23).code, 1200);
    EXPECT_EQ(call.result_kind(), fmx_host::DataKind::kUnset);
  }
}

TEST_F(HostRequestsTest, StartScriptAsksTheHost) {
  // The file name is the first argument and the script name the second; distinct texts would
  // reveal a swap.
  HostCall call({u"Invoices", u"Print"});
  const int64_t objects = fmx_host::LiveHostObjects();
  EXPECT_EQ(call.Run(XMpl_StartScript, 24).code, 0);
  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(started[0].file, "Invoices");
  EXPECT_EQ(started[0].script, "Print");
  EXPECT_EQ(started[0].control, 3);
  EXPECT_FALSE(started[0].has_parameter);
  EXPECT_EQ(call.result_kind(), fmx_host::DataKind::kUnset);
  EXPECT_EQ(fmx_host::LiveHostObjects(), objects);

  HostCall missing({u"Invoices", u"missing"});
  EXPECT_EQ(missing.Run(XMpl_StartScript, 24).code, 104);  // the host's code, unchanged
}

TEST_F(HostRequestsTest, StartScriptRefusals) {
  HostCall one({u"Invoices"});
  EXPECT_EQ(one.Run(XMpl_StartScript, 24).code, -1);
  // The latest record decides: one without a script-start function.
  host.record.startScript = nullptr;
  // Any message hands the changed record to the plug-in; idle is used to do just that.
  host.Send(kFMXT_Idle);
  HostCall two({u"Invoices", u"Print"});
  EXPECT_EQ(two.Run(XMpl_StartScript, 24).code, -1);
  EXPECT_TRUE(started.empty());
}

TEST_F(HostRequestsTest, HostFailuresEndBothHandlersWithTheHostsCode) {
  struct Case {
    FMX_ExternalFunctionHandler handler;
    int16_t id;
    std::initializer_list<std::u16string_view> arguments;
  };
  const Case cases[] = {{XMpl_Evaluate, 23, {u"1+1"}},
                        {XMpl_StartScript, 24, {u"Invoices", u"Print"}}};
  for (const Case& c : cases) {
    HostCall probe(c.arguments);
    // A run without faults counts the handler's host calls, which sets the range for the failing
    // runs below.
    const uint64_t before = fmx_host::HostCallCount();
    ASSERT_EQ(probe.Run(c.handler, c.id).code, 0);
    const uint64_t calls = fmx_host::HostCallCount() - before;
    for (int32_t code : {FMX_ERROR_OUT_OF_MEMORY, FMX_ERROR_GENERAL}) {
      for (uint64_t n = 1; n <= calls; ++n) {
        HostCall call(c.arguments);
        // The successful probe of XMpl_StartScript has recorded a start, which must not be
        // mistaken for one made by a failing run.
        started.clear();
        const int64_t objects = fmx_host::LiveHostObjects();
        fmx_host::InjectFault(n, code);
        EXPECT_EQ(call.Run(c.handler, c.id).code, code) << c.id << " call " << n;
        fmx_host::InjectFault(0, 0);
        // The handler fetches the argument count and both texts before it starts anything, so a
        // failure in any of those calls must leave no script started.
        EXPECT_TRUE(started.empty());
        EXPECT_EQ(fmx_host::LiveHostObjects(), objects);
      }
    }
  }
}

}  // namespace
