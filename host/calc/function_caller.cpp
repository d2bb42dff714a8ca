/*
 * Looks up registered functions by name and runs their handlers directly in this process, giving
 * each call a result value of its own and copying the code, kind, text and reason into a
 * CallOutcome before that value is freed.
 */
#include "host/calc/function_caller.h"

#include <memory>

#include "platform/system/code_page.h"

namespace larkspur_calc {
namespace {

struct DataDeleter {
  void operator()(FMX_Data* data) const { fmx_host::DeleteData(data); }
};

}  // namespace

std::string Utf8Name(const fmx_host::RegisteredFunction& function) {
  return code_page::Utf16ToUtf8(function.name);
}

std::optional<fmx_host::RegisteredFunction> FindRegisteredFunction(std::u16string_view name) {
  return fmx_host::FindFunction(name);  // unregistered ones only when kept
}

std::optional<fmx_host::RegisteredFunction> DirectFunctionCaller::Find(std::u16string_view name) {
  return FindRegisteredFunction(name);
}

larkspur_host::CallOutcome DirectFunctionCaller::Call(const fmx_host::RegisteredFunction& function,
                                                      const FMX_DataVect* arguments,
                                                      const FMX_ExprEnv* env) {
  std::unique_ptr<FMX_Data, DataDeleter> result(fmx_host::NewData());
  larkspur_host::CallOutcome outcome;
  // Counted before the handler runs, so that the reason or notice looked up afterwards can be tied
  // to lines this call wrote and not to those of earlier calls.
  const uint64_t mark = fmx_host::DebugLineCount();
  outcome.code = function.handler(function.function_id, env, arguments, result.get());
  outcome.reason = outcome.code != 0 ? fmx_host::CallReason(Utf8Name(function), mark)
                                     : fmx_host::CallNotice(Utf8Name(function), mark);
  outcome.kind = fmx_host::GetDataKind(result.get());
  outcome.text = fmx_host::GetDataText(result.get());
  return outcome;
}

}  // namespace larkspur_calc
