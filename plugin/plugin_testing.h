// Helpers for tests that drive the plug-in in-process, acting as its host: a fresh per-user
// store, a call record, and argument vectors for calling handlers directly.
#pragma once

#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>

#include "../host/library/host_side.h"
#include "../platform/system/code_page.h"
#include "../platform/system/test_support.h"
#include "../platform/system/win32.h"
#include "entry/entry_point.h"
#include "format_preference.h"

namespace plugin_testing {

inline std::string Utf8(std::u16string_view units) { return code_page::Utf16ToUtf8(units); }
inline std::u16string Utf16(std::string_view utf8) { return code_page::Utf8ToUtf16(utf8); }

using ScopedEnv = test_support::ScopedEnvironmentVariable;

// XDG_CONFIG_HOME pointed at a new empty folder, removed afterwards.
class TempConfigHome {
 public:
  TempConfigHome() : env_("XDG_CONFIG_HOME", folder_.path().c_str()) {}
  const std::filesystem::path& path() const { return folder_.path(); }
  // The folder of the plug-in's preference key.
  std::filesystem::path PreferenceKeyFolder() const {
    return path() / "larkspur" / "registry" / "SOFTWARE" / "FileMaker" / "FMLksp Plugin";
  }

 private:
  test_support::TemporaryFolder folder_;
  ScopedEnv env_;
};

// The host's side of the lifecycle: one record, reused for every message as the host does.
class PluginHost {
 public:
  // As if the module were loaded afresh: no functions registered, an empty pattern.
  PluginHost() {
    fmx_host::ForgetRegisteredFunctions();
    HostErrorSlot slot{1, 0};
    FM_Text_AssignUnicode(FormatPreference(), u"", &slot);
    record.instanceID = CurrentModuleHandle();
  }
  ExternCallRecord record{};

  intptr_t Init(uint16_t version = 60) {
    record.extnVersion = version;
    record.result = 0;
    Send(kFMXT_Init);
    return record.result;
  }
  void Send(uint8_t message) {
    record.whichCall = message;
    FMExternCallProc(&record);
  }
  std::u16string GetString(uint8_t id, uint32_t size = 1024) {
    std::u16string buffer(size + 1, u'\xFFFF');
    record.parm1 = id;
    record.parm3 = size;
    record.result = reinterpret_cast<intptr_t>(buffer.data());
    Send(kFMXT_GetString);
    return std::u16string(buffer.c_str());
  }
};

// An argument vector of texts, a result value and an environment for one handler call.
class HandlerCall {
 public:
  HandlerCall(std::initializer_list<std::u16string_view> arguments)
      : arguments_(fmx_host::NewDataVect()),
        result_(fmx_host::NewData()),
        env_(fmx_host::NewExprEnv(nullptr)) {
    for (std::u16string_view text : arguments) {
      FMX_Data* value = fmx_host::NewData();
      fmx_host::SetDataText(value, text);
      fmx_host::AppendData(arguments_, value);
      fmx_host::DeleteData(value);
    }
  }
  ~HandlerCall() {
    fmx_host::DeleteDataVect(arguments_);
    fmx_host::DeleteData(result_);
    fmx_host::DeleteExprEnv(env_);
  }
  HandlerCall(const HandlerCall&) = delete;
  HandlerCall& operator=(const HandlerCall&) = delete;

  int16_t Run(FMX_ExternalFunctionHandler handler, int16_t function_id) {
    return handler(function_id, env_, arguments_, result_);
  }
  const FMX_DataVect* arguments() const { return arguments_; }
  FMX_Data* result() const { return result_; }
  const FMX_ExprEnv* env() const { return env_; }
  fmx_host::DataKind result_kind() const { return fmx_host::GetDataKind(result_); }
  std::string result_text() const { return Utf8(fmx_host::GetDataText(result_)); }

 private:
  FMX_DataVect* arguments_;
  FMX_Data* result_;
  FMX_ExprEnv* env_;
};

}  // namespace plugin_testing
