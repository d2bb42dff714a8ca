// How the calculation engine reaches the functions plug-ins registered: look one up by name and
// call it with ready-made argument values. The larkspur program calls through its plug-in session
// (host/program/session_function_caller.h); tests and tools without a loaded module call the
// registered handler directly.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "host/library/host_side.h"

namespace larkspur_host {

// What a call of a registered function gave.
struct CallOutcome {
  int16_t code = 0;  // the handler's return code
  fmx_host::DataKind kind = fmx_host::DataKind::kUnset;
  std::u16string text;  // the result's text (a number's decimal text), empty when unset
  // Why, in the debug line the call wrote (fmx_host::CallReason), or for a call that succeeded
  // its notice (fmx_host::CallNotice); UTF-8, empty when it wrote none.
  std::string reason;
};

}  // namespace larkspur_host

namespace larkspur_calc {

// A copy of the function registered with the host library under `name`, or null.
std::optional<fmx_host::RegisteredFunction> FindRegisteredFunction(std::u16string_view name);

// The function's name in UTF-8, as messages and debug lines spell it.
std::string Utf8Name(const fmx_host::RegisteredFunction& function);

class FunctionCaller {
 public:
  virtual ~FunctionCaller() = default;
  // A copy of the callable function registered under `name` (case-insensitive), or null. With
  // fmx_host::KeepUnregistered on, functions the plug-in removed again are found too.
  virtual std::optional<fmx_host::RegisteredFunction> Find(std::u16string_view name) = 0;
  // Calls the function's handler with `arguments` in `env`; the caller has checked the count.
  virtual larkspur_host::CallOutcome Call(const fmx_host::RegisteredFunction& function,
                                          const FMX_DataVect* arguments,
                                          const FMX_ExprEnv* env) = 0;
};

// Calls handlers registered with the host library in this process, with a fresh result value.
class DirectFunctionCaller final : public FunctionCaller {
 public:
  std::optional<fmx_host::RegisteredFunction> Find(std::u16string_view name) override;
  larkspur_host::CallOutcome Call(const fmx_host::RegisteredFunction& function,
                                  const FMX_DataVect* arguments, const FMX_ExprEnv* env) override;
};

}  // namespace larkspur_calc
