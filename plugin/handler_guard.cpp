#include "plugin/handler_guard.h"

#include <cstdio>
#include <string>

#include "platform/com/browser_interfaces.h"
#include "platform/com/com_ptr.h"
#include "platform/system/settings.h"
#include "platform/system/win32.h"
#include "plugin/argument_conversion.h"

void WriteDebugLine(const char* where, const char* what) {
  std::string line = std::string(where) + ": " + what + "\n";
  OutputDebugStringA(line.c_str());
}

namespace {

bool Is(const BrowserError& error, const IID& interface_id) {
  return error.interface_id() == interface_id;
}

// What failed, as the user who called the function sees the page.
std::string InUserWords(const BrowserError& error) {
  const HRESULT status = error.status();
  if (status == RPC_E_DISCONNECTED) return "the browser window was closed, or the browser ended";
  if (status == REGDB_E_CLASSNOTREG || status == CO_E_CLASSSTRING)
    return "no browser engine is there to open a window";
  if (status == E_ACCESSDENIED) return "the browser refused it";
  if (status == E_ABORT && Is(error, IID_IWebBrowser2))
    return "the page did not finish loading within LARKSPUR_WAIT_LIMIT";
  if (status == E_POINTER || status == E_NOINTERFACE) {
    if (Is(error, IID_IWebBrowser2) || Is(error, IID_IShellWindows))
      return "no browser window is open (Lksp_Navigate opens one)";
    if (Is(error, IID_IHTMLDocument2) || Is(error, IID_IHTMLDocument3) ||
        Is(error, IID_IHTMLWindow2) || Is(error, IID_IHTMLFramesCollection2))
      return "the window shows no HTML page, or the chosen frame is not there";
    if (Is(error, IID_IHTMLElementCollection) || Is(error, IID_IHTMLDOMChildrenCollection))
      return "no element of that name or position on the page";
    return "no element of that kind there";
  }
  return "the browser could not do it";
}

}  // namespace

void ReportBrowserError(const char* function_name, const BrowserError& error) {
  if (!error.description().empty()) {
    const std::u16string& description = error.description();
    BStr text(description.data(), static_cast<UINT>(description.size()));
    WriteDebugLine(function_name, WideToNarrow(text.get()).c_str());
    return;
  }
  std::string what = InUserWords(error);
  // The status and the interface are for whoever debugs the engine.
  if (settings::TraceDetail()) {
    char detail[160];
    std::snprintf(detail, sizeof detail, " (browser error 0x%08x on %s)",
                  static_cast<unsigned>(error.status()), error.interface_name());
    what += detail;
  }
  WriteDebugLine(function_name, what.c_str());
}
