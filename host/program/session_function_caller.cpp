// The calculation engine calling through a loaded plug-in's session.
#include "host/program/session_function_caller.h"

namespace larkspur_calc {

std::optional<fmx_host::RegisteredFunction> SessionFunctionCaller::Find(std::u16string_view name) {
  return FindRegisteredFunction(name);
}

larkspur_host::CallOutcome SessionFunctionCaller::Call(const fmx_host::RegisteredFunction& function,
                                                       const FMX_DataVect* arguments,
                                                       const FMX_ExprEnv* env) {
  // The session checks the argument count and copies the function's entry before the handler runs,
  // and makes an environment of its own when `env` is null.
  return session_.CallWithValues(function, arguments, env);
}

}  // namespace larkspur_calc
