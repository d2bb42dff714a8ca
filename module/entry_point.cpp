// The module's one export: the host's lifecycle messages arrive here. No exception passes back
// into the host.
#include "module/entry_point.h"

#include "engines/selection/engine_selection.h"
#include "host/api/fmx_host.h"
#include "module/lifecycle.h"
#include "platform/com/com_runtime.h"
#include "plugin/handler_guard.h"
#include "plugin/saved_record.h"
#include "resources/module_resources.h"

namespace {

// What every message needs first: the module's resources registered, and the engines that the
// class registry makes browsers with. Inside each message's guard: a failure here is that
// message's failure, never an exception in the host.
void StartModule() {
  EnsurePluginResources();
  com_registry::SetDefaultClasses(&RegisterConfiguredBrowserEngine);
}

}  // namespace

extern "C" __attribute__((visibility("default"))) void FMExternCallProc(ExternCallRecord* record) {
  if (record == nullptr) return;
  SaveRecord(record);
  switch (record->whichCall) {
    case kFMXT_Init:
      record->result = GuardHandler("InitPlugin", [&]() -> int16_t {
        StartModule();
        return static_cast<int16_t>(InitPlugin(record->extnVersion));
      });
      break;
    case kFMXT_Shutdown:
      GuardHandler("ShutdownPlugin", [] {
        StartModule();
        ShutdownPlugin();
        return int16_t{0};
      });
      break;
    case kFMXT_DoAppPreferences:
      GuardHandler("RunPreferences", [] {
        StartModule();
        RunPreferences();
        return int16_t{0};
      });
      break;
    case kFMXT_GetString:
      GuardHandler("LoadPluginString", [&] {
        StartModule();
        LoadPluginString(record->parm1, record->parm3, reinterpret_cast<WCHAR*>(record->result));
        return int16_t{0};
      });
      break;
    default:
      break;
  }
}
