// FM_ExprEnv_*: function registration and evaluation of calculation texts.
#include <memory>
#include <string>

#include "host/library/function_registry.h"
#include "host/library/host_call.h"

using fmx_host::internal::Fail;
using fmx_host::internal::HostCall;
using fmx_host::internal::Live;

namespace {

std::string PluginIdOf(const FMX_QuadChar* id) { return std::string(Live(id)->chars, 4); }

// Held by a copy for the length of an evaluation: a calculation may set another evaluator while
// it runs.
std::shared_ptr<const fmx_host::Evaluator> evaluator;

std::shared_ptr<const fmx_host::Evaluator> CurrentEvaluator() { return evaluator; }

}  // namespace

extern "C" {

FMX_API int16_t FM_ExprEnv_RegisterExternalFunction(
    const FMX_QuadChar* plugin_id, int16_t function_id, const FMX_Text* name,
    const FMX_Text* prototype, int16_t min_arguments, int16_t max_arguments, uint32_t flags,
    FMX_ExternalFunctionHandler handler, HostErrorSlot* error) {
  return HostCall(error, int16_t{0}, [&] {
    fmx_host::RegisteredFunction function;
    function.plugin_id = PluginIdOf(plugin_id);
    function.function_id = function_id;
    function.name = Live(name)->units;
    function.prototype = Live(prototype)->units;
    function.min_arguments = min_arguments;
    function.max_arguments = max_arguments;
    function.flags = flags;
    function.handler = handler;
    return fmx_host::internal::RegisterFunction(std::move(function));
  });
}

FMX_API int16_t FM_ExprEnv_UnRegisterExternalFunction(const FMX_QuadChar* plugin_id,
                                                      int16_t function_id, HostErrorSlot* error) {
  return HostCall(error, int16_t{0}, [&] {
    return fmx_host::internal::UnregisterFunction(PluginIdOf(plugin_id), function_id);
  });
}

FMX_API int16_t FM_ExprEnv_Evaluate(const FMX_ExprEnv* env, const FMX_Text* expression,
                                    FMX_Data* result, HostErrorSlot* error) {
  return HostCall(error, int16_t{FMX_EVALUATION_UNAVAILABLE}, [&]() -> int16_t {
    Live(env);
    Live(expression);
    Live(result);
    // A copy of the evaluator, so that it may be replaced while it runs (a calculation that
    // calls a plug-in function that evaluates again comes back here).
    auto current = CurrentEvaluator();
    if (!current || !*current) return FMX_EVALUATION_UNAVAILABLE;
    std::u16string text = expression->units;
    return (*current)(env, text, result);
  });
}

}  // extern "C"

namespace fmx_host {

FMX_API void SetEvaluator(Evaluator new_evaluator) {
  evaluator = std::make_shared<const Evaluator>(std::move(new_evaluator));
}

}  // namespace fmx_host
