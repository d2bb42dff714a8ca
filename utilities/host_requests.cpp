// XMpl_Evaluate and XMpl_StartScript: work handed back to the host.
#include "plugin/handler_guard.h"
#include "plugin/handlers.h"
#include "plugin/host_calls.h"
#include "plugin/saved_record.h"

namespace {
// The control code sent with every script start.
constexpr int8_t kStartScriptControl = 3;
}  // namespace

LARKSPUR_HANDLER(XMpl_Evaluate) {
  return GuardHandler("XMpl_Evaluate", [&]() -> int16_t {
    const FMX_Text* expression = host::Call(FM_DataVect_AtAsText, arguments, uint32_t{0});
    return host::Call(FM_ExprEnv_Evaluate, env, expression, result);
  });
}

LARKSPUR_HANDLER(XMpl_StartScript) {
  return GuardHandler("XMpl_StartScript", [&]() -> int16_t {
    if (host::Call(FM_DataVect_Size, arguments) < 2) return -1;
    const FMX_Text* script_name = host::Call(FM_DataVect_AtAsText, arguments, uint32_t{1});
    const FMX_Text* file_name = host::Call(FM_DataVect_AtAsText, arguments, uint32_t{0});
    // A host that hands over no script-start function cannot run scripts: refuse rather than
    // call through an empty pointer.
    const ExternCallRecord* record = SavedRecord();
    if (record == nullptr || record->startScript == nullptr) return -1;
    return record->startScript(file_name, script_name, kStartScriptControl, nullptr);
  });
}
