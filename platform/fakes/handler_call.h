// Calling a plug-in handler in-process the way the host does, for tests: host values made
// through the host library, the result read back, and the live object counts compared around
// the call.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "../../host/library/host_side.h"
#include "../com/com_runtime.h"

namespace fake {

struct HandlerOutcome {
  int16_t code = 0;
  fmx_host::DataKind kind = fmx_host::DataKind::kUnset;
  std::u16string text;      // the result's text (a number's decimal text)
  int64_t com_change = 0;   // live COM objects after the call minus before
  int64_t host_change = 0;  // live host objects after the call minus before
  uint64_t host_calls = 0;  // FM_* calls the handler made
};

// Host values for one call, kept apart so that faults can be injected into the handler alone.
class HostCall {
 public:
  explicit HostCall(std::initializer_list<std::u16string_view> arguments) {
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

  // Calls the handler; with `fault_at` > 0 the fault_at-th host call inside it fails with
  // `fault_code`.
  HandlerOutcome Run(FMX_ExternalFunctionHandler handler, uint64_t fault_at = 0,
                     int32_t fault_code = 0) {
    HandlerOutcome outcome;
    const int64_t com_before = LiveComObjects();
    const int64_t host_before = fmx_host::LiveHostObjects();
    const uint64_t calls_before = fmx_host::HostCallCount();
    if (fault_at > 0) fmx_host::InjectFault(fault_at, fault_code);
    outcome.code = handler(0, env_, vector_, result_);
    fmx_host::InjectFault(0, 0);
    outcome.host_calls = fmx_host::HostCallCount() - calls_before;
    outcome.com_change = LiveComObjects() - com_before;
    outcome.host_change = fmx_host::LiveHostObjects() - host_before;
    outcome.kind = fmx_host::GetDataKind(result_);
    outcome.text = fmx_host::GetDataText(result_);
    return outcome;
  }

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
      HandlerOutcome outcome = call.Run(handler, n, code);
      const bool reached = outcome.host_calls >= n;
      outcomes.push_back(outcome);
      if (!reached) break;
    }
  }
  return outcomes;
}

// Sets an environment variable for the life of the object.
class ScopedEnvironment {
 public:
  ScopedEnvironment(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) {
      had_old_ = true;
      old_ = old;
    }
    ::setenv(name, value.c_str(), 1);
  }
  ~ScopedEnvironment() {
    if (had_old_)
      ::setenv(name_.c_str(), old_.c_str(), 1);
    else
      ::unsetenv(name_.c_str());
  }
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  std::string name_;
  std::string old_;
  bool had_old_ = false;
};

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
