// The module's one export: the host's lifecycle messages arrive here. No exception passes back
// into the host.
#include "entry_point.h"

#include "../host/api/fmx_host.h"
#include "../resources/module_resources.h"
#include "handler_guard.h"
#include "lifecycle.h"
#include "saved_record.h"

extern "C" __attribute__((visibility("default"))) void FMExternCallProc(ExternCallRecord* record) {
  if (record == nullptr) return;
  // Stored before the dispatch, because code run by a handler may ask SavedInstance() for the
  // handle, which falls back to the module's own until a record is saved.
  SaveRecord(record);
  EnsurePluginResources();
  switch (record->whichCall) {
    case kFMXT_Init:
      // A guarded failure becomes the Init result: 1 or 2 for a host error, 3 for an unexpected
      // exception.
      record->result = GuardHandler("InitPlugin", [&]() -> int16_t {
        return static_cast<int16_t>(InitPlugin(record->extnVersion));
      });
      break;
    case kFMXT_Shutdown:
      GuardHandler("ShutdownPlugin", [] {
        ShutdownPlugin();
        return int16_t{0};
      });
      break;
    case kFMXT_DoAppPreferences:
      GuardHandler("RunPreferences", [] {
        RunPreferences();
        return int16_t{0};
      });
      break;
    case kFMXT_GetString:
      // Here result carries the address of the caller's buffer, so the guard's code is dropped
      // instead of overwriting it.
      GuardHandler("LoadPluginString", [&] {
        LoadPluginString(record->parm1, record->parm3, reinterpret_cast<WCHAR*>(record->result));
        return int16_t{0};
      });
      break;
    default:
      break;
  }
}
