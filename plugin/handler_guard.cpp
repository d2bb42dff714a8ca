#include "handler_guard.h"

#include <cstdio>
#include <string>

#include "../platform/com/com_ptr.h"
#include "../platform/system/win32.h"
#include "argument_conversion.h"

void WriteDebugLine(const char* where, const char* what) {
  std::string line = std::string(where) + ": " + what + "\n";
  OutputDebugStringA(line.c_str());
}

void ReportBrowserError(const char* function_name, const BrowserError& error) {
  if (!error.description().empty()) {
    const std::u16string& description = error.description();
    BStr text(description.data(), static_cast<UINT>(description.size()));
    WriteDebugLine(function_name, WideToNarrow(text.get()).c_str());
    return;
  }
  char what[160];
  std::snprintf(what, sizeof what, "browser error 0x%08x on %s",
                static_cast<unsigned>(error.status()), error.interface_name());
  WriteDebugLine(function_name, what);
}
