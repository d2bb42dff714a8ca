// The calculation engine's way to the functions of a loaded plug-in: through its session.
#pragma once

#include "host/calc/function_caller.h"
#include "host/program/plugin_session.h"

namespace larkspur_calc {

// Calls through a loaded plug-in's session.
class SessionFunctionCaller final : public FunctionCaller {
 public:
  explicit SessionFunctionCaller(larkspur_host::PluginSession& session) : session_(session) {}
  std::optional<fmx_host::RegisteredFunction> Find(std::u16string_view name) override;
  larkspur_host::CallOutcome Call(const fmx_host::RegisteredFunction& function,
                                  const FMX_DataVect* arguments, const FMX_ExprEnv* env) override;

 private:
  larkspur_host::PluginSession& session_;
};

}  // namespace larkspur_calc
