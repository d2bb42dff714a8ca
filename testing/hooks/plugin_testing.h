// Helpers for tests that drive the plug-in in-process, acting as its host: a fresh per-user
// store and a call record. Handlers are called through fake::HostCall (testing/fakes).
#pragma once

#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>

#include "host/library/host_side.h"
#include "module/entry_point.h"
#include "platform/system/code_page.h"
#include "platform/system/win32.h"
#include "plugin/format_preference.h"
#include "testing/support/test_support.h"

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

}  // namespace plugin_testing
