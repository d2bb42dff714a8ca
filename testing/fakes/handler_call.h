// Calling a plug-in handler in-process the way the host does, for tests: host values made
// through the host library, the result read back, the live object counts compared around the
// call, and host faults injected into it.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "host/library/host_side.h"
#include "platform/com/com_runtime.h"
#include "platform/system/code_page.h"

namespace fake {

struct HandlerOutcome {
  int16_t code = 0;
  fmx_host::DataKind kind = fmx_host::DataKind::kUnset;
  std::u16string text;      // the result's text (a number's decimal text)
  int64_t com_change = 0;   // live COM objects after the call minus before
  int64_t host_change = 0;  // live host objects after the call minus before
  uint64_t host_calls = 0;  // FM_* calls the handler made
};

// A host fault for one handler call: the `nth` host call inside it fails with `code` (1: out of
// memory, 2: a general failure). nth 0: none.
struct HostFault {
  uint64_t nth = 0;
  int32_t code = 0;
};

// One handler call as the host makes it: the argument values, a result value and an expression
// environment, made through the host library and kept apart from the call, so that faults reach
// the handler alone. The one harness for calling handlers in tests.
class HostCall {
 public:
  explicit HostCall(std::initializer_list<std::u16string_view> arguments)
      : HostCall(std::vector<std::u16string_view>(arguments)) {}
  explicit HostCall(const std::vector<std::u16string>& arguments)
      : HostCall(std::vector<std::u16string_view>(arguments.begin(), arguments.end())) {}
  explicit HostCall(const std::vector<std::u16string_view>& arguments) {
    vector_ = fmx_host::NewDataVect();
    for (std::u16string_view argument : arguments) {
      FMX_Data* value = fmx_host::NewData();
      fmx_host::SetDataText(value, argument);
      fmx_host::AppendData(vector_, value);
      fmx_host::DeleteData(value);
    }
    result_ = fmx_host::NewData();
    env_ = fmx_host::NewExprEnv(nullptr);
  }
  ~HostCall() {
    fmx_host::DeleteExprEnv(env_);
    fmx_host::DeleteData(result_);
    fmx_host::DeleteDataVect(vector_);
  }
  HostCall(const HostCall&) = delete;
  HostCall& operator=(const HostCall&) = delete;

  // Calls the handler as function `function_id` (a handler that serves two ids tells them apart
  // by it), with `fault` injected into its host calls.
  HandlerOutcome Run(FMX_ExternalFunctionHandler handler, int16_t function_id = 0,
                     HostFault fault = {}) {
    HandlerOutcome outcome;
    const int64_t com_before = LiveComObjects();
    const int64_t host_before = fmx_host::LiveHostObjects();
    const uint64_t calls_before = fmx_host::HostCallCount();
    if (fault.nth > 0) fmx_host::InjectFault(fault.nth, fault.code);
    outcome.code = handler(function_id, env_, vector_, result_);
    fmx_host::InjectFault(0, 0);
    outcome.host_calls = fmx_host::HostCallCount() - calls_before;
    outcome.com_change = LiveComObjects() - com_before;
    outcome.host_change = fmx_host::LiveHostObjects() - host_before;
    outcome.kind = fmx_host::GetDataKind(result_);
    outcome.text = fmx_host::GetDataText(result_);
    return outcome;
  }

  // The values themselves, for tests of the conversions a handler uses.
  const FMX_DataVect* arguments() const { return vector_; }
  FMX_Data* result() const { return result_; }
  const FMX_ExprEnv* env() const { return env_; }
  fmx_host::DataKind result_kind() const { return fmx_host::GetDataKind(result_); }
  // The result's text in UTF-8.
  std::string result_text() const { return code_page::Utf16ToUtf8(fmx_host::GetDataText(result_)); }

 private:
  FMX_DataVect* vector_ = nullptr;
  FMX_Data* result_ = nullptr;
  FMX_ExprEnv* env_ = nullptr;
};

inline HandlerOutcome CallHandler(FMX_ExternalFunctionHandler handler,
                                  std::initializer_list<std::u16string_view> arguments) {
  HostCall call(arguments);
  return call.Run(handler);
}

// Injects a fault (code 1, then code 2) at every host call of one handler call in turn, until a
// call completes without reaching the fault. `prepare` sets the scene up afresh before each
// call. Returns the outcomes, for the caller to check.
template <class Prepare>
std::vector<HandlerOutcome> CallWithEveryHostFault(
    FMX_ExternalFunctionHandler handler, std::initializer_list<std::u16string_view> arguments,
    Prepare prepare) {
  std::vector<HandlerOutcome> outcomes;
  for (int32_t code : {1, 2}) {
    for (uint64_t n = 1; n < 10000; ++n) {
      prepare();
      HostCall call(arguments);
      HandlerOutcome outcome = call.Run(handler, 0, {n, code});
      const bool reached = outcome.host_calls >= n;
      outcomes.push_back(outcome);
      if (!reached) break;
    }
  }
  return outcomes;
}

inline std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// A handler call that kept the rules every handler keeps: 0 returned, and every COM reference
// and host value it made released.
inline void ExpectCleanCall(const HandlerOutcome& outcome) {
  EXPECT_EQ(outcome.code, 0);
  EXPECT_EQ(outcome.com_change, 0);
  EXPECT_EQ(outcome.host_change, 0);
}

// Runs a handler with a host fault at each of its host calls in turn (fresh scene from `prepare`
// each time): no exception reaches the test, the code is the call's own (`own_code`, 0 unless
// the call is one that fails by itself) or the host's, and no COM reference is left behind.
template <class Prepare>
void ExpectHostFaultsContained(FMX_ExternalFunctionHandler handler,
                               std::initializer_list<std::u16string_view> arguments,
                               Prepare prepare, int16_t own_code = 0) {
  for (const HandlerOutcome& outcome : CallWithEveryHostFault(handler, arguments, prepare)) {
    EXPECT_TRUE(outcome.code == own_code || outcome.code == 1 || outcome.code == 2) << outcome.code;
    EXPECT_EQ(outcome.com_change, 0);
  }
}

}  // namespace fake
