#include "module/lifecycle.h"

#include <climits>

#include "module/function_table.h"
#include "plugin/format_preference.h"
#include "plugin/handler_guard.h"
#include "plugin/host_calls.h"
#include "plugin/saved_record.h"
#include "resources/resource_ids.h"
#include "utilities/format_dialog.h"

namespace {

constexpr int kFunctionStringCapacity = 1024;

HostQuadChar PluginId() { return HostQuadChar('L', 'k', 's', 'p'); }

// Removes every function of the table, ignoring what the host answers and any failure: used
// when a start fails half-way, so that the host keeps no handler of a plug-in it will unload.
void UnregisterAllQuietly() noexcept {
  try {
    HostQuadChar id = PluginId();
    for (const int16_t function_id : kShutdownOrder) {
      HostErrorSlot slot{1, 0};
      FM_ExprEnv_UnRegisterExternalFunction(id.get(), function_id, &slot);
    }
  } catch (...) {
    // Nothing more can be done without the host (or without memory for the plug-in's id).
  }
}

void RegisterFunctionTable() {
  HostQuadChar id = PluginId();
  HostText name;
  HostText prototype;
  for (const FunctionRow& row : FunctionTable) {
    LoadFunctionString(row.string_id, name.get(), FunctionStringPart::kName);
    LoadFunctionString(row.string_id, prototype.get(), FunctionStringPart::kPrototype);
    // A registration the host refuses is not noticed.
    host::Call(FM_ExprEnv_RegisterExternalFunction, static_cast<const FMX_QuadChar*>(id.get()),
               row.id, static_cast<const FMX_Text*>(name.get()),
               static_cast<const FMX_Text*>(prototype.get()), row.min_arguments, row.max_arguments,
               row.flags, row.handler);
  }
  for (const int16_t function_id : kRemovedAfterInit) {
    host::Call(FM_ExprEnv_UnRegisterExternalFunction, static_cast<const FMX_QuadChar*>(id.get()),
               function_id);
  }
}

// Gives the focus back to a window when it goes, whatever ends the preferences message.
class FocusReturn {
 public:
  explicit FocusReturn(HWND window) : window_(window) {}
  FocusReturn(const FocusReturn&) = delete;
  FocusReturn& operator=(const FocusReturn&) = delete;
  ~FocusReturn() { SetFocus(window_); }

 private:
  HWND window_;
};

}  // namespace

int32_t InitPlugin(uint16_t version) {
  // 50..255, tested on the unsigned difference.
  if (static_cast<uint16_t>(version - 50) > 205) return kInitBadVersion;

  if (!PreferenceKeyExists()) CreatePreferenceKey();
  if (!LoadPreference()) return kInitNoPreference;

  try {
    RegisterFunctionTable();
  } catch (...) {
    // A host failure or our own out of memory: the host keeps no handler of a failed start.
    UnregisterAllQuietly();
    throw;
  }
  return kInitAccepted;
}

void ShutdownPlugin() {
  HostQuadChar id = PluginId();
  for (const int16_t function_id : kShutdownOrder) {
    host::Call(FM_ExprEnv_UnRegisterExternalFunction, static_cast<const FMX_QuadChar*>(id.get()),
               function_id);
  }
}

void RunPreferences() {
  const HWND owner = GetActiveWindow();
  FocusReturn focus_return(owner);
  if (RunFormatDialog(owner) && PreferenceKeyExists()) SavePreference();
}

int LoadPluginString(unsigned id, uint32_t size, WCHAR* buffer) {
  if (buffer == nullptr || size == 0) return 0;
  if (id == resource_id::kOptionsRequest) id = resource_id::kOptionsString;
  const int capacity = size > static_cast<uint32_t>(INT_MAX) ? INT_MAX : static_cast<int>(size);
  return LoadStringW(SavedInstance(), id, buffer, capacity);
}

void LoadFunctionString(unsigned id, FMX_Text* text, FunctionStringPart part) {
  WCHAR buffer[kFunctionStringCapacity] = {};
  LoadPluginString(id, kFunctionStringCapacity, buffer);
  host::Call(FM_Text_AssignUnicode, text, static_cast<const FMX_Unichar*>(buffer));
  if (part == FunctionStringPart::kPrototype) return;
  HostText parenthesis;
  host::Call(FM_Text_Assign, parenthesis.get(), "(", static_cast<int32_t>(FMX_ENCODING_NATIVE));
  const uint32_t position =
      host::Call(FM_Text_Find, static_cast<const FMX_Text*>(text),
                 static_cast<const FMX_Text*>(parenthesis.get()), uint32_t{0});
  if (position != static_cast<uint32_t>(FMX_SIZE_END)) {
    host::Call(FM_Text_DeleteText, text, position, static_cast<uint32_t>(FMX_SIZE_END));
  }
}
